#pragma once

namespace rt {

// Whether the window system that Qt is about to pick (from -platform, QT_QPA_PLATFORM or the
// session) can be reached with a platform plugin that is installed. When it cannot, one line on
// stderr, in Russian with an English hint, says so and what to do: Qt itself would abort with
// advice to reinstall. Platforms other than X11 and Wayland (offscreen, vnc ...) are Qt's.
bool displayAvailable(int argc, char** argv);

}  // namespace rt
