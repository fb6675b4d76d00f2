#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

// Windows-1251, the code page of every text file. Every byte decodes to one character and
// encodes back to itself; a character the code page cannot hold is written as '?'.
namespace rt::cp1251 {

QString decode(QByteArrayView bytes);
// Decodes into `text`, reusing its storage where it can.
void decodeInto(QByteArrayView bytes, QString& text);
QByteArray encode(QStringView text);

namespace detail {
extern const std::array<char16_t, 256> decodeTable;
extern const std::array<char, 0x10000> encodeTable;
}  // namespace detail

// The one byte of a character (a UTF-16 unit); '?' for one the code page cannot hold.
inline char encodeChar(char16_t unit) {
    return detail::encodeTable[unit];
}
inline char16_t decodeByte(unsigned char byte) {
    return detail::decodeTable[byte];
}

}  // namespace rt::cp1251
