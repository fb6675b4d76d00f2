/*
 * Gives a form window without a title the application's display name as its accessible name,
 * through a factory that Qt asks for interfaces and that is added once, however often
 * installFormAccessibility() is called.
 */
#include "rt/detail/window/form_accessible.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QWidget>

namespace rt {

namespace {

class FormAccessible final : public QAccessibleWidget {
  public:
    explicit FormAccessible(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        // The title bar of a window without a title shows the program's name.
        if (kind == QAccessible::Name && text.isEmpty()) {
            return QGuiApplication::applicationDisplayName();
        }
        return text;
    }
};

QAccessibleInterface* formAccessibleFor(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // A form set inside another widget is no window: it gets nullptr here, which leaves the choice
    // of interface to Qt.
    if (className == QLatin1String("rt::Form") && widget != nullptr && widget->isWindow()) {
        return new FormAccessible(widget);
    }
    return nullptr;
}

}  // namespace

void installFormAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&formAccessibleFor);
        return true;
    }();
    (void)installed;
}

}  // namespace rt
