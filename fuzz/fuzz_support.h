#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a scratch file to hand the runtime, and a way to die loudly when
// a property breaks, which libFuzzer then reports as a crash with the input that broke it.
namespace fuzz {

// A path in this process's own scratch folder; the same name gives the same path.
QString scratchPath(const char* name);
void writeFile(const QString& path, QByteArrayView bytes);
QByteArray readFile(const QString& path);
void removeFile(const QString& path);

// The input as file content. When its first byte is odd, the rest follows `prefix`, so that it
// lies across the end of the runtime's first buffer window instead of inside it.
QByteArray contentOf(const uint8_t* data, size_t size, const QByteArray& prefix);

[[noreturn]] void fail(const char* property);

}  // namespace fuzz
