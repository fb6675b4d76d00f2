/*
 * Converts file names between the system's bytes and QString without losing bytes that are not
 * valid UTF-8. decodedName turns each such byte into a lone low surrogate from 0xDC80 to 0xDCFF
 * and encodedName turns it back, so a name that is decoded and encoded again has the same bytes.
 * displayedName is for showing only, since encodedName does not undo the text it writes for these
 * bytes.
 */
#include "rt/detail/files/host_name.h"

namespace rt::sys {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;
// Bytes below 0x80 are always text; only these need an escape.
constexpr char16_t kFirstEscape = kEscapeBase + 0x80;
constexpr char16_t kLastEscape = kEscapeBase + 0xFF;

bool isEscape(char16_t unit) {
    return unit >= kFirstEscape && unit <= kLastEscape;
}

// The length of the well-formed UTF-8 sequence at `at` (the Unicode standard's table of them:
// no overlong forms, no surrogates, nothing past U+10FFFF), or 0 where none begins there.
qsizetype sequenceAt(QByteArrayView bytes, qsizetype at, char32_t& codePoint) {
    auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        // Only the second byte has a narrower range: after 0xE0 anything below 0xA0 would be
        // overlong, and after 0xED anything above 0x9F would be a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name counts as malformed; this comes before the loop so
    // that no byte past the end is read.
    if (at + length > bytes.size()) {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if (next < low || next > high) {
            return 0;
        }
        low = 0x80;
        high = 0xBF;
        // Each further byte adds six bits: 0xC3 0xA9 starts with 3 and becomes 3 * 64 + 0x29,
        // which is 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return length;
}

// The lead byte carries the top bits and each later byte six more: U+20AC becomes 0xE2 0x82 0xAC.
void appendUtf8(QByteArray& bytes, char32_t codePoint) {
    auto put = [&bytes](char32_t value) { bytes.append(static_cast<char>(value)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

QByteArray encodedName(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size() * 2);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // Tested before the surrogates, because an escape is itself a low surrogate and would
        // otherwise end up as the replacement character.
        if (isEscape(unit)) {
            bytes.append(static_cast<char>(unit - kEscapeBase));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < path.size() &&
                   path[i + 1].isLowSurrogate()) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            // Skips the low half, which may lie in the escape range: U+1F480 is 0xD83D 0xDC80, and
            // its second unit must not be written as the byte 0x80.
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // No name the system gave holds it: as the replacement character, as Qt writes it.
            appendUtf8(bytes, U'\uFFFD');
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString decodedName(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            path.append(QChar(static_cast<char16_t>(lead)));
            ++at;
            continue;
        }
        char32_t codePoint = 0;
        const qsizetype length = sequenceAt(bytes, at, codePoint);
        if (length == 0) {
            // Only this one byte is escaped and decoding resumes at the next, so a name ending in
            // 0xE2 0x82 gives 0xDCE2 and 0xDC82.
            path.append(QChar(static_cast<char16_t>(kEscapeBase + lead)));
            ++at;
            continue;
        }
        if (QChar::requiresSurrogates(codePoint)) {
            path.append(QChar(QChar::highSurrogate(codePoint)));
            path.append(QChar(QChar::lowSurrogate(codePoint)));
        } else {
            path.append(QChar(static_cast<char16_t>(codePoint)));
        }
        at += length;
    }
    return path;
}

}  // namespace rt::sys

namespace rt {

QString displayedName(const QString& path) {
    QString shown;
    shown.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // Pairs come first for the same reason as in encodedName: their low half can look like an
        // escape.
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            shown += path.mid(i, 2);
            ++i;
        } else if (sys::isEscape(unit)) {
            // 0xDCE9 is shown as \xE9; escaped bytes start at 0x80, so there are always two
            // digits.
            const int byte = unit - sys::kEscapeBase;
            shown += QStringLiteral("\\x") + QString::number(byte, 16).toUpper();
        } else {
            shown += path[i];
        }
    }
    return shown;
}

}  // namespace rt
