#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1251, the code page of every text file. Every byte decodes to one character and
// encodes back to itself; a character the code page cannot hold is written as '?'.
namespace rt::cp1251 {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

// The one byte of a character (a UTF-16 unit); '?' for one the code page cannot hold.
char encodeChar(char16_t unit);
char16_t decodeByte(unsigned char byte);

}  // namespace rt::cp1251
