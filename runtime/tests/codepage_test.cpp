/*
 * Checks the Windows-1251 conversion in three steps: each byte's decoding against iconv, then all
 * bytes through decode and back through encode, then texts with characters the code page lacks. As
 * the first test ties decoding to an independent converter, the round trip also pins down
 * encoding.
 */
#include "rt/codepage.h"
#include "rt/detail/statements/codepage_tables.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>

namespace {

// What the C library's converter makes of one Windows-1251 byte, or nothing where it has none.
std::optional<char16_t> iconvDecode(unsigned char byte) {
    // Naming the byte order keeps a byte order mark out of the output and puts the low byte first.
    iconv_t converter = iconv_open("UTF-16LE", "WINDOWS-1251");
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open reports failure so.
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(byte)};
    char out[4] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    // One UTF-16 unit takes two of the four bytes, so exactly two must be left.
    if (result == static_cast<size_t>(-1) || outLeft != 2) {
        return std::nullopt;
    }
    // Byte 0xC0 gives 0x10, 0x04 and so 0x0410. Without the casts to unsigned, a low byte of 0x80
    // or more would spread its sign over the high one.
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                 (static_cast<unsigned char>(out[1]) << 8));
}

TEST(CodePage, EveryByteDecodesAsTheSystemConverterDoes) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        auto expected = iconvDecode(static_cast<unsigned char>(byte));
        char16_t ours = rt::cp1251::decodeByte(static_cast<unsigned char>(byte));
        // The one byte iconv has no character for; decoding it to U+0098 keeps it distinct, so the
        // round trip below holds for it too.
        if (byte == 0x98) {
            EXPECT_FALSE(expected.has_value());
            EXPECT_EQ(ours, u'\u0098');
        } else {
            ASSERT_TRUE(expected.has_value());
            EXPECT_EQ(ours, *expected);
        }
    }
}

TEST(CodePage, EveryByteSurvivesDecodeAndEncode) {
    QByteArray all(256, '\0');
    for (int byte = 0; byte < 256; ++byte) {
        all[byte] = static_cast<char>(byte);
    }
    QString text = rt::cp1251::decode(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(rt::cp1251::encode(text), all);
}

TEST(CodePage, CharactersItCannotHoldBecomeQuestionMarks) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("Ёлка"), QByteArray("\xA8\xEB\xEA\xE0")},
        {QStringLiteral("日本"), QByteArray("??")},
        {QStringLiteral("a\u00E9b"), QByteArray("a?b")},               // é is not Cyrillic
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), QByteArray("x?y")},  // one emoji, one '?'
        {QString(QChar(0xD800)), QByteArray("?")},                     // a lone surrogate
        {QStringLiteral("№€"), QByteArray("\xB9\x88")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::cp1251::encode(c.text), c.bytes) << c.text.toStdString();
    }
}

}  // namespace
