#pragma once

#include "rt/detail/files/folder_entry.h"
#include "rt/detail/files/syscalls.h"

#include <atomic>
#include <csignal>
#include <vector>

namespace rt {

// The files that the event under way (the window's load, a click) made, each known by what its
// open made (RawFile::createdAt): the folder it was opened in, its name there, and the file
// itself, created exclusively, never one that was there before or one that a link leads to. One
// record serves all that follows from a file being the event's own, each rule acting only where
// the name still names the file made, never through a link:
// - its name is made durable: its folder is synced at the event's end;
// - an event that fails gives back the files it made (its scratch files), whatever they hold;
// - a signal that ends the run before its window shows takes away those it left empty.
class CreatedFiles {
  public:
    // The signals whose handler reads the record (removeEmpty).
    static constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

    // Notes the file `file` made at `where`.
    void note(const FolderEntry& where, sys::FileId file);
    // Syncs the folder of every name noted and not yet synced, each folder once, where the name
    // still names its file (a scratch file removed meanwhile needs none).
    void syncNames();
    // The event is over, done well: its files are no longer its own.
    void forget();
    // Removes the files noted, where their names still name them, and forgets them: the event
    // failed.
    void removeAll();
    // Removes every file noted that is still empty. Only calls that are safe in a signal handler,
    // on any thread.
    void removeEmpty() const noexcept;

  private:
    struct Created {
        FolderEntry where;
        sys::FileId file;
        bool nameSynced = false;
    };
    // Whether `created` still names its file, as a regular file.
    static bool stillNames(const Created& created);

    std::vector<Created> files_;
    // Held while files_ changes, and while a signal handler reads it.
    mutable std::atomic_flag changing_;
};

}  // namespace rt
