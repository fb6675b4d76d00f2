#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

namespace desktop {

// The descriptions that changes on the accessibility bus carry, as a screen reader gets them, while
// it lives: a text, or "(no text)" where the change names the object in its place.
class DescriptionListener : public QObject {
    Q_OBJECT

  public:
    explicit DescriptionListener(const QString& address);
    ~DescriptionListener() override;
    DescriptionListener(const DescriptionListener&) = delete;
    DescriptionListener& operator=(const DescriptionListener&) = delete;

    QStringList descriptions;

  private slots:
    void heard(const QDBusMessage& change);

  private:
    QDBusConnection bus_;
};

}  // namespace desktop
