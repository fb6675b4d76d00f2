#pragma once

#include <array>

// The code page as two tables, for the runtime's inline conversions of single characters.
namespace rt::cp1251 {

namespace detail {
extern const std::array<char16_t, 256> kDecodeTable;
extern const std::array<char, 0x10000> kEncodeTable;
}  // namespace detail

// The one byte of a character (a UTF-16 unit); '?' for one the code page cannot hold.
inline char encodeChar(char16_t unit) {
    return detail::kEncodeTable[unit];
}
inline char16_t decodeByte(unsigned char byte) {
    return detail::kDecodeTable[byte];
}

}  // namespace rt::cp1251
