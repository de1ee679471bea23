// Reading the settings file: a JSON object whose members are judged one by
// one, so that one value the store cannot use costs only that value.
//
// The text must be JSON (RFC 8259) with an object at the top; anything else
// makes the whole file unusable. Inside the object, a member is kept when its
// key and value are what the store itself writes: a text of valid UTF-8, or a
// whole number in the range of a 64-bit integer, written without fraction or
// exponent. Every other member (a fraction, an exponent, a number out of
// range however many digits it has, true/false/null, an array, an object, a
// text with bytes or escapes that are not valid UTF-8) is dropped with the
// reason. Nested values are skipped without recursion, so no nesting depth
// can exhaust the stack.
#pragma once

#include <string>
#include <vector>

namespace engine::detail {

struct SettingsMember {
    enum class Kind { TEXT, INTEGER, DROPPED };
    Kind kind = Kind::DROPPED;
    std::string key;        // as decoded (may be invalid UTF-8 when dropped for it)
    std::string text;       // TEXT: the value
    long long integer = 0;  // INTEGER: the value
    std::string why;        // DROPPED: a short reason for the log
};

struct SettingsParse {
    bool usable = false;                  // the text is a JSON object
    std::string fault;                    // why it is not, with the byte offset
    std::vector<SettingsMember> members;  // in file order, duplicates included
};

SettingsParse parseSettingsJson(const std::string& text);

}  // namespace engine::detail
