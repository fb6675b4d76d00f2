// The code page both ways. Every byte decodes to one character that encodes back to it; a text
// encodes to one byte per character, and decodes back to itself but for the characters the code
// page cannot hold, which come back as '?'.
#include "fuzz_support.h"

#include "rt/codepage.h"
#include "rt/detail/statements/codepage_tables.h"

#include <QSet>

#include <cstring>

namespace {

QSet<char16_t> codePageCharacters() {
    QSet<char16_t> characters;
    for (int byte = 0; byte < 256; ++byte) {
        characters.insert(rt::cp1251::decodeByte(static_cast<unsigned char>(byte)));
    }
    return characters;
}

void checkBytesBothWays(QByteArrayView bytes) {
    QString text = rt::cp1251::decode(bytes);
    if (text.size() != bytes.size() || rt::cp1251::encode(text) != bytes) {
        fuzz::fail("bytes decode to one character each and encode back to themselves");
    }
}

void checkTextBothWays(const QString& text) {
    static const QSet<char16_t> held = codePageCharacters();
    QByteArray bytes = rt::cp1251::encode(text);
    QString back = rt::cp1251::decode(bytes);
    qsizetype at = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++at) {
        if (at >= back.size()) {
            fuzz::fail("a text encodes to no fewer bytes than it has characters");
        }
        char16_t unit = text[i].unicode();
        bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            ++i;
        }
        char16_t expected = !pair && held.contains(unit) ? unit : u'?';
        if (back[at].unicode() != expected) {
            fuzz::fail("a character comes back as itself, or as '?' when the code page lacks it");
        }
    }
    if (at != back.size()) {
        fuzz::fail("a text encodes to one byte per character");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkBytesBothWays(QByteArrayView(data, static_cast<qsizetype>(size)));

    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    checkTextBothWays(text);
    return 0;
}
