#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// What a screen reader sees of a running program, read over the accessibility bus (AT-SPI), and
// what it can do there: type into a text box, press a button.
namespace desktop {

struct Accessible {
    QString service;
    QDBusObjectPath path;
};

class AccessibilityBus {
  public:
    explicit AccessibilityBus(const QString& address);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // The application that the process `pid` shows on the bus, once it is there.
    std::optional<Accessible> applicationOf(qint64 pid) const;

    QList<Accessible> children(const Accessible& accessible) const;
    // AT-SPI's name for the role: "frame", "dialog", "push button", "text" ...
    QString role(const Accessible& accessible) const;
    QString name(const Accessible& accessible) const;
    QString localizedRole(const Accessible& accessible) const;
    // The first of `within` and its descendants with this role (and this name, unless null).
    std::optional<Accessible> find(const Accessible& within, const QString& role,
                                   const QString& name = QString()) const;

    bool setText(const Accessible& textBox, const QString& text) const;
    bool press(const Accessible& button) const;

  private:
    QDBusMessage call(const Accessible& accessible, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const;

    QString connectionName_;
    QDBusConnection bus_;
};

}  // namespace desktop
