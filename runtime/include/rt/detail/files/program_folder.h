#pragma once

#include <QString>

// Programs installed for all users cannot keep their files in their own folder: each user gets a
// folder of their own instead. A folder of programs copied anywhere keeps its files itself.
namespace rt {

// The file beside programs installed for all users. Each of its lines names a sample file that
// a user's folder receives under the sample's own name: by its path from the programs' folder
// (a bare name for one beside them), or by an absolute path.
inline constexpr char16_t kInstalledMarker[] = u"installed";

// The program directory of the programs in `programFolder`: that folder, or, where the marker
// lies in it, `userFolder`, made if missing and given each named sample it lacks. A file already
// in `userFolder` is never replaced. An empty `userFolder` there, for a user without a home
// folder, is error 76.
QString programDirectoryOf(const QString& programFolder, const QString& userFolder);

// The folder of this user's files for programs installed for all users; empty for a user without
// a home folder.
QString userProgramFolder();

}  // namespace rt
