#include "design/AccessibleRoles.h"

#include "design/ElidedText.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace marrowby {

namespace {

constexpr const char* kDecorativeProperty = "marrowbyDecorative";

// Our widgets built directly on QWidget: a client area inside a window, a window of its own
// once shown at the top level (Settings, first-run setup).
class OwnWidget : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QAccessible::Role role() const override {
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
    }
};

// An image that only decorates: never shown to assistive technologies.
class Decoration : public QAccessibleWidget {
public:
    explicit Decoration(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// A combo box named as every other control is, by its own accessible name or the label that
// has it as buddy; its value is what it shows. Its list is its one child, with the line edit
// of an editable box after it, and it opens and closes its list on request.
class LabelledComboBox : public QAccessibleWidget {
public:
    explicit LabelledComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Value)
            return QAccessibleWidget::text(kind); // the name: accessible name, else the label
        return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                        : box()->currentText();
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view() && box()->view()->isVisible();
        state.editable = box()->isEditable();
        state.hasPopup = true;
        return state;
    }

    int childCount() const override {
        if (!box()->view())
            return 0;
        return box()->isEditable() && box()->lineEdit() ? 2 : 1;
    }
    QAccessibleInterface* child(int index) const override {
        if (index == 0 && box()->view())
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable() && box()->lineEdit())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        if (box()->view() && child->object() == box()->view())
            return 0;
        if (box()->isEditable() && box()->lineEdit() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int index = 0; index < childCount(); ++index) {
            QAccessibleInterface* shown = child(index);
            if (shown && !shown->state().invisible && shown->rect().contains(x, y))
                return shown;
        }
        return nullptr;
    }

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
    }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (box()->view() && box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == showMenuAction() || action == pressAction())
            return {};
        return QAccessibleWidget::keyBindingsForAction(action);
    }
};

QAccessibleInterface* roleFor(const QString& className, QObject* object) {
    // Asked once per class from the most derived one up. Decorations and combo boxes are
    // answered whatever their class; otherwise only our own classes, and only for the object's
    // own class, so Qt's interfaces for its widgets stay as they are.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(object->metaObject()->className()) &&
        widget->property(kDecorativeProperty).toBool())
        return new Decoration(widget);
    if (className == QLatin1String("QComboBox")) {
        if (auto* box = qobject_cast<QComboBox*>(widget))
            return new LabelledComboBox(box);
    }
    if (!className.startsWith(QLatin1String("marrowby::")) ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (qobject_cast<ElidedText*>(widget))
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    if (widget->metaObject()->superClass() == &QWidget::staticMetaObject)
        return new OwnWidget(widget);
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(roleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

void hideFromAssistiveTechnology(QWidget* decoration) {
    installAccessibleRoles();
    decoration->setProperty(kDecorativeProperty, true);
}

} // namespace marrowby
