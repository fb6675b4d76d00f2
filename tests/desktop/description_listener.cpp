/*
 * Subscribes to property changes on the accessibility bus and appends what each description change
 * carries to a public list, which fills as the event loop delivers the signals.
 */
#include "description_listener.h"

#include <QDBusVariant>

namespace desktop {

namespace {

const QString kConnection = QStringLiteral("description-listener");

}  // namespace

DescriptionListener::DescriptionListener(const QString& address)
    : bus_(QDBusConnection::connectToBus(address, kConnection)) {
    // The empty service and path match every sender and object.
    bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                 QStringLiteral("PropertyChange"), this, SLOT(heard(QDBusMessage)));
}

DescriptionListener::~DescriptionListener() {
    QDBusConnection::disconnectFromBus(kConnection);
}

void DescriptionListener::heard(const QDBusMessage& change) {
    const QVariantList arguments = change.arguments();
    if (arguments.size() < 4 || arguments[0].toString() != "accessible-description") {
        return;
    }
    // The type is checked because toString on another type could give an empty string, just like a
    // description that was cleared.
    const QVariant value = arguments[3].value<QDBusVariant>().variant();
    descriptions << (value.metaType() == QMetaType::fromType<QString>()
                         ? value.toString()
                         : QStringLiteral("(no text)"));
}

}  // namespace desktop
