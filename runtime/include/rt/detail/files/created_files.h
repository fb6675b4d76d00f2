#pragma once

#include "rt/detail/files/syscalls.h"

#include <QString>

#include <array>
#include <atomic>

namespace rt {

// The files this run made, noted while a program starts, so that a signal that ends it before its
// window shows can take away those it left empty: a run cut short leaves nothing it began.
class CreatedFiles {
  public:
    // Files are noted from start() until stop(), which forgets them.
    void start();
    void stop();
    // Notes the file `file` that this run made under `path`.
    void note(const QString& path, sys::FileId file);
    // Removes every noted file that its name still names, as a regular file, and that is still
    // empty; never a file another put in its place, nor where a link points. Only calls that are
    // safe in a signal handler.
    void removeEmpty() const noexcept;

  private:
    static constexpr int kMost = 16;
    struct Noted {
        // The folder that holds it (O_PATH), and its name there.
        int folder = -1;
        sys::FileId file;
        std::array<char, 256> name{};
    };

    std::array<Noted, kMost> noted_{};
    std::atomic<int> count_ = 0;
    bool noting_ = false;
};

CreatedFiles& createdFiles();

}  // namespace rt
