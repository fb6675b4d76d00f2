/*
 * Gives the fuzz targets their scratch files and turns a broken property into an abort. The file
 * helpers end in fail() when a file cannot be opened or written whole, so a target never goes on
 * with incomplete input.
 */
#include "fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

const QTemporaryDir& scratchFolder() {
    // Made on first use and shared by later calls; its destructor removes it on a normal exit,
    // which an abort skips.
    static const QTemporaryDir folder;
    if (!folder.isValid()) {
        fail("a scratch folder can be made");
    }
    return folder;
}

}  // namespace

QString scratchPath(const char* name) {
    return scratchFolder().filePath(QString::fromUtf8(name));
}

void writeFile(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size()) {
        fail("the scratch file can be written");
    }
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail("the scratch file can be read");
    }
    return file.readAll();
}

void removeFile(const QString& path) {
    QFile::remove(path);
}

// The first byte only chooses and is not content: 03 41 42 gives the prefix and "AB", 02 41 42
// gives "AB". Empty input has no such byte to read.
QByteArray contentOf(const uint8_t* data, size_t size, const QByteArray& prefix) {
    if (size == 0) {
        return {};
    }
    QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    return (data[0] & 1) != 0 ? prefix + rest : rest;
}

void fail(const char* property) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

}  // namespace fuzz
