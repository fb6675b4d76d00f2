#include "rt/detail/window/told_description.h"

#include "rt/detail/window/withheld_events.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QWidget>

namespace rt {

namespace {

// Qt's connection to the accessibility bus, and the names it gives its objects there.
const QString kBusConnection = QStringLiteral("a11y");
const QString kObjectPath = QStringLiteral("/org/a11y/atspi/accessible/");
const QString kApplicationPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// The change as the bus carries it, "siiv(so)": what changed, two numbers unused here, the new
// value, and the application the object belongs to.
bool sendDescriptionChange(QDBusConnection& bus, QAccessibleInterface& control,
                           const QString& description) {
    QDBusMessage change = QDBusMessage::createSignal(
        kObjectPath + QString::number(QAccessible::uniqueId(&control)),
        QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(kApplicationPath);
    application.endStructure();
    change << QStringLiteral("accessible-description") << 0 << 0
           << QVariant::fromValue(QDBusVariant(description)) << QVariant::fromValue(application);
    return bus.send(change);
}

}  // namespace

void setToldDescription(QWidget* control, const QString& description) {
    // The bus a screen reader listens on, once Qt has connected to it.
    QDBusConnection bus(kBusConnection);
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(control);
    if (!QAccessible::isActive() || !bus.isConnected() || readable == nullptr) {
        control->setAccessibleDescription(description);
        return;
    }
    {
        const WithheldEvents untold(control, QAccessible::DescriptionChanged);
        control->setAccessibleDescription(description);
    }
    sendDescriptionChange(bus, *readable, readable->text(QAccessible::Description));
}

}  // namespace rt
