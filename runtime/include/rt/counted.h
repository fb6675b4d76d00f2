#pragma once

#include <QString>
#include <QStringView>

namespace rt {

// The three forms a Russian noun takes after a number: after 1, 21, 101 …; after 2 to 4, 22 to
// 24 …; after any other (0, 5 to 20, 25 …).
struct NounForms {
    QStringView one;
    QStringView few;
    QStringView many;
};

inline constexpr NounForms kBytes{u"байт", u"байта", u"байт"};
inline constexpr NounForms kLines{u"строка", u"строки", u"строк"};

// A count as the windows say it: "42 байта", "1 000 008 байт", its thousands set apart as
// Russian sets them (by a no-break space), and the noun in the form that goes with it.
[[nodiscard]] QString counted(qint64 count, const NounForms& noun);

}  // namespace rt
