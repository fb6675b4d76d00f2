#pragma once

#include "rt/detail/codepage_tables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstddef>

namespace rt {

// Puts `text` into `width` characters at `out`, left-justified: padded on the right with spaces or
// cut after `width` characters. A character beyond the 16-bit plane, which the code page cannot
// hold anyway, becomes one '?', so the field always encodes to exactly `width` bytes.
void fitToWidth(QStringView text, char16_t* out, qsizetype width);

// `text` without the spaces at both of its ends (only the space itself, not tabs or line ends).
QString trim(QStringView text);

// A text field of exactly N characters, as a fixed-length record holds it. The characters live in
// the field itself, so that moving records between files costs no allocation.
template <std::size_t N>
class FixedString {
  public:
    static constexpr qsizetype kWidth = static_cast<qsizetype>(N);

    FixedString() { units_.fill(u' '); }
    FixedString(QStringView text) { fitToWidth(text, units_.data(), kWidth); }  // NOLINT
    FixedString& operator=(QStringView text) {
        fitToWidth(text, units_.data(), kWidth);
        return *this;
    }

    // All N characters, trailing spaces included.
    QString text() const { return QString(reinterpret_cast<const QChar*>(units_.data()), kWidth); }

    // The N bytes of the field in the code page.
    QByteArray bytes() const {
        QByteArray encoded(kWidth, Qt::Uninitialized);
        encodeInto(encoded.data());
        return encoded;
    }
    void encodeInto(char* out) const {
        for (qsizetype i = 0; i < kWidth; ++i) {
            out[i] = cp1251::encodeChar(units_[static_cast<size_t>(i)]);
        }
    }
    // The field from its bytes; missing ones read as spaces, extra ones are ignored.
    static FixedString fromBytes(QByteArrayView bytes) {
        FixedString field;
        qsizetype count = std::min(bytes.size(), kWidth);
        for (qsizetype i = 0; i < count; ++i) {
            field.units_[static_cast<size_t>(i)] =
                cp1251::decodeByte(static_cast<unsigned char>(bytes[i]));
        }
        return field;
    }

    friend bool operator==(const FixedString&, const FixedString&) = default;

  private:
    std::array<char16_t, N> units_;
};

}  // namespace rt
