// Value: the variant that property lists are read into.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    explicit Value(bool b);
    explicit Value(int i);
    explicit Value(long long i);
    explicit Value(double d);
    explicit Value(const char* s);
    explicit Value(std::string s);
    explicit Value(ValueVector v);
    explicit Value(ValueMap m);

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    // Conversions in the manner of the common engines: numbers print in
    // decimal ("%g"-like for doubles, whole doubles without ".0"), booleans as
    // "true"/"false"; strings parse as numbers where they can (else 0);
    // containers convert to "" / 0 / false.
    std::string asString() const;
    int asInt() const;
    long long asInt64() const;
    double asDouble() const;
    bool asBool() const;
    // Empty when not of that type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    Type type_ = Type::NONE;
    bool b_ = false;
    long long i_ = 0;
    double d_ = 0;
    std::string s_;
    ValueVector v_;
    ValueMap m_;
};

}  // namespace engine
