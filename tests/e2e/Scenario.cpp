/*
 * Gathers command-line options, runs hub once per launch in a temporary folder, and turns the
 * files it leaves into values a test can compare. The option setters append to options_ and return
 * the scenario, so they chain and apply to every later launch. launch loads a script and passes it
 * to launchText, which numbers the output files, runs the process and fills a Launch. The settings
 * and debug log readers reopen their file at each call, so they show its state at that moment, not
 * after a particular launch.
 */
#include "e2e/Scenario.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <sstream>

#include "support/HubProcess.h"

namespace {

// A final newline gives no extra empty line, and a carriage return stays at the end of its line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    // A blank string has no first character to keep, and substr would throw on npos.
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Screen metrics are asked at every build; they would bury the events.
bool isMetricGetter(const std::string& method) {
    return method == "getAndroidVesion" || method == "getstatusBarHeightInHome" ||
           method == "getBottomStatusHeight";
}

std::string argText(const rapidjson::Value& v) {
    if (v.IsString()) return v.GetString();
    if (v.IsNull()) return "null";
    // Whole numbers are taken before the general case because %g keeps six significant digits:
    // 1234567 would come out as 1.23457e+06.
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsNumber()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v.GetDouble());
        return buf;
    }
    return "?";
}

// "Class.method(a, b)" per line of the call log.
void readCalls(const std::string& path, std::vector<std::string>& calls, std::vector<std::string>& all) {
    for (const std::string& line : splitLines(readFile(path))) {
        if (trim(line).empty()) continue;
        rapidjson::Document d;
        d.Parse(line.c_str());
        // A malformed line fails the test, but reading goes on so that the remaining calls are
        // still reported.
        if (d.HasParseError() || !d.IsObject() || !d.HasMember("class") || !d.HasMember("method")) {
            ADD_FAILURE() << "call log line is not a call: " << line;
            continue;
        }
        std::string text = std::string(d["class"].GetString()) + "." + d["method"].GetString() + "(";
        if (d.HasMember("args") && d["args"].IsArray()) {
            bool first = true;
            for (const auto& a : d["args"].GetArray()) {
                text += (first ? "" : ", ") + argText(a);
                first = false;
            }
        }
        text += ")";
        all.push_back(text);
        // Both lists keep the order of the log; calls is the same sequence with the getters
        // dropped.
        if (!isMetricGetter(d["method"].GetString())) calls.push_back(text);
    }
}

}  // namespace

int Launch::consoleCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : splitLines(console)) n += (l == line);
    return n;
}

std::vector<std::string> Launch::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
        // A call shorter than the prefix compares unequal here, so it needs no length check.
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    }
    return out;
}

// The writable folder has to exist before the first launch, since a test may put a settings file
// there beforehand.
Scenario::Scenario() { dir_.makeDir("w"); }

Scenario& Scenario::window(int width, int height) {
    options_.push_back("--window");
    options_.push_back(std::to_string(width) + "x" + std::to_string(height));
    return *this;
}

Scenario& Scenario::javaProp(const std::string& name, const std::string& value) {
    options_.push_back("--java-prop");
    options_.push_back(name + "=" + value);
    return *this;
}

Scenario& Scenario::assets(const std::string& folder) {
    options_.push_back("--assets");
    options_.push_back(folder);
    return *this;
}

Scenario& Scenario::rendered() {
    rendered_ = true;
    return *this;
}

std::vector<std::string> Scenario::hubArgs(bool noRender) const {
    // Works on a copy, so the render switch and the per-launch options added later do not pile up
    // in options_.
    std::vector<std::string> args = options_;
    args.push_back(noRender ? "--no-render" : "--headless");
    return args;
}

Launch Scenario::launch(const std::string& name) {
    const std::string path = std::string(STORYHUB_E2E_SCRIPTS) + "/" + name + ".txt";
    const std::string text = readFile(path);
    // An empty script counts as a missing one. The Launch returned keeps status -1, so a test that
    // asserts status 0 stops there.
    if (text.empty()) {
        ADD_FAILURE() << "no script " << path;
        return Launch();
    }
    return launchText(name, text);
}

Launch Scenario::launchText(const std::string& name, const std::string& text) {
    Launch result;
    // Counted before use, so the first launch is number 1: "back_key" is played as back_key-1.txt,
    // the name tests expect in hub's error messages. The number also keeps a later launch from
    // overwriting earlier logs.
    ++launches_;
    const std::string tag = std::to_string(launches_);
    // hub aims `tap @...` itself, on the live scene: the script goes as written.
    result.script = text;
    const std::string script = name + "-" + tag + ".txt";
    dir_.writeText(script, result.script);
    const std::string console = "console-" + tag + ".log", calls = "calls-" + tag + ".jsonl";
    std::vector<std::string> args = hubArgs(!rendered_);
    args.insert(args.end(),
                {"--writable", writable(), "--script", script, "--log", console, "--java-log", calls});
    HubProcess run = HubProcess::run(dir_.path(), args);
    result.status = run.status;
    result.err = run.err;
    // Under the sanitizer build a report is a failure even when hub carries on.
    for (const char* report : {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer"}) {
        if (run.err.find(report) != std::string::npos) {
            ADD_FAILURE() << name << ": sanitizer report from hub:\n" << run.err;
            // One failure is enough, as it already prints the whole of stderr.
            break;
        }
    }
    result.console = readFile(dir_.file(console));
    readCalls(dir_.file(calls), result.calls, result.allCalls);
    return result;
}

std::string Scenario::debugLog() const { return readFile(writable() + "kiv/DebugInfoFire"); }

std::string Scenario::settingsText() const { return readFile(writable() + "settings.json"); }

namespace {
// The caller supplies doc because the value is read from it afterwards. Text that does not parse,
// empty text included, counts as lacking the key; the object test must precede HasMember, which
// requires an object.
bool member(const std::string& text, const std::string& key, rapidjson::Document& doc) {
    doc.Parse(text.c_str());
    return !doc.HasParseError() && doc.IsObject() && doc.HasMember(key.c_str());
}
}  // namespace

int Scenario::settingInt(const std::string& key, int fallback) const {
    rapidjson::Document doc;
    // member must run first, as it fills doc. A value such as 104.7 or "50" is not an int and
    // gives the fallback.
    if (!member(settingsText(), key, doc) || !doc[key.c_str()].IsInt()) return fallback;
    return doc[key.c_str()].GetInt();
}

std::string Scenario::settingString(const std::string& key, const std::string& fallback) const {
    rapidjson::Document doc;
    if (!member(settingsText(), key, doc) || !doc[key.c_str()].IsString()) return fallback;
    return doc[key.c_str()].GetString();
}

bool Scenario::hasSetting(const std::string& key) const {
    rapidjson::Document doc;
    return member(settingsText(), key, doc);
}
