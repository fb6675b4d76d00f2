#include "rt/detail/window/display.h"

#include "rt/paths.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace rt {

namespace {

enum class Trouble { None, NoPlugin, NoDisplay };

struct Options {
    QByteArray platform;
    QByteArray display;
};

// The options Qt itself reads from the command line: -platform NAME and -display NAME (or --).
Options qtOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; ++i) {
        QByteArray argument = argv[i];
        if (argument.startsWith("--")) {
            argument.remove(0, 1);
        }
        if (argument == "-platform") {
            options.platform = argv[++i];
        } else if (argument == "-display") {
            options.display = argv[++i];
        }
    }
    return options;
}

// The platforms Qt tries in turn, as it chooses them when nothing names one.
QByteArrayList platformsToTry(const Options& options) {
    QByteArray named = options.platform;
    if (named.isEmpty()) {
        named = qgetenv("QT_QPA_PLATFORM");
    }
    if (!named.isEmpty()) {
        return named.split(';');
    }
    QByteArrayList platforms;
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        platforms << "xcb";
    }
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland") {
        platforms << "wayland";
    }
    if (platforms.isEmpty()) {
        platforms << "xcb";
    }
    return platforms;
}

bool pluginInstalled(const char* filePattern) {
    // A plugin folder of the user's own may hold it: Qt will say.
    if (qEnvironmentVariableIsSet("QT_PLUGIN_PATH") ||
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH")) {
        return true;
    }
    QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QString::fromLatin1(filePattern)}, QDir::Files).isEmpty();
}

bool unixSocketConnects(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto size = static_cast<size_t>(path.size());
    if (size >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// Whether a socket of this path (an abstract one: "@" and its name) is listening on this host,
// from the kernel's table of sockets: connecting, even without a word, would count as a client of
// an X server, and a server whose last client leaves resets itself, just as Qt connects.
std::optional<bool> socketListening(const QByteArray& path) {
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    constexpr int kFlags = 3;
    constexpr int kPath = 7;
    const QByteArray accepting = "00010000";
    for (QByteArray line = sockets.readLine(); !line.isEmpty(); line = sockets.readLine()) {
        const QByteArrayList fields = line.simplified().split(' ');
        if (fields.size() > kPath && fields[kFlags] == accepting &&
            (fields[kPath] == path || fields[kPath] == '@' + path)) {
            return true;
        }
    }
    return false;
}

// Whether the X server of `display` ([host]:number[.screen]) is there. A server on another host
// is Qt's to reach.
bool xServerReachable(QByteArray display) {
    if (display.isEmpty()) {
        display = qgetenv("DISPLAY");
    }
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0) {
        return false;
    }
    const QByteArray host = display.left(colon);
    bool isNumber = false;
    const int number = display.mid(colon + 1).split('.').front().toInt(&isNumber);
    if (!isNumber || number < 0) {
        return false;
    }
    if (!host.isEmpty() && host != "unix" && host != "unix/unix") {
        return true;
    }
    return socketListening("/tmp/.X11-unix/X" + QByteArray::number(number)).value_or(true);
}

bool waylandCompositorReachable() {
    // A socket handed down by the compositor: only the client may take it.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) {
        return true;
    }
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty()) {
        path = "wayland-0";
    }
    if (!path.startsWith('/')) {
        const QByteArray runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
        if (runtimeFolder.isEmpty()) {
            return false;
        }
        path = runtimeFolder + '/' + path;
    }
    return unixSocketConnects(path);
}

Trouble troubleWith(const QByteArray& platform, const Options& options, QByteArray& plugin) {
    const QByteArray base = platform.split(':').front().trimmed();
    if (base == "xcb") {
        plugin = "xcb";
        if (!pluginInstalled("libqxcb.so*")) {
            return Trouble::NoPlugin;
        }
        return xServerReachable(options.display) ? Trouble::None : Trouble::NoDisplay;
    }
    if (base.startsWith("wayland")) {
        plugin = "wayland";
        if (!pluginInstalled("libqwayland*.so*")) {
            return Trouble::NoPlugin;
        }
        return waylandCompositorReachable() ? Trouble::None : Trouble::NoDisplay;
    }
    return Trouble::None;
}

}  // namespace

bool displayAvailable(int argc, char** argv) {
    const Options options = qtOptions(argc, argv);
    // A display whose plugin is missing is the more useful thing to hear about.
    QByteArray missingPlugin;
    for (const QByteArray& platform : platformsToTry(options)) {
        QByteArray plugin;
        switch (troubleWith(platform, options, plugin)) {
            case Trouble::None:
                return true;
            case Trouble::NoPlugin:
                missingPlugin = plugin;
                break;
            case Trouble::NoDisplay:
                break;
        }
    }
    QByteArray line;
    if (missingPlugin == "wayland") {
        line =
            "нет модуля Qt для Wayland: окно программы показать нельзя (Qt's \"wayland\" "
            "platform plugin is missing: install qt6-wayland)";
    } else if (!missingPlugin.isEmpty()) {
        line =
            "нет модуля Qt для X11: окно программы показать нельзя (Qt's \"xcb\" platform "
            "plugin is missing: install qt6-qpa-plugins)";
    } else {
        line =
            "нет графического дисплея: окно программы показать негде (no display: start the "
            "program in a desktop session, or set DISPLAY or WAYLAND_DISPLAY)";
    }
    std::fprintf(stderr, "%s: %s\n", programName().toLocal8Bit().constData(), line.constData());
    std::fflush(stderr);
    return false;
}

}  // namespace rt
