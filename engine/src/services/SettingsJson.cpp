// A strict JSON reader for the settings file. Hand-written rather than a
// general library because the store must judge each member on its own (a
// number of any size, a bad escape) and must never recurse into nesting.
#include "services/SettingsJson.h"

#include "services/Utf8.h"

namespace engine::detail {

namespace {

// Turns the settings text into a list of members in one forward pass, with p_ as the shared read
// position. readTop walks the outer object and hands each value to readMemberValue, which keeps
// texts and whole numbers and passes over other values with skipValue. There are two kinds of
// trouble. Broken syntax goes through fail, and the false it returns travels up to read, which
// throws all members away; a well-formed but unusable value only marks its own member as dropped,
// and reading goes on.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Long texts (a number of 10,000 digits) are cut for the log.
std::string shortened(const std::string& s) {
    constexpr size_t kMax = 24;
    // Used on numbers, which are plain ASCII, so the cut cannot split a character. A number of 30
    // digits shows its first 24 and three dots.
    return s.size() <= kMax ? s : s.substr(0, kMax) + "...";
}

// A whole number that fits 64 bits: its value; else false.
bool wholeNumber(const std::string& raw, long long& value) {
    // raw comes from readNumber and has no fraction or exponent: an optional '-' and at least one
    // digit. The negative side reaches one further than the positive.
    const bool negative = raw[0] == '-';
    const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    unsigned long long magnitude = 0;
    for (size_t i = negative ? 1 : 0; i < raw.size(); ++i) {
        const unsigned digit = static_cast<unsigned>(raw[i] - '0');
        // Asks whether magnitude * 10 + digit would pass the limit, without computing it, since
        // that could overflow. For a positive number at 922337203685477580, a next digit 7 gives
        // (limit - 7) / 10 = 922337203685477580 and passes; an 8 gives 922337203685477579 and is
        // refused.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) {
        value = static_cast<long long>(magnitude);
    } else if (magnitude == limit) {
        // This magnitude does not fit a long long, so it cannot be cast and then negated like the
        // others.
        value = static_cast<long long>(-9223372036854775807LL - 1);
    } else {
        value = -static_cast<long long>(magnitude);
    }
    return true;
}

// Good for one read of one text: p_ and fault_ are not reset.
class Reader {
public:
    explicit Reader(const std::string& text) : s_(text) {}

    SettingsParse read() {
        SettingsParse result;
        if (readTop(result.members)) {
            result.usable = true;
        } else {
            // Members read before the fault are discarded too, so an unusable result carries none.
            result.members.clear();
            result.fault = fault_;
        }
        return result;
    }

private:
    bool atEnd() const { return p_ >= s_.size(); }
    // '\0' past the end: never a character the grammar accepts there.
    char peek() const { return atEnd() ? '\0' : s_[p_]; }

