// The desktop Java side's call log, read back: one JSON object a line with
// "class", "method", "descriptor" and "args".
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {

struct JavaCall {
    std::string cls;
    std::string method;
    std::string descriptor;
    std::vector<std::string> args;  // numbers as text, Java null as "(null)"
};

inline std::ostream& operator<<(std::ostream& os, const JavaCall& c) {
    os << c.cls << "." << c.method << c.descriptor << "(";
    for (size_t i = 0; i < c.args.size(); ++i) os << (i ? ", " : "") << '"' << c.args[i] << '"';
    return os << ")";
}

// Every call of the log text, in order; a line that is not a JSON object is a
// test failure and is skipped.
inline std::vector<JavaCall> parseJavaCallLog(const std::string& text) {
    std::vector<JavaCall> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        rapidjson::Document doc;
        doc.Parse(line.c_str(), line.size());
        if (doc.HasParseError() || !doc.IsObject()) {
            ADD_FAILURE() << "call log line is not a JSON object: " << line;
            continue;
        }
        JavaCall call;
        call.cls = doc["class"].GetString();
        call.method = doc["method"].GetString();
        call.descriptor = doc["descriptor"].GetString();
        for (const auto& arg : doc["args"].GetArray()) {
            if (arg.IsString())
                call.args.emplace_back(arg.GetString(), arg.GetStringLength());
            else if (arg.IsNull())
                call.args.emplace_back("(null)");
            else if (arg.IsInt64())
                call.args.push_back(std::to_string(arg.GetInt64()));
        }
        out.push_back(call);
    }
    return out;
}

}  // namespace apptest
