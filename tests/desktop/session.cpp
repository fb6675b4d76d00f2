#include "session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>

namespace desktop {

namespace {

// Slow machines (two processors, sanitizers) take a while to bring a server up.
constexpr int kPatienceMs = 60'000;

QString lastLines(QProcess& process) {
    const QStringList lines =
        QString::fromLocal8Bit(process.readAllStandardError()).trimmed().split(u'\n');
    return lines.mid(std::max<qsizetype>(0, lines.size() - 5)).join(u'\n');
}

bool waitForLine(QProcess& process) {
    const QDeadlineTimer deadline(kPatienceMs);
    while (!process.canReadLine()) {
        if (process.state() != QProcess::Running ||
            !process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
    }
    return true;
}

}  // namespace

Session::Session(DisplayServer server) {
    // A runtime folder is private to its user; CI has none of its own.
    QFile::setPermissions(runtimeFolder_.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment_ = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                             "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM"}) {
        environment_.remove(QString::fromLatin1(name));
    }
    environment_.insert("XDG_RUNTIME_DIR", runtimeFolder_.path());
    const bool started =
        (server == DisplayServer::Weston ? startWeston() : startXvfb()) && startBuses();
    if (!started && missing_.isEmpty()) {
        missing_ = QStringLiteral("the session could not be started");
    }
}

Session::~Session() {
    for (auto process = processes_.rbegin(); process != processes_.rend(); ++process) {
        (*process)->terminate();
        if (!(*process)->waitForFinished(kPatienceMs)) {
            (*process)->kill();
            (*process)->waitForFinished(kPatienceMs);
        }
    }
}

QProcess& Session::start(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment) {
    auto& process = processes_.emplace_back(std::make_unique<QProcess>());
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    // A server that outlives a crashed test would stay for ever.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(program, arguments);
    process->waitForStarted(kPatienceMs);
    return *process;
}

bool Session::startWeston() {
    const QString weston = QStandardPaths::findExecutable("weston");
    if (weston.isEmpty()) {
        missing_ = QStringLiteral("weston is not installed (./dev deps installs it)");
        return false;
    }
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    if (plugins.entryList({"libqwayland*.so"}).isEmpty()) {
        missing_ = QStringLiteral("Qt's Wayland plugin is not installed (qt6-wayland)");
        return false;
    }
    const QString socket = QStringLiteral("wayland-fileprograms");
    QProcess& server = start(weston, {"--backend=headless-backend.so", "--socket=" + socket,
                                      "--idle-time=0", "--no-config"});
    const QString path = QDir(runtimeFolder_.path()).filePath(socket);
    const QDeadlineTimer deadline(kPatienceMs);
    while (!QFileInfo(path).exists()) {
        if (server.state() == QProcess::NotRunning || deadline.hasExpired()) {
            missing_ = "weston did not start: " + lastLines(server);
            return false;
        }
        QThread::msleep(20);
    }
    environment_.insert("QT_QPA_PLATFORM", "wayland");
    environment_.insert("WAYLAND_DISPLAY", socket);
    // Qt 6.4 reads the text-input state of a keyboard that a compositor without input devices
    // never offered, and crashes; a desktop has a keyboard.
    environment_.insert("QT_IM_MODULE", "compose");
    // In the sanitizer build: the leaks of Qt's Wayland plugin, told by their whole stacks.
    environment_.insert("LSAN_OPTIONS", "suppressions=" FP_WAYLAND_LEAKS);
    environment_.insert("ASAN_OPTIONS",
                        environment_.value("ASAN_OPTIONS") + ":fast_unwind_on_malloc=0");
    return true;
}

bool Session::startXvfb() {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) {
        missing_ = QStringLiteral("Xvfb is not installed (xvfb)");
        return false;
    }
    // Xvfb writes the number of the display it found free onto standard output once it takes
    // connections.
    QProcess& server =
        start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!waitForLine(server)) {
        missing_ = "Xvfb did not start: " + lastLines(server);
        return false;
    }
    environment_.insert("QT_QPA_PLATFORM", "xcb");
    environment_.insert("DISPLAY", ":" + QString::fromLatin1(server.readLine().trimmed()));
    return true;
}

bool Session::startBuses() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (daemon.isEmpty() || !QFileInfo(launcher).isExecutable()) {
        missing_ =
            QStringLiteral("the accessibility bus is not installed (dbus-daemon, at-spi2-core)");
        return false;
    }
    QProcess& sessionBus = start(daemon, {"--session", "--nofork", "--print-address=1"});
    if (!waitForLine(sessionBus)) {
        missing_ = "the session bus did not start: " + lastLines(sessionBus);
        return false;
    }
    const QString sessionAddress = QString::fromLatin1(sessionBus.readLine().trimmed());
    environment_.insert("DBUS_SESSION_BUS_ADDRESS", sessionAddress);
    // Kept off the X server, which would reset itself when the launcher's connection ends: the
    // programs find the bus through the session bus.
    QProcessEnvironment launcherEnvironment = environment_;
    launcherEnvironment.remove("DISPLAY");
    start(launcher, {"--launch-immediately"}, launcherEnvironment);
    // The launcher names the accessibility bus on the session bus once that bus is up.
    const QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, "session");
    const QDeadlineTimer deadline(kPatienceMs);
    // Asked before the launcher owns its name, the bus would start another one.
    while (!session.interface()->isServiceRegistered("org.a11y.Bus") && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    const QDBusReply<QString> address =
        session.call(QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                    "GetAddress"),
                     QDBus::Block, kPatienceMs);
    if (address.isValid()) {
        accessibilityBus_ = address.value();
    }
    QDBusConnection::disconnectFromBus("session");
    if (accessibilityBus_.isEmpty()) {
        missing_ = QStringLiteral("the accessibility bus did not start");
        return false;
    }
    environment_.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return true;
}

}  // namespace desktop
