/*
 * Replaces what Qt's accessibility layer builds for three kinds of object. A clickable IconImage
 * becomes a button with a press action, PictureBox takes its configured role, and a plain
 * top-level QWidget becomes a window. InstallAccessibility registers the factory once.
 */
#include "accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

#include "controls.h"
#include "picture_box.h"

namespace tk {

namespace {

// An icon with a click handler is a button; any other is an image.
class IconImageAccessible : public QAccessibleWidget {
public:
    explicit IconImageAccessible(IconImage* icon) : QAccessibleWidget(icon) {}

    // Role and actions are read on each query, so connecting a click handler after construction
    // turns the icon into a button without a new interface.
    QAccessible::Role role() const override { return Icon()->IsClickable() ? QAccessible::Button : QAccessible::Graphic; }
    QStringList actionNames() const override {
        return Icon()->IsClickable() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && Icon()->IsClickable()) Icon()->Click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    IconImage* Icon() const { return static_cast<IconImage*>(widget()); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Non-widgets leave early, so the static_casts below only ever see widgets.
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("tk::IconImage")) return new IconImageAccessible(static_cast<IconImage*>(widget));
    if (className == QLatin1String("tk::PictureBox"))
        return new QAccessibleWidget(widget, static_cast<PictureBox*>(widget)->AccessibleRole());
    // The toolkit's windows are plain widgets at the top level.
    if (className == QLatin1String("QWidget") && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    // Returning nullptr lets Qt use its own interface for the object.
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    // A second call returns here instead of registering the factory again.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

}  // namespace tk