    void skipSpace() {
        while (!atEnd() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r')) ++p_;
    }

    bool fail(const char* what) {
        // The first fault is kept, with p_ as it stands, so callers move p_ to the offending byte
        // before failing. For the text {x the message names byte 1.
        if (fault_.empty()) fault_ = "JSON error at byte " + std::to_string(p_) + ": " + what;
        return false;
    }

    bool hex4(unsigned& value) {
        // p_ is not past the end here, since a 'u' was just read, so the subtraction cannot wrap.
        if (s_.size() - p_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[p_ + i];
            unsigned d;
            if (isDigit(c)) {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            value = value * 16 + d;
        }
        // p_ moves only when all four digits were good. For 00e9 the value grows 0, 0, 14, 233.
        p_ += 4;
        return true;
    }

    // At '"'. `valid` becomes false for bytes that are not UTF-8 and for
    // unpaired surrogate escapes: the text is read, but unusable.
    bool readString(std::string& out, bool& valid) {
        ++p_;
        // Set before anything can fail, so callers may look at it even when false comes back.
        valid = true;
        bool rawBytes = false;
        for (;;) {
            if (atEnd()) return fail("a text is not closed");
            const unsigned char c = static_cast<unsigned char>(s_[p_]);
            if (c == '"') {
                ++p_;
                break;
            }
            if (c < 0x20) return fail("a control character inside a text");
            if (c != '\\') {
                const size_t start = p_;
                // Copies a whole run at once. The byte at p_ has already passed the same three
                // tests, so each run takes at least one byte and the outer loop moves on.
                while (!atEnd() && s_[p_] != '"' && s_[p_] != '\\' &&
                       static_cast<unsigned char>(s_[p_]) >= 0x20) {
                    rawBytes = rawBytes || static_cast<unsigned char>(s_[p_]) >= 0x80;
                    ++p_;
                }
                out.append(s_, start, p_ - start);
                continue;
            }
            ++p_;
            // If the text ends after the backslash, peek gives '\0' and p_ goes one past the end;
            // the default case steps back before failing.
            const char e = peek();
            ++p_;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(e);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return fail("a bad \\u escape");
                    if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        // A low half with no high half before it adds nothing to out. Reading
                        // continues, because the end of the text must still be found.
                        valid = false;
                        break;
                    }
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        // Only a following low surrogate completes it; any
                        // other escape is then read on its own.
                        const size_t next = p_;
                        unsigned low = 0;
                        // Near the end compare sees fewer than two characters and does not match;
                        // low then stays 0 and counts as unpaired.
                        if (s_.compare(p_, 2, "\\u") == 0) {
                            p_ += 2;
                            if (!hex4(low)) return fail("a bad \\u escape");
                        }
                        if (low < 0xDC00 || low > 0xDFFF) {
                            p_ = next;
                            valid = false;
                            break;
                        }
                        // For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    // Back onto the character after the backslash, so the fault's offset points at
                    // it.
                    --p_;
                    return fail("a bad escape inside a text");
            }
        }
        // Escapes append ASCII or whole code points, so only bytes of 0x80 and above copied from
        // the file call for the check.
        if (valid && rawBytes) valid = isValidUtf8(out);
        return true;
    }

    // At '-' or a digit: the number exactly as written.
    bool readNumber(std::string& raw) {
        const size_t start = p_;
        if (peek() == '-') ++p_;
        // A leading zero stands alone. In 012 the number is 0, and the caller then fails on the 1,
        // where a comma or a closing bracket belongs.
        if (peek() == '0') {
            ++p_;
        } else if (isDigit(peek())) {
            while (isDigit(peek())) ++p_;
        } else {
            return fail("a bad number");
        }
        if (peek() == '.') {
            ++p_;
            if (!isDigit(peek())) return fail("a bad number");
            while (isDigit(peek())) ++p_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++p_;
            if (peek() == '+' || peek() == '-') ++p_;
            if (!isDigit(peek())) return fail("a bad number");
            while (isDigit(peek())) ++p_;
        }
        // Range is not judged here; a number of any length is valid JSON.
        raw.assign(s_, start, p_ - start);
        return true;
    }

    bool readWord() {
        for (const char* word : {"true", "false", "null"}) {
            const std::string w(word);
            // Compares only the word's own length, so nullx matches null and the x is left for the
            // caller to refuse.
            if (s_.compare(p_, w.size(), w) == 0) {
                p_ += w.size();
                return true;
            }
        }
        return fail(atEnd() ? "the text ends where a value belongs" : "an unexpected character");
    }

    bool readKeyAndColon() {
        skipSpace();
        if (peek() != '"') return fail("a key belongs here");
        // Keys inside a skipped value are checked for syntax only; whether they are valid UTF-8
        // does not matter, as the value is dropped anyway.
        std::string ignored;
        bool valid;
        if (!readString(ignored, valid)) return false;
        skipSpace();
        if (peek() != ':') return fail("':' belongs here");
        ++p_;
        return true;
    }

    // Any JSON value, nesting tracked on a heap stack instead of recursion.
    bool skipValue() {
        // One character for each object or array still open, innermost last.
        std::vector<char> open;
        for (;;) {
            skipSpace();
            const char c = peek();
            if (c == '{' || c == '[') {
                ++p_;
                skipSpace();
                // An empty object or array is already a finished value and goes on to the closing
                // loop. Otherwise it is pushed, and the outer loop reads its first value, after
                // the first key if it is an object.
                if (peek() == (c == '{' ? '}' : ']')) {
                    ++p_;
                } else {
                    open.push_back(c);
                    if (c == '{' && !readKeyAndColon()) return false;
                    continue;
                }
            } else if (c == '"') {
                std::string ignored;
                bool valid;
                if (!readString(ignored, valid)) return false;
            } else if (c == '-' || isDigit(c)) {
                std::string ignored;
                if (!readNumber(ignored)) return false;
            } else if (!readWord()) {
                return false;
            }
            // A value ended: close what it ended, or go on to the next one.
            for (;;) {
                // With nothing open, the value that just ended is the one the caller asked for. In
                // [1,{"a":[]}] the comma after 1 leads back to the outer loop, {"a": opens a
                // level, [] ends at once, and then } and ] empty the stack.
                if (open.empty()) return true;
                skipSpace();
                const bool inObject = open.back() == '{';
                if (peek() == (inObject ? '}' : ']')) {
                    ++p_;
                    open.pop_back();
                    continue;
                }
                if (peek() != ',')
                    return fail(inObject ? "',' or '}' belongs here" : "',' or ']' belongs here");
                ++p_;
                // The next turn of the outer loop expects a value, so an object's key and colon
                // are used up first. After a trailing comma, as in [1,], the bracket reaches
                // readWord and fails.
                if (inObject && !readKeyAndColon()) return false;
                break;
            }
        }
    }

