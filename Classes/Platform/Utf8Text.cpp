/*
 * Walks UTF-8 text one character at a time. characterLength checks the bytes at a position; the
 * loops in firstCharacters and characterStarts step by its result, or by one byte when it is 0, so
 * malformed input cannot stall them. firstCharacters leaves such bytes out, characterStarts counts
 * them, and separateThousands uses those starts to place its comma.
 */
#include "Platform/Utf8Text.h"

namespace Utf8Text {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t characterLength(const std::string& s, size_t pos) {
    if (pos >= s.size()) return 0;
    const unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) return 1;
    size_t length;
    // The range the second byte must fall in, which rules out overlong forms,
    // surrogates and values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Checked before s[pos + 1] is read, so a sequence cut off by the end of the text counts as
    // malformed.
    if (pos + length > s.size()) return 0;
    const unsigned char second = static_cast<unsigned char>(s[pos + 1]);
    if (second < low || second > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!isContinuation(static_cast<unsigned char>(s[pos + i]))) return 0;
    return length;
}

std::string firstCharacters(const std::string& s, size_t n) {
    std::string out;
    size_t pos = 0;
    for (size_t taken = 0; taken < n && pos < s.size();) {
        const size_t length = characterLength(s, pos);
        if (length == 0) {
            ++pos;
            continue;
        }
        out.append(s, pos, length);
        pos += length;
        ++taken;
    }
    return out;
}

std::vector<size_t> characterStarts(const std::string& s) {
    std::vector<size_t> starts;
    for (size_t pos = 0; pos < s.size();) {
        starts.push_back(pos);
        const size_t length = characterLength(s, pos);
        pos += length ? length : 1;
    }
    return starts;
}

std::string separateThousands(const std::string& count) {
    const std::vector<size_t> starts = characterStarts(count);
    if (starts.size() < 4 || starts.size() > 6) return count;
    // Five starts for "12345" give cut = starts[2] = 2, so "12" and "345" are joined.
    const size_t cut = starts[starts.size() - 3];
    return count.substr(0, cut) + "," + count.substr(cut);
}

}  // namespace Utf8Text
