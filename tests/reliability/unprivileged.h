#pragma once

#include <string>

// Permission bits stop no write of root's, so a test of a read-only folder, when the suite runs
// as root, runs again in a process of an unprivileged user.
namespace reliability {

enum class Privilege {
    // Not root: the test's body runs here.
    Unprivileged,
    // Root: the test ran again as the user nobody, and its outcome is this test's.
    RanAsNobody,
    // Root, and no run as another user can be had: the test is to be skipped, saying why.
    Unavailable,
};

Privilege rerunUnprivileged(std::string& whyUnavailable);

}  // namespace reliability
