/*
 * Turns questions about another program's accessible objects into blocking D-Bus calls on a
 * connection of its own. A caller starts with applicationOf, walks down with children or find, and
 * hands the objects it gets to role, name, setText or press. A failed call or a reply of the wrong
 * type becomes an empty value or false, so a caller can poll while the program is still starting.
 */
#include "atspi.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>

#include <atomic>

Q_DECLARE_METATYPE(desktop::Accessible)

namespace desktop {

// Written as a D-Bus structure of a string and an object path; operator>> must read the fields in
// this same order.
QDBusArgument& operator<<(QDBusArgument& argument, const Accessible& accessible) {
    argument.beginStructure();
    argument << accessible.service << accessible.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Accessible& accessible) {
    argument.beginStructure();
    argument >> accessible.service >> accessible.path;
    argument.endStructure();
    return argument;
}

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// The bridge answers from the program's event loop, which a slow machine keeps busy.
constexpr int kCallTimeoutMs = 10'000;

// Qt returns the existing connection when a name is reused, so each object needs its own name, or
// one destructor would cut off another's connection. The first is "accessibility-1".
QString uniqueConnectionName() {
    static std::atomic<int> count{0};
    return QStringLiteral("accessibility-%1").arg(++count);
}

}  // namespace

AccessibilityBus::AccessibilityBus(const QString& address)
    : connectionName_(uniqueConnectionName()),
      bus_(QDBusConnection::connectToBus(address, connectionName_)) {
    // Without these registrations Qt could not unpack the list of structures that GetChildren
    // returns.
    qDBusRegisterMetaType<Accessible>();
    qDBusRegisterMetaType<QList<Accessible>>();
}

AccessibilityBus::~AccessibilityBus() {
    QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusMessage AccessibilityBus::call(const Accessible& accessible, const QString& interface,
                                    const QString& method, const QVariantList& arguments) const {
    QDBusMessage message = QDBusMessage::createMethodCall(
        accessible.service, accessible.path.path(), interface, method);
    message.setArguments(arguments);
    // Blocks this thread, handling none of its events, until the reply or the timeout.
    return bus_.call(message, QDBus::Block, kCallTimeoutMs);
}

std::optional<Accessible> AccessibilityBus::applicationOf(qint64 pid) const {
    // Null when the connection to the bus was not made.
    const QDBusConnectionInterface* daemon = bus_.interface();
    if (daemon == nullptr) {
        return std::nullopt;
    }
    for (const QString& service : daemon->registeredServiceNames().value()) {
        // Unique names start with a colon, as in ":1.5"; the filter skips well-known names, which
        // are further names for the same connections. The root path is filled in without asking
        // the object, so its children may still be empty.
        if (service.startsWith(u':') && daemon->servicePid(service).value() == pid) {
            return Accessible{service, QDBusObjectPath("/org/a11y/atspi/accessible/root")};
        }
    }
    return std::nullopt;
}

QList<Accessible> AccessibilityBus::children(const Accessible& accessible) const {
    const QDBusReply<QList<Accessible>> children = call(accessible, kAccessible, "GetChildren");
    return children.isValid() ? children.value() : QList<Accessible>();
}

QString AccessibilityBus::role(const Accessible& accessible) const {
    const QDBusReply<QString> role = call(accessible, kAccessible, "GetRoleName");
    return role.isValid() ? role.value() : QString();
}

QString AccessibilityBus::localizedRole(const Accessible& accessible) const {
    const QDBusReply<QString> role = call(accessible, kAccessible, "GetLocalizedRoleName");
    return role.isValid() ? role.value() : QString();
}

QString AccessibilityBus::name(const Accessible& accessible) const {
    // The name is a property, not a method: Get wraps its value in a variant, which has to be
    // opened before the text can be read.
    const QDBusReply<QDBusVariant> name =
        call(accessible, "org.freedesktop.DBus.Properties", "Get", {kAccessible, "Name"});
    return name.isValid() ? name.value().variant().toString() : QString();
}

std::optional<Accessible> AccessibilityBus::find(const Accessible& within, const QString& role,
                                                 const QString& name) const {
    for (const Accessible& child : children(within)) {
        // The role is asked first, which saves a bus call for the name on every mismatch. A null
        // name accepts any object, while an empty one that is not null accepts only objects whose
        // name reads as empty.
        if (this->role(child) == role && (name.isNull() || this->name(child) == name)) {
            return child;
        }
        // Depth first: a child's whole subtree is searched before its next sibling.
        if (std::optional<Accessible> found = find(child, role, name)) {
            return found;
        }
    }
    return std::nullopt;
}

bool AccessibilityBus::setText(const Accessible& textBox, const QString& text) const {
    const QDBusReply<bool> done =
        call(textBox, "org.a11y.atspi.EditableText", "SetTextContents", {text});
    // Two things must hold: the call got a valid reply, and the program answered that it took the
    // text.
    return done.isValid() && done.value();
}

bool AccessibilityBus::press(const Accessible& button) const {
    // A button's first action is Press.
    const QDBusReply<bool> done = call(button, "org.a11y.atspi.Action", "DoAction", {0});
    return done.isValid() && done.value();
}

}  // namespace desktop
