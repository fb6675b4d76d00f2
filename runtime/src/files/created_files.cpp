/*
 * Keeps a record of created files, each as a name in a folder together with the file's device and
 * inode, so that they can later be synced, forgotten or removed. A name is acted on only while it
 * still leads to that same regular file. Changes to the record are made under a Changing guard,
 * while removeEmpty, written for signal handlers, takes the same flag by itself.
 */
#include "rt/detail/files/created_files.h"

#include "rt/detail/files/system_error.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace rt {

namespace {

// While the record changes, no handler that reads it runs on this thread (the ending signals
// wait), and one on another thread waits for the change to be whole.
class Changing {
  public:
    // The signals are blocked before the flag is taken: a handler interrupting this thread while
    // it held the flag would spin in removeEmpty for ever.
    explicit Changing(std::atomic_flag& changing) : changing_(changing) {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : CreatedFiles::kEndingSignals) {
            sigaddset(&ending, signal);
        }
        ::pthread_sigmask(SIG_BLOCK, &ending, &before_);
        while (changing_.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Changing() {
        // The flag goes first, since restoring the mask may at once deliver a waiting signal whose
        // handler needs it.
        changing_.clear(std::memory_order_release);
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    Changing(const Changing&) = delete;
    Changing& operator=(const Changing&) = delete;

  private:
    std::atomic_flag& changing_;
    sigset_t before_{};
};

}  // namespace

bool CreatedFiles::stillNames(const Created& created) {
    struct stat info {};
    return created.where.statInto(info) && S_ISREG(info.st_mode) &&
           sys::FileId{info.st_dev, info.st_ino} == created.file;
}

void CreatedFiles::note(const FolderEntry& where, sys::FileId file) {
    const Changing changing(changing_);
    files_.push_back({where, file});
}

void CreatedFiles::syncNames() {
    std::vector<sys::FileId> synced;
    for (Created& created : files_) {
        if (created.nameSynced) {
            continue;
        }
        // One sync covers the names in a folder, so three new files in one folder cost a single
        // sync. If it fails, nameSynced stays false and the next call tries again.
        const sys::FileId folder = sys::idOf(created.where.folderFd());
        if (std::find(synced.begin(), synced.end(), folder) == synced.end() &&
            stillNames(created)) {
            if (const int done = sys::syncFolder(created.where.folderFd(), created.where.name,
                                                 created.where.folderPath);
                done < 0) {
                throwSystemError(-done, created.where.path);
            }
            synced.push_back(folder);
        }
        created.nameSynced = true;
    }
}

void CreatedFiles::forget() {
    const Changing changing(changing_);
    files_.clear();
}

void CreatedFiles::removeAll() {
    const Changing changing(changing_);
    for (const Created& created : files_) {
        // One that has become another's since (renamed into a data file's place, say) stays.
        if (stillNames(created)) {
            sys::removeAt(created.where.folderFd(), created.where.name, created.where.path);
        }
    }
    files_.clear();
}

// Files that hold data stay. The record is not cleared either, because freeing memory is not
// allowed in a signal handler.
void CreatedFiles::removeEmpty() const noexcept {
    while (changing_.test_and_set(std::memory_order_acquire)) {
    }
    for (const Created& created : files_) {
        struct stat info {};
        // Not through the seam: a signal handler may call nothing that could allocate.
        if (::fstatat(created.where.folderFd(), created.where.name.constData(), &info,
                      AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_size == 0 &&
            sys::FileId{info.st_dev, info.st_ino} == created.file) {
            ::unlinkat(created.where.folderFd(), created.where.name.constData(), 0);
        }
    }
    changing_.clear(std::memory_order_release);
}

}  // namespace rt
