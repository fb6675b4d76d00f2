#pragma once

#include <csignal>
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

}  // namespace rt
