#include "design/AccessibleRoles.h"

#include "design/ElidedText.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace marrowby {

namespace {

// Our widgets built directly on QWidget: a client area inside a window, a window of its own
// once shown at the top level (Settings, first-run setup).
class OwnWidget : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QAccessible::Role role() const override {
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
    }
};

QAccessibleInterface* roleFor(const QString& className, QObject* object) {
    // Asked once per class from the most derived one up: answer only for our own classes, and
    // only for the object's own class, so Qt's interfaces for its widgets stay as they are.
    if (!object || !object->isWidgetType() || !className.startsWith(QLatin1String("marrowby::")) ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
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

} // namespace marrowby
