#pragma once

#include <QString>

// File-system statements on paths as the programs write them (see hostPath).
namespace rt {

// The byte length of a named file (error 53 when there is none).
[[nodiscard]] qint64 fileLength(const QString& path);
// The byte length of an open file, buffered output included.
[[nodiscard]] qint64 length(qint16 number);
// The name part of `path` when that file exists, otherwise an empty text.
[[nodiscard]] QString existingName(const QString& path);
// Deletes a file (error 53 when there is none).
void remove(const QString& path);
// Copies `source` over `target`. The target is replaced in one step: at every moment it holds
// either its old content or the whole copy.
void copyReplacing(const QString& source, const QString& target);
// Moves `from` into the place of `to`, in one step, replacing it.
void moveReplacing(const QString& from, const QString& to);

}  // namespace rt
