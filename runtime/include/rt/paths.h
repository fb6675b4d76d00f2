#pragma once

#include <QString>

namespace rt {

// The host path of a path as the programs write it: a backslash separates directories; on a host
// without drive letters "C:\" is the user's home directory and any other drive is "path not
// found"; a name without a directory stays relative to the current directory.
[[nodiscard]] QString hostPath(const QString& programPath);

// The host path of `programPath` as a person is to read it: absolute, and a byte that is not
// UTF-8 as an escape ("\xFF"), as the reports show it.
[[nodiscard]] QString shownPath(const QString& programPath);

// The folder that holds the running program, where it keeps its data files; for programs
// installed for all users, the user's own folder (program_folder.h).
[[nodiscard]] QString programDirectory();

// The running program's own name, a byte of it that is not UTF-8 as an escape ("\xFF"); it titles
// its message and input boxes.
[[nodiscard]] QString programName();

namespace testing {
// For tests only: the program directory that programDirectory() reports until reset (an empty
// path resets it).
void setProgramDirectory(const QString& directory);
}  // namespace testing

}  // namespace rt