    void readMemberValue(SettingsMember& m, bool& ok) {
        const char c = peek();
        if (c == '"') {
            bool valid;
            ok = readString(m.text, valid);
            // After a syntax error valid may still be true; the kind set here is then harmless, as
            // readTop discards the member when ok is false.
            if (valid) {
                m.kind = SettingsMember::Kind::TEXT;
            } else {
                m.text.clear();
                m.why = "a text that is not valid UTF-8";
            }
        } else if (c == '-' || isDigit(c)) {
            std::string raw;
            ok = readNumber(raw);
            if (!ok) return;
            // Judged by how it is written, not by its value: 1.0 and 1e3 are dropped as well.
            if (raw.find_first_of(".eE") != std::string::npos) {
                m.why = shortened(raw) + " is not a whole number";
            } else if (!wholeNumber(raw, m.integer)) {
                m.why = shortened(raw) + " is out of range";
            } else {
                m.kind = SettingsMember::Kind::INTEGER;
            }
        } else {
            // The reason is picked from the first character alone, before the value is checked. If
            // that is no JSON value at all, skipValue fails and the reason is discarded with the
            // member. The kind keeps its default, DROPPED.
            m.why = c == '{' ? "an object" : c == '[' ? "an array" : c == 'n' ? "null" : "true or false";
            m.why += " is neither a whole number nor a text";
            ok = skipValue();
        }
    }

    bool readTop(std::vector<SettingsMember>& members) {
        skipSpace();
        if (atEnd()) return fail("the file is empty");
        if (peek() != '{') {
            // The value is read to its end first, so a syntax error is reported with its position
            // in preference to the plain message below.
            if (!skipValue()) return false;
            skipSpace();
            if (!atEnd()) return fail("text after the end");
            fault_ = "the top level is not an object";
            return false;
        }
        ++p_;
        skipSpace();
        if (peek() == '}') {
            ++p_;
        } else {
            for (;;) {
                skipSpace();
                // Also reached after a comma, so a trailing one, as in {"a":1,}, makes the whole
                // text unusable.
                if (peek() != '"') return fail("a key belongs here");
                SettingsMember m;
                bool keyValid;
                if (!readString(m.key, keyValid)) return false;
                skipSpace();
                if (peek() != ':') return fail("':' belongs here");
                ++p_;
                skipSpace();
                bool ok = true;
                readMemberValue(m, ok);
                if (!ok) return false;
                // Comes after the value has been read, so that it overrides the kind and reason
                // set there and p_ already stands behind the value.
                if (!keyValid) {
                    m.kind = SettingsMember::Kind::DROPPED;
                    m.why = "the key is not valid UTF-8";
                }
                // Repeated keys are all passed on in order; choosing between them is left to the
                // store.
                members.push_back(std::move(m));
                skipSpace();
                if (peek() == ',') {
                    ++p_;
                    continue;
                }
                if (peek() == '}') {
                    ++p_;
                    break;
                }
                return fail("',' or '}' belongs here");
            }
        }
        skipSpace();
        if (!atEnd()) return fail("text after the end of the object");
        return true;
    }

    // A reference, so the text must outlive the Reader.
    const std::string& s_;
    size_t p_ = 0;
    std::string fault_;
};

}  // namespace

// The result holds its own copies of keys and values, so it does not depend on text afterwards.
SettingsParse parseSettingsJson(const std::string& text) { return Reader(text).read(); }

}  // namespace engine::detail
