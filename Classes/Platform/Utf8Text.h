// Cutting and counting texts from the content file by character (UTF-8 code
// point) rather than by byte, so that no cut lands inside a character.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Utf8Text {

// Byte length of the well-formed UTF-8 character at s[pos], or 0 when the
// byte there does not begin one (a stray continuation byte, a truncated,
// overlong or surrogate sequence, a value above U+10FFFF).
size_t characterLength(const std::string& s, size_t pos);

// The first n characters of s. Bytes that are not part of a character are
// left out: what is sent to Java or written to a log is always valid UTF-8.
std::string firstCharacters(const std::string& s, size_t n);

// Where each character of s begins; a byte that begins none counts as one
// character of its own.
std::vector<size_t> characterStarts(const std::string& s);

// The review count as the story page shows it: "12345" -> "12,345". A count
// of 4 to 6 characters gets "," before its last three; others stay as they are.
std::string separateThousands(const std::string& count);

}  // namespace Utf8Text
