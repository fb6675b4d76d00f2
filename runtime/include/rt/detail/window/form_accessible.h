#pragma once

namespace rt {

// A screen reader meets a program's window (rt::Form) as a window (a frame) named by its title,
// not as an unnamed part of another. Installed once, by the first window made.
void installFormAccessibility();

}  // namespace rt
