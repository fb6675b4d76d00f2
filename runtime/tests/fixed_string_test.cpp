/*
 * Checks a fixed-width text field that keeps one Windows-1251 byte per character, and the trimming
 * of spaces. Text assigned to the field is encoded, then padded or cut to the width, while
 * `fromBytes` takes bytes as they are and fits them the same way.
 */
#include "rt/fixed_string.h"

#include <gtest/gtest.h>

namespace {

TEST(FixedString, AssignPadsOrCutsToTheWidth) {
    struct Case {
        QString assigned;
        QString stored;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("     ")},
        {QStringLiteral("Ив"), QStringLiteral("Ив   ")},
        {QStringLiteral("Петро"), QStringLiteral("Петро")},
        {QStringLiteral("Петровский"), QStringLiteral("Петро")},
        {QStringLiteral("  Ан "), QStringLiteral("  Ан ")},
        {QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                           "abcd"),
         QStringLiteral("??abc")},
    };
    for (const Case& c : cases) {
        rt::FixedString<5> field;
        field = c.assigned;
        EXPECT_EQ(field.text(), c.stored) << c.assigned.toStdString();
        EXPECT_EQ(field.bytes().size(), 5);
    }
}

TEST(FixedString, NewFieldIsAllSpacesAndReadsBackFromBytes) {
    rt::FixedString<3> grade;
    EXPECT_EQ(grade.text(), QStringLiteral("   "));
    EXPECT_EQ(rt::FixedString<3>::fromBytes("10").text(), QStringLiteral("10 "));
    // Four bytes, "Пять", lose their last to fit the width of 3.
    EXPECT_EQ(rt::FixedString<3>::fromBytes("\xCF\xFF\xF2\xFC").text(), QStringLiteral("Пят"));
}

// The field holds what the file holds: every byte comes back as it was, and a character the code
// page lacks reads back as the '?' that will be stored.
TEST(FixedString, KeepsTheBytesOfTheFile) {
    QByteArray every(256, Qt::Uninitialized);
    for (int byte = 0; byte < 256; ++byte) {
        every[byte] = static_cast<char>(byte);
    }
    EXPECT_EQ(rt::FixedString<256>::fromBytes(every).bytes(), every);
    rt::FixedString<256> assigned;
    // Unlike the check above, this goes through text and back, so even 0x98, which Windows-1251
    // leaves unassigned, needs a character of its own.
    assigned = rt::FixedString<256>::fromBytes(every).text();
    EXPECT_EQ(assigned.bytes(), every);

    rt::FixedString<4> field;
    field = QStringLiteral("äЖ€中");
    EXPECT_EQ(field.text(), QStringLiteral("?Ж€?"));
    EXPECT_EQ(field.bytes(), QByteArray("?\xC6\x88?"));
}

TEST(Trim, RemovesSpacesAtBothEndsOnly) {
    struct Case {
        QString text;
        QString trimmed;
    };
    // Tabs stay, and so do the spaces behind them; `QString()` compares equal to any empty string,
    // null or not.
    const Case cases[] = {
        {QStringLiteral("   "), QString()},
        {QStringLiteral("  Иванов   "), QStringLiteral("Иванов")},
        {QStringLiteral("Ван Дер"), QStringLiteral("Ван Дер")},
        {QStringLiteral("\tтаб\t"), QStringLiteral("\tтаб\t")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::trim(c.text), c.trimmed) << c.text.toStdString();
    }
}

}  // namespace
