/*
 * Converts text between UTF-8, UTF-16 and JSON string literals. Everything that reads UTF-8 here
 * goes through decodeUtf8, with a byte position that the caller owns and that moves forward on
 * each call. Text written as UTF-8 goes through appendUtf8, which adds to a string the caller
 * passes in. Malformed input is replaced rather than refused; only isValidUtf8 reports it.
 */
#include "services/Utf8.h"

#include <cstdio>

namespace engine::detail {

// The caller must keep pos below s.size(), since the lead byte is read before any check.
char32_t decodeUtf8(const std::string& s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra;
    char32_t cp;
    // Smallest code point that needs this length; anything below it is an overlong form. C3 A9
    // gives (3 << 6) | 0x29 = 0xE9, while C0 80 gives 0 and is rejected.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return kReplacementChar;
    }
    if (pos + extra >= s.size()) {  // truncated at the end
        ++pos;
        return kReplacementChar;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            // Stepping over the lead byte alone lets the byte that broke the sequence be decoded
            // afresh, so an ASCII character after a cut sequence survives.
            ++pos;
            return kReplacementChar;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacementChar;
    }
    pos += extra + 1;
    return cp;
}

// Does not check cp: callers pass decoded code points or values whose surrogates were already
// replaced.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isValidUtf8(const std::string& s) {
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t start = pos;
        // U+FFFD alone is ambiguous, so the consumed bytes tell a real one (EF BF BD) from a
        // decoding failure.
        if (decodeUtf8(s, pos) == kReplacementChar && s.compare(start, pos - start, "\xEF\xBF\xBD") != 0)
            return false;
    }
    return true;
}

std::u16string utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = decodeUtf8(utf8, pos);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        // The length test comes before text[i + 1] is read, so a high surrogate in last place
        // falls through to the replacement below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacementChar;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace engine::detail

namespace engine {

// Appends s with its quotes. Malformed bytes come out as U+FFFD, so the added text is valid UTF-8.
void appendJsonString(std::string& out, const std::string& s) {
    out.push_back('"');
    size_t pos = 0;
    while (pos < s.size()) {
        char32_t cp = detail::decodeUtf8(s, pos);
        switch (cp) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (cp < 0x20 || cp == 0x7F) {
                    // Six characters and the terminator fit, as cp is at most 0x7F here.
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned int>(cp));
                    out += buf;
                } else {
                    detail::appendUtf8(out, cp);
                }
        }
    }
    out.push_back('"');
}

}  // namespace engine
