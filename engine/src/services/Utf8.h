// UTF-8 helpers shared by the settings store (JSON text) and the JNI bridge
// (Java strings are UTF-16).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/JsonText.h"

namespace engine::detail {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at s[pos] and advances pos past it. Invalid input
// (a stray continuation byte, a truncated or overlong sequence, a surrogate,
// a value above U+10FFFF) yields U+FFFD and consumes one byte, so decoding
// always makes progress.
char32_t decodeUtf8(const std::string& s, size_t& pos);
void appendUtf8(std::string& out, char32_t cp);
// True when every byte belongs to a valid UTF-8 sequence (a real U+FFFD is valid).
bool isValidUtf8(const std::string& s);

std::u16string utf8ToUtf16(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const char16_t* text, size_t length);

}  // namespace engine::detail
