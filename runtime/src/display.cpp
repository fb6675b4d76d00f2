/*
 * Finds out whether Qt would have somewhere to show a window, and if not, says why in one line on
 * stderr. displayAvailable() works out which platforms Qt would try, from the command line, the
 * environment or the session, and takes them in order until one passes. For X11 and Wayland,
 * passing means that the plugin file is there and the display server accepts a connection, which
 * is closed again at once. Other platforms pass unchecked.
 */
#include "rt/detail/display.h"

#include "rt/paths.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QLibraryInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>

namespace rt {

namespace {

// NoPlugin means that Qt's module for the platform was not found, NoDisplay that the module is
// there but no server answered. The two lead to different advice for the user.
enum class Trouble { None, NoPlugin, NoDisplay };

struct Options {
    QByteArray platform;
    QByteArray display;
};

// The options Qt itself reads from the command line: -platform NAME and -display NAME (or --).
Options qtOptions(int argc, char** argv) {
    Options options;
    // An option counts only with a value after it, hence the bound i + 1 < argc. Taking the value
    // also steps over it, so it is never read as an option itself; when an option is repeated, the
    // last one wins.
    for (int i = 1; i + 1 < argc; ++i) {
        QByteArray argument = argv[i];
        if (argument.startsWith("--")) {
            // Dropping one dash lets "--platform" match the same comparison as "-platform".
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
        // With no sign of a session, xcb is still tried: a -display option may name a server even
        // though DISPLAY is not set.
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
    // Only file names are compared, and nothing is loaded; the pattern's trailing * also admits
    // names with a version after ".so".
    QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QString::fromLatin1(filePattern)}, QDir::Files).isEmpty();
}

// An empty `display` is passed as null, which makes xcb use DISPLAY. xcb_connect returns an object
// even when it fails, so the error has to be asked for, and the object is released in both cases.
bool xServerReachable(const QByteArray& display) {
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

bool waylandCompositorReachable() {
    // A socket handed down by the compositor: only the client may take it.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) {
        return true;
    }
    // Follows the Wayland client's own rules: the name defaults to "wayland-0", and one that is
    // not absolute lies in XDG_RUNTIME_DIR. For example, "wayland-1" with /run/user/1000 gives
    // /run/user/1000/wayland-1.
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
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= keeps one byte for the closing NUL, which the zeroed `address` already supplies: a
    // sun_path of 108 bytes takes a path of at most 107.
    if (static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    const bool reached =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return reached;
}

// Anything after a colon is the plugin's own parameters and is cut off before comparing. `plugin`
// is filled in only for the two kinds checked here, and names such as "wayland-egl" count as
// wayland.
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
    // One usable platform is enough. Otherwise a missing plugin outweighs an unreachable display
    // whatever their order: if xcb gets no connection and wayland has no plugin, the message is
    // about the wayland plugin. With two plugins missing, the later one is named.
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
