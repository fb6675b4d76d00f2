#pragma once

#include "rt/codepage.h"

#include <QString>
#include <QStringView>

#include <cstddef>

namespace rt {

// `text` left-justified in exactly `width` characters: padded on the right with spaces or cut
// after `width` characters. A character beyond the 16-bit plane, which the code page cannot hold
// anyway, becomes one '?', so the field always encodes to exactly `width` bytes.
QString fitToWidth(QStringView text, qsizetype width);

// `text` without the spaces at both of its ends (only the space itself, not tabs or line ends).
QString trim(QStringView text);

// A text field of exactly N characters, as a fixed-length record holds it.
template <std::size_t N>
class FixedString {
  public:
    static constexpr qsizetype kWidth = static_cast<qsizetype>(N);

    FixedString() : text_(kWidth, QLatin1Char(' ')) {}
    FixedString(QStringView text) : text_(fitToWidth(text, kWidth)) {}  // NOLINT: assignment form
    FixedString& operator=(QStringView text) {
        text_ = fitToWidth(text, kWidth);
        return *this;
    }

    // All N characters, trailing spaces included.
    const QString& text() const { return text_; }
    QByteArray bytes() const { return cp1251::encode(text_); }
    static FixedString fromBytes(QByteArrayView bytes) {
        return FixedString(cp1251::decode(bytes.first(std::min(bytes.size(), kWidth))));
    }

    friend bool operator==(const FixedString&, const FixedString&) = default;

  private:
    QString text_;
};

}  // namespace rt
