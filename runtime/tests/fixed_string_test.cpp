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
    EXPECT_EQ(rt::FixedString<3>::fromBytes("\xCF\xFF\xF2\xFC").text(), QStringLiteral("Пят"));
}

TEST(Trim, RemovesSpacesAtBothEndsOnly) {
    struct Case {
        QString text;
        QString trimmed;
    };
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
