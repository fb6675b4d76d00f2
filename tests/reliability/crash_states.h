#pragma once

#include "rt/detail/files/syscalls.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// What a power cut can leave of a folder, at any moment of a program's run: the changes the
// runtime makes are recorded through its system-call seam, and every state that a crash could
// leave on disk is built from them under a weak model of the disk and checked against what the
// program promised by then.
//
// The model: a file's data is on disk once the file was synced; until then each 4 KiB block
// written since its last sync may hold its old bytes or its new ones, and its length may be the
// old one or the new one (a block not on disk reads as zeros past the old end). A name made,
// moved or removed is on disk once its folder was synced; until then any of those changes may be
// there, each whole, a rename atomically, in the order they were made. A change of a file's
// owner, mode or extended attributes is on disk before any name change made after it, as a
// file system's journal keeps them in order.
namespace reliability {

// The changes made to one folder's files from now until stop(), and the folder as it was at the
// start, taken as on disk.
class Recording {
  public:
    struct File {
        rt::sys::FileId id;
        QByteArray bytes;
    };

    explicit Recording(const QString& folder);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    void stop();

    [[nodiscard]] rt::sys::FileId folder() const { return folder_; }
    [[nodiscard]] const std::map<QByteArray, File>& start() const { return start_; }
    [[nodiscard]] const std::vector<rt::sys::Change>& changes() const { return changes_; }

  private:
    rt::sys::FileId folder_;
    std::map<QByteArray, File> start_;
    std::vector<rt::sys::Change> changes_;
    bool recording_ = true;
};

// What every crash state must hold. Each data file is taken as the next open finds it: where a
// copy of its old content is left beside it ("NAME.~old-INODE", of a rewrite in place cut
// short), that open puts the copy back, so the file holds what the copy holds.
struct Promises {
    // The data files replaced whole (or rewritten in place, with a copy of their old content):
    // each holds the version it had when the last event handler returned, or the whole one it
    // has when the handler in progress returns (with the attributes it has then). So a name that
    // a returned handler made is there.
    QStringList replaced;
    // The data files written in place, record by record or line by line: each holds a version
    // that it had at a moment from the end of the last handler that returned up to the crash, or
    // its version at that end with any of the bytes that the handler in progress wrote (a record
    // torn by the crash), at a length it had meanwhile.
    QStringList writtenInPlace;
    // Patterns (whole names) of the other files a crash may leave: those the next run removes.
    QStringList leftovers;
};

struct Exploration {
    // The moments of one event handler, from the end of the one before (or the start: the first
    // is the window's load) up to its own end; the last, those after the last handler.
    struct Handler {
        int moments = 0;
        long long states = 0;
        long long bad = 0;
    };
    std::vector<Handler> handlers;
    long long states = 0;
    long long bad = 0;
    // What the first bad states hold, for the failure message.
    QStringList badStates;
};

// Builds every crash state of every moment of `recording` (a sample of them, where a moment has
// too many) and checks each against `promises`.
Exploration explore(const Recording& recording, const Promises& promises);

}  // namespace reliability
