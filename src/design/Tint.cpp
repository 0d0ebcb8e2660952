#include "design/Tint.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>

namespace marrowby {

namespace {

// Widgets that set palette roles of their own are not told reliably when the application
// palette changes, so one filter on the application watches for that and tells every keeper.
class AppearanceWatcher : public QObject {
    Q_OBJECT
public:
    static AppearanceWatcher& instance() {
        static auto* watcher = [] {
            auto* created = new AppearanceWatcher;
            QCoreApplication::instance()->installEventFilter(created);
            return created;
        }();
        return *watcher;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange &&
            watched == QCoreApplication::instance()) {
            emit appearanceChanged();
            // Custom-drawn widgets resolve their colours when painted.
            for (QWidget* window : QApplication::topLevelWidgets())
                window->update();
        }
        return false;
    }

signals:
    void appearanceChanged();
};

// Lives as a child of the tinted widget and re-resolves its roles on appearance changes.
class TintKeeper : public QObject {
public:
    explicit TintKeeper(QWidget* widget) : QObject(widget), m_widget(widget) {
        setObjectName(QStringLiteral("marrowby-tint"));
        widget->installEventFilter(this);
        connect(&AppearanceWatcher::instance(), &AppearanceWatcher::appearanceChanged, this,
                &TintKeeper::apply);
    }

    void set(QPalette::ColorRole role, DynamicColor color) {
        m_colors.insert(role, color);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && !m_applying && event->type() == QEvent::PaletteChange)
            apply();
        return false;
    }

    void apply() {
        m_applying = true;
        QPalette palette = m_widget->palette();
        const bool dark = isDarkAppearance();
        for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it) {
            const QColor color = it.value().resolved(dark);
            palette.setColor(QPalette::Active, it.key(), color);
            palette.setColor(QPalette::Inactive, it.key(), color);
            QColor disabled = color;
            disabled.setAlphaF(0.55);
            palette.setColor(QPalette::Disabled, it.key(), disabled);
        }
        m_widget->setPalette(palette);
        m_applying = false;
    }

private:
    QWidget* m_widget;
    QHash<QPalette::ColorRole, DynamicColor> m_colors;
    bool m_applying = false;
};

} // namespace

void tint(QWidget* widget, QPalette::ColorRole role, DynamicColor color) {
    auto* keeper =
        widget->findChild<TintKeeper*>(QStringLiteral("marrowby-tint"), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new TintKeeper(widget);
    keeper->set(role, color);
}

} // namespace marrowby

#include "Tint.moc"
