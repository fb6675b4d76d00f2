/*
 * Checks the text made of a number and its Russian noun, with the noun's form and the no-break
 * spaces between thousands.
 */
#include "rt/counted.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(Counted, TheNounTakesTheFormOfItsNumberAndThousandsStandApart) {
    struct Case {
        qint64 count;
        const rt::NounForms& noun;
        const char16_t* said;
    };
    // The last two digits decide before the last one: 12 and 112 take the form of 5, while 122
    // goes by its 2. Bytes read the same after 1 and 5, so only the lines tell those forms apart.
    const Case cases[] = {
        {0, rt::kBytes, u"0 байт"},
        {1, rt::kBytes, u"1 байт"},
        {2, rt::kBytes, u"2 байта"},
        {4, rt::kBytes, u"4 байта"},
        {5, rt::kBytes, u"5 байт"},
        {11, rt::kBytes, u"11 байт"},
        {14, rt::kBytes, u"14 байт"},
        {21, rt::kBytes, u"21 байт"},
        {42, rt::kBytes, u"42 байта"},
        {111, rt::kBytes, u"111 байт"},
        {112, rt::kBytes, u"112 байт"},
        {122, rt::kBytes, u"122 байта"},
        {499'718, rt::kBytes, u"499\u00a0718 байт"},
        {1'000'008, rt::kBytes, u"1\u00a0000\u00a0008 байт"},
        {1, rt::kLines, u"1 строка"},
        {3, rt::kLines, u"3 строки"},
        {12, rt::kLines, u"12 строк"},
        {31, rt::kLines, u"31 строка"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::counted(c.count, c.noun).toStdU16String(), c.said) << c.count;
    }
}

}  // namespace
