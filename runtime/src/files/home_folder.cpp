/*
 * Finds the user's home folder from HOME if that is set and not empty, otherwise from the password
 * entry of the real user id, and gives an empty string when neither yields one.
 */
#include "rt/detail/files/home_folder.h"

#include "rt/detail/files/host_name.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace rt {

QString homeFolder() {
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) {
        return sys::decodedName(home);
    }
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int result = 0;
    while ((result = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (result != 0 || found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    const QString folder = QDir::cleanPath(sys::decodedName(found->pw_dir));
    // A password entry of "/" counts as no home, while HOME is taken as it stands.
    return folder == QDir::rootPath() ? QString() : folder;
}

}  // namespace rt
