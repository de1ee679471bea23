// Value: the variant that property lists are read into, with the lenient
// conversions callers expect of it (a plist string "1" reads as 1, and so on).
#include "engine/Value.h"

#include <strings.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

// Returned by reference when a Value is not of the asked container type, so they must outlive
// every caller's use.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

// Shortest "%g" text that reads back as the same double; whole numbers come
// out without a decimal point ("100", not "100.0").
std::string formatDouble(double d) {
    // NaN never equals itself, so the read-back test below could not succeed for it.
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buf[40];
    // 17 significant digits are enough for any double, so the last pass always fits. 0.1 stops at
    // 6 digits, 1.0/3 at 16. 1000000.0 comes out as "1e+06", which parseInt64 reads back as
    // 1000000.
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int clampToInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Truncates toward zero, so -2.7 gives -2. Casting NaN or an out-of-range double is undefined,
// hence the tests first.
long long doubleToInt64(double d) {
    if (std::isnan(d)) return 0;
    // The literal rounds to 2^63 as a double, one past the largest long long, so >= is needed to
    // keep 2^63 itself from the cast.
    if (d >= 9223372036854775807.0) return std::numeric_limits<long long>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

// Reads the leading number of a string the way atoi/atof would ("12abc" is
// 12, "abc" is 0), keeping full 64-bit precision for integer text.
long long parseInt64(const std::string& s) {
    const char* begin = s.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(begin, &end, 10);
    if (end == begin) return 0;
    // strtoll stops at the point or exponent, so the text is read again as a double: "1e3" gives
    // 1000 rather than 1, and "12.9" gives 12. Plain digits skip this, because a double would
    // round 9007199254740993.
    if (*end == '.' || *end == 'e' || *end == 'E') return doubleToInt64(std::strtod(begin, nullptr));
    return v;  // strtoll already saturates on overflow
}

double parseDouble(const std::string& s) {
    const char* begin = s.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    return end == begin ? 0.0 : v;
}

}  // namespace

Value::Value(bool b) : type_(Type::BOOLEAN), b_(b) {}
Value::Value(int i) : type_(Type::INTEGER), i_(i) {}
Value::Value(long long i) : type_(Type::INTEGER), i_(i) {}
Value::Value(double d) : type_(Type::DOUBLE), d_(d) {}
// Without this overload a string literal would convert to bool before std::string. A null pointer
// becomes an empty string.
Value::Value(const char* s) : type_(Type::STRING), s_(s ? s : "") {}
Value::Value(std::string s) : type_(Type::STRING), s_(std::move(s)) {}
Value::Value(ValueVector v) : type_(Type::VECTOR), v_(std::move(v)) {}
Value::Value(ValueMap m) : type_(Type::MAP), m_(std::move(m)) {}

// Containers and NONE give an empty string; their contents are not written out.
std::string Value::asString() const {
    switch (type_) {
        case Type::BOOLEAN:
            return b_ ? "true" : "false";
        case Type::INTEGER:
            return std::to_string(i_);
        case Type::DOUBLE:
            return formatDouble(d_);
        case Type::STRING:
            return s_;
        default:
            return std::string();
    }
}

// Goes through asInt64 so both share the same conversions, then clamps: the string "3000000000"
// gives 2147483647.
int Value::asInt() const { return clampToInt(asInt64()); }

long long Value::asInt64() const {
    switch (type_) {
        case Type::BOOLEAN:
            return b_ ? 1 : 0;
        case Type::INTEGER:
            return i_;
        case Type::DOUBLE:
            return doubleToInt64(d_);
        case Type::STRING:
            return parseInt64(s_);
        default:
            return 0;
    }
}

double Value::asDouble() const {
    switch (type_) {
        case Type::BOOLEAN:
            return b_ ? 1.0 : 0.0;
        case Type::INTEGER:
            // Integers beyond 2^53 may be rounded here.
            return static_cast<double>(i_);
        case Type::DOUBLE:
            return d_;
        case Type::STRING:
            return parseDouble(s_);
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (type_) {
        case Type::BOOLEAN:
            return b_;
        case Type::INTEGER:
            return i_ != 0;
        case Type::DOUBLE:
            return d_ != 0.0;
        case Type::STRING:
            // Words first, so "true"/"yes" are not read as the number 0.
            if (strcasecmp(s_.c_str(), "true") == 0 || strcasecmp(s_.c_str(), "yes") == 0) return true;
            if (strcasecmp(s_.c_str(), "false") == 0 || strcasecmp(s_.c_str(), "no") == 0) return false;
            // Other text counts by its leading number: "0.5" is true, while "0" and "on" are
            // false.
            return parseDouble(s_) != 0.0;
        default:
            return false;
    }
}

// Callers can loop over the result without checking the type. The reference points into this Value
// when it is a vector, so it must not be kept longer than the Value.
const ValueVector& Value::asValueVector() const { return type_ == Type::VECTOR ? v_ : kEmptyVector; }

const ValueMap& Value::asValueMap() const { return type_ == Type::MAP ? m_ : kEmptyMap; }

// Strict, unlike the conversions: integer 1, double 1.0 and string "1" all differ. Containers
// compare element by element through this same operator, and a NaN double is unequal even to
// itself.
bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::NONE:
            return true;
        case Type::BOOLEAN:
            return b_ == o.b_;
        case Type::INTEGER:
            return i_ == o.i_;
        case Type::DOUBLE:
            return d_ == o.d_;
        case Type::STRING:
            return s_ == o.s_;
        case Type::VECTOR:
            return v_ == o.v_;
        case Type::MAP:
            return m_ == o.m_;
    }
    return false;
}

}  // namespace engine
