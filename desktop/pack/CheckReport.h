// The report of `hub check` and the wording its lines share: values of the
// content file shown short and on one line, texts from the pack quoted so
// that the report stays valid UTF-8, and where the pack was meant to be.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include <rapidjson/document.h>

namespace desktop {
namespace check {

// Problems and warnings, one line each, and the closing count.
class Report {
public:
    explicit Report(std::ostream& out) : out_(out) {}
    void problem(const std::string& line) {
        out_ << line << '\n';
        ++problems_;
    }
    void warning(const std::string& line) {
        out_ << "WARNING: " << line << '\n';
        ++warnings_;
    }
    int problems() const { return problems_; }
    void summary() {
        out_ << problems_ << (problems_ == 1 ? " problem, " : " problems, ") << warnings_
             << (warnings_ == 1 ? " warning" : " warnings") << '\n';
    }

private:
    std::ostream& out_;
    int problems_ = 0;
    int warnings_ = 0;
};

// The value as compact JSON, cut after a few dozen characters.
std::string jsonText(const rapidjson::Value& v);
// "a text", "an array", "a whole number", ...
std::string kindName(const rapidjson::Value& v);
// A text from the pack in quotes; control characters escaped so that every
// fault stays on one line, and bytes that are no UTF-8 character written as
// \xNN so that the report itself is valid text.
std::string inQuotes(const std::string& s);
// Where the first byte that is no UTF-8 character is, or npos.
size_t firstNonUtf8Byte(const std::string& s);
// A string member's text.
std::string text(const rapidjson::Value& v);
// Said after "missing" when the asset root does not hold kiv/: which folder
// was meant ("" when it does).
std::string packFolderHint();

}  // namespace check
}  // namespace desktop
