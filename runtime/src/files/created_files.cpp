#include "rt/detail/files/created_files.h"

#include "rt/detail/files/host_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace rt {

CreatedFiles& createdFiles() {
    static CreatedFiles files;
    return files;
}

void CreatedFiles::start() {
    noting_ = true;
}

void CreatedFiles::stop() {
    noting_ = false;
    const int count = count_.exchange(0);
    for (int i = 0; i < count; ++i) {
        ::close(noted_[static_cast<size_t>(i)].folder);
    }
}

void CreatedFiles::note(const QString& path, sys::FileId file) {
    const int count = count_.load();
    const QByteArray name = sys::encodedName(fileNameOf(path));
    if (!noting_ || count == kMost || name.size() >= static_cast<qsizetype>(Noted().name.size())) {
        return;
    }
    Noted& noted = noted_[static_cast<size_t>(count)];
    noted.folder =
        ::open(sys::encodedName(folderOf(path)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (noted.folder < 0) {
        return;
    }
    noted.file = file;
    std::memcpy(noted.name.data(), name.constData(), static_cast<size_t>(name.size()) + 1);
    // Whole before a signal handler can see it.
    count_.store(count + 1, std::memory_order_release);
}

void CreatedFiles::removeEmpty() const noexcept {
    const int count = count_.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        const Noted& noted = noted_[static_cast<size_t>(i)];
        struct stat info {};
        if (::fstatat(noted.folder, noted.name.data(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_size == 0 &&
            sys::FileId{info.st_dev, info.st_ino} == noted.file) {
            // Not through the seam: a signal handler may call nothing that could allocate.
            ::unlinkat(noted.folder, noted.name.data(), 0);
        }
    }
}

}  // namespace rt
