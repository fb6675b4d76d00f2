#pragma once

#include <QString>

// Files open by number: the statements the programs use.
namespace rt {

// How a file is opened; the values are the mode numbers the programs know.
enum class Mode { Input = 1, Output = 2, Random = 4, Append = 8, Binary = 32 };

// The lowest number not in use.
[[nodiscard]] qint16 freeFile();
// `path` as the program writes it (see hostPath); `recordLength` counts for Random only. Output
// never touches the named file until it is closed: the text goes into a new file beside it, which
// then replaces the old one in one step, so a failure or a kill leaves either the old content or
// the whole new one.
void open(const QString& path, Mode mode, qint16 number, qint64 recordLength = 128);
// All output is in the file afterwards, and the number is free again.
void close(qint16 number);
// Closes every file; the first failure is thrown once all are closed.
void closeAll();
[[nodiscard]] bool isOpen(qint16 number);

}  // namespace rt
