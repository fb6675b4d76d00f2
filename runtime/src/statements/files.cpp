/*
 * Offers the file table as free functions, each forwarding its arguments unchanged to files(),
 * whose checks and errors therefore apply here.
 */
#include "rt/files.h"

#include "rt/detail/statements/file_table.h"

namespace rt {

qint16 freeFile() {
    return files().freeNumber();
}

void open(const QString& path, Mode mode, qint16 number, qint64 recordLength) {
    files().open(path, mode, number, recordLength);
}

void close(qint16 number) {
    files().close(number);
}

void closeAll() {
    files().closeAll();
}

bool isOpen(qint16 number) {
    return files().isOpen(number);
}

}  // namespace rt
