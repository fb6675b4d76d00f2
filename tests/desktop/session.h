#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A desktop session of its own for the real programs: a display server (Weston with its headless
// back end, or Xvfb), a session bus and the accessibility bus, all in a private runtime folder,
// and all ended with the session.
namespace desktop {

enum class DisplayServer { Weston, Xvfb };

class Session {
  public:
    explicit Session(DisplayServer server);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Empty when the session stands; else why it could not be made, to skip with.
    const QString& missing() const { return missing_; }
    // What a program started in the session gets.
    const QProcessEnvironment& environment() const { return environment_; }
    // The address of the accessibility bus.
    const QString& accessibilityBus() const { return accessibilityBus_; }

  private:
    QProcess& start(const QString& program, const QStringList& arguments) {
        return start(program, arguments, environment_);
    }
    QProcess& start(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment);
    bool startWeston();
    bool startXvfb();
    bool startBuses();

    QTemporaryDir runtimeFolder_;
    QProcessEnvironment environment_;
    QString accessibilityBus_;
    QString missing_;
    // In the order they started; ended the other way round.
    std::vector<std::unique_ptr<QProcess>> processes_;
};

}  // namespace desktop
