#pragma once

#include "rt/detail/files/created_files.h"

#include <csignal>
#include <iterator>
#include <memory>

class QSocketNotifier;

namespace rt {

// While it lives, SIGTERM (what a session sends at logout, or `kill`) ends the program as its
// close box does: an open box is answered as Escape answers it, then the windows close and the
// event loop ends with status 0. SIGTERM's own disposition comes back when it goes.
class ClosingOnTerminate {
  public:
    ClosingOnTerminate();
    ~ClosingOnTerminate();
    ClosingOnTerminate(const ClosingOnTerminate&) = delete;
    ClosingOnTerminate& operator=(const ClosingOnTerminate&) = delete;

  private:
    struct sigaction previous_ {};
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Whether SIGTERM is ending the program: its windows close without asking anything.
bool terminating();

// While it lives (a program's start-up, until its window shows), a signal that ends a program
// (SIGTERM, as a session ending sends it, SIGINT, SIGHUP) ends it at once, without going on with
// empty answers, but first takes away every file the start-up made and left empty (CreatedFiles).
// Each signal's own disposition comes back when it goes.
class RemovingMadeFilesOnSignal {
  public:
    RemovingMadeFilesOnSignal();
    ~RemovingMadeFilesOnSignal();
    RemovingMadeFilesOnSignal(const RemovingMadeFilesOnSignal&) = delete;
    RemovingMadeFilesOnSignal& operator=(const RemovingMadeFilesOnSignal&) = delete;

  private:
    struct sigaction previous_[std::size(CreatedFiles::kEndingSignals)]{};
};

}  // namespace rt
