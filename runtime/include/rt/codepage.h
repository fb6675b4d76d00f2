#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1251, the code page of every text file. Every byte decodes to one character and
// encodes back to itself; a character the code page cannot hold is written as '?'.
namespace rt::cp1251 {

[[nodiscard]] QString decode(QByteArrayView bytes);
// Decodes into `text`, reusing its storage where it can.
void decodeInto(QByteArrayView bytes, QString& text);
[[nodiscard]] QByteArray encode(QStringView text);

}  // namespace rt::cp1251
