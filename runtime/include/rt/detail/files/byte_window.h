#pragma once

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace rt {

// Copies N bytes, N known when compiling, in pieces of falling powers of two that do not overlap:
// a copy out of a record, then back into another file, then loads each piece exactly as it was
// stored, where overlapping pieces would make the processor wait for the stores to finish.
template <std::size_t N>
void copyInPieces(char8_t* to, const char8_t* from) {
    if constexpr (N >= 16) {
        std::memcpy(to, from, 16);
        copyInPieces<N - 16>(to + 16, from + 16);
    } else if constexpr (N > 0) {
        constexpr std::size_t kPiece = std::bit_floor(N);
        std::memcpy(to, from, kPiece);
        copyInPieces<N - kPiece>(to + kPiece, from + kPiece);
    }
}

// A count of bytes known when compiling, for the window's copies: copyOut(offset, into,
// kFixedCount<23>) compiles to the loads and stores of 23 bytes.
template <std::size_t N>
inline constexpr std::integral_constant<std::size_t, N> kFixedCount{};

inline void copyBytes(char8_t* to, const char8_t* from, quint64 count) {
    std::memcpy(to, from, count);
}
template <std::size_t N>
void copyBytes(char8_t* to, const char8_t* from, std::integral_constant<std::size_t, N>) {
    copyInPieces<N>(to, from);
}

// The state of a file's buffer that one-byte reads and writes touch, plain and small, so that a
// byte statement on a buffered position compiles to a few instructions, as the C library's getc
// and putc do. The bytes are char8_t, which aliases nothing else: storing one does not make the
// compiler load the window's other members again.
struct ByteWindow {
    char8_t* bytes = nullptr;
    // The file offset of bytes[0].
    qint64 start = 0;
    // The bytes that hold the file's content, read from it or written since.
    qint64 length = 0;
    // The room in `bytes`; 0 in a window that takes no byte writes.
    qint64 capacity = 0;
    // Bytes from `clean` to `length` are written since the window was filled or flushed, and so
    // are those from `dirtyBegin` to `dirtyEnd`; the rest are as on disk.
    qint64 clean = 0;
    qint64 dirtyBegin = 0;
    qint64 dirtyEnd = 0;

    // The byte at file offset `offset`, or -1 when the window does not hold it. Offsets are
    // unsigned: one before the window, or below 0, wraps around to a large one, so one comparison
    // tells both sides.
    [[nodiscard]] int byteAt(quint64 offset) const {
        quint64 at = offset - static_cast<quint64>(start);
        if (at < static_cast<quint64>(length)) [[likely]] {
            return bytes[at];
        }
        return -1;
    }

    // Stores `value` at file offset `offset` when the window holds it or ends just before it with
    // room to spare; false when it can do neither.
    bool putByte(quint64 offset, unsigned char value) {
        quint64 at = offset - static_cast<quint64>(start);
        // Appending, as a sequential pass does: the new byte is dirty by lying past `clean`. One
        // condition (`&`, not `&&`), which the compiler then lays out as the straight path.
        bool appending =
            (at == static_cast<quint64>(length)) & (at < static_cast<quint64>(capacity));
        if (appending) [[likely]] {
            bytes[at] = value;
            length = static_cast<qint64>(at) + 1;
            return true;
        }
        if (at < static_cast<quint64>(length)) {
            bytes[at] = value;
            dirtyBegin = std::min(dirtyBegin, static_cast<qint64>(at));
            dirtyEnd = std::max(dirtyEnd, static_cast<qint64>(at) + 1);
            return true;
        }
        return false;
    }

    // Copies `count` bytes at file offset `offset` out of the window, when it holds them all.
    // `count` is a number, or kFixedCount<N>.
    template <class Count>
    bool copyOut(quint64 offset, char* into, Count count) const {
        quint64 at = offset - static_cast<quint64>(start);
        auto held = static_cast<quint64>(length);
        if (at <= held && count <= held - at) {
            copyBytes(reinterpret_cast<char8_t*>(into), bytes + at, count);
            return true;
        }
        return false;
    }
    // Copies `count` bytes into the window at file offset `offset`, when that lies inside the
    // window or at its end and all of them fit.
    template <class Count>
    bool copyIn(quint64 offset, const char* from, Count count) {
        quint64 at = offset - static_cast<quint64>(start);
        if (at > static_cast<quint64>(length) || count > static_cast<quint64>(capacity) - at) {
            return false;
        }
        copyBytes(bytes + at, reinterpret_cast<const char8_t*>(from), count);
        auto begin = static_cast<qint64>(at);
        auto end = static_cast<qint64>(at + count);
        if (begin < length) {
            dirtyBegin = std::min(dirtyBegin, begin);
            dirtyEnd = std::max(dirtyEnd, end);
        }
        length = std::max(length, end);
        return true;
    }

    [[nodiscard]] bool isDirty() const { return length > clean || dirtyEnd > dirtyBegin; }
    // The first and one past the last byte to write back.
    [[nodiscard]] qint64 firstDirty() const {
        return length > clean ? std::min(clean, dirtyBegin) : dirtyBegin;
    }
    [[nodiscard]] qint64 endOfDirty() const { return length > clean ? length : dirtyEnd; }
    // Everything is on disk as the window holds it.
    void markClean() {
        clean = length;
        dirtyBegin = capacity;
        dirtyEnd = 0;
    }
};

}  // namespace rt
