#pragma once

#include "rt/codepage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace rt {

// Puts `text` into `width` bytes of the code page at `out`, left-justified: padded on the right
// with spaces or cut after `width` characters. A character the code page cannot hold becomes '?',
// one beyond the 16-bit plane one '?' too, so the field is always exactly `width` bytes.
void fitToWidth(QStringView text, char* out, qsizetype width);

// `text` without the spaces at both of its ends (only the space itself, not tabs or line ends).
[[nodiscard]] QString trim(QStringView text);

// A text field of exactly N characters, as a fixed-length record holds it. The field keeps the
// code page's bytes, which every character round-trips through exactly, and decodes them only
// when the program reads the text: moving records between files is a copy of their bytes.
template <std::size_t N>
class FixedString {
  public:
    static constexpr qsizetype kWidth = static_cast<qsizetype>(N);

    FixedString() { bytes_.fill(' '); }
    explicit FixedString(QStringView text) { fitToWidth(text, bytes_.data(), kWidth); }
    FixedString& operator=(QStringView text) {
        fitToWidth(text, bytes_.data(), kWidth);
        return *this;
    }

    // All N characters, trailing spaces included.
    [[nodiscard]] QString text() const {
        return cp1251::decode(QByteArrayView(bytes_.data(), kWidth));
    }

    // The N bytes of the field in the code page.
    [[nodiscard]] QByteArray bytes() const { return QByteArray(bytes_.data(), kWidth); }
    void encodeInto(char* out) const { std::memcpy(out, bytes_.data(), N); }
    // The field from its bytes; missing ones read as spaces, extra ones are ignored.
    [[nodiscard]] static FixedString fromBytes(QByteArrayView bytes) {
        FixedString field(Uninitialized{});
        auto count = static_cast<std::size_t>(std::min(bytes.size(), kWidth));
        // An empty view may have no data at all, which memcpy must not be given.
        if (count > 0) {
            std::memcpy(field.bytes_.data(), bytes.data(), count);
        }
        std::fill(field.bytes_.begin() + static_cast<std::ptrdiff_t>(count), field.bytes_.end(),
                  ' ');
        return field;
    }

    friend bool operator==(const FixedString&, const FixedString&) = default;

  private:
    struct Uninitialized {};
    explicit FixedString(Uninitialized) {}

    std::array<char, N> bytes_;
};

}  // namespace rt
