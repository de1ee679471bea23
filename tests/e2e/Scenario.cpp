#include "e2e/Scenario.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "support/HubProcess.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Screen metrics are asked at every build; they would bury the events.
bool isMetricGetter(const std::string& method) {
    return method == "getAndroidVesion" || method == "getstatusBarHeightInHome" ||
           method == "getBottomStatusHeight";
}

std::string argText(const rapidjson::Value& v) {
    if (v.IsString()) return v.GetString();
    if (v.IsNull()) return "null";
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
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    }
    return out;
}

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
    std::vector<std::string> args = options_;
    args.push_back(noRender ? "--no-render" : "--headless");
    return args;
}

Launch Scenario::launch(const std::string& name) {
    const std::string path = std::string(STORYHUB_E2E_SCRIPTS) + "/" + name + ".txt";
    const std::string text = readFile(path);
    if (text.empty()) {
        ADD_FAILURE() << "no script " << path;
        return Launch();
    }
    return launchText(name, text);
}

bool Scenario::aim(const std::vector<std::string>& lines, const std::string& name, bool byText, float& x,
                   float& y, std::string& why) {
    // Each aiming run starts from the writable folder as this launch found it.
    const std::string scratch = dir_.file("aim");
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    fs::copy(writable(), scratch + "/w", fs::copy_options::recursive, ec);
    if (ec) {
        why = "cannot copy the writable folder: " + ec.message();
        return false;
    }
    std::vector<std::string> prefix;
    for (const std::string& l : lines) {
        const std::string t = trim(l);
        // Screenshots need GL and change nothing; the aiming runs skip them.
        if (t.rfind("screenshot", 0) == 0) continue;
        prefix.push_back(l);
    }
    prefix.push_back("dump aim.json");
    std::FILE* f = std::fopen((scratch + "/aim.txt").c_str(), "wb");
    if (!f) {
        why = "cannot write the aiming script";
        return false;
    }
    const std::string body = joinLines(prefix);
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
    std::vector<std::string> args = hubArgs(true);
    args.insert(args.end(), {"--writable", scratch + "/w", "--script", "aim.txt"});
    HubProcess run = HubProcess::run(scratch, args);
    if (run.status != 0) {
        why = "the aiming run ended with status " + std::to_string(run.status) + ": " + run.err;
        return false;
    }
    lastAim_ = SceneTree::read(scratch + "/aim.json");
    if (!lastAim_.ok) {
        why = lastAim_.error + " (did the app end before this line?)";
        return false;
    }
    const SceneNode* node = lastAim_.tapTarget(name, byText);
    if (!node) {
        why = std::string("no shown node with the ") + (byText ? "text" : "picture") + " '" + name +
              "' on screen at " + std::to_string(lastAim_.time) + " s";
        return false;
    }
    x = node->centreX();
    y = node->centreY();
    return true;
}

Launch Scenario::launchText(const std::string& name, const std::string& text) {
    Launch result;
    ++launches_;
    lastAim_ = SceneTree();
    const std::string tag = std::to_string(launches_);
    std::vector<std::string> played;
    std::map<std::string, std::pair<float, float>> aimed;
    int lineNo = 0;
    for (const std::string& line : splitLines(text)) {
        ++lineNo;
        const std::string t = trim(line);
        const bool aimAt = t.rfind("tap @", 0) == 0, again = t.rfind("tap =", 0) == 0;
        if (!aimAt && !again) {
            played.push_back(line);
            continue;
        }
        std::string target = trim(t.substr(5));
        const size_t hash = target.find(" #");
        if (hash != std::string::npos) target = trim(target.substr(0, hash));
        const bool byText = target.size() >= 2 && target.front() == '"' && target.back() == '"';
        if (byText) target = target.substr(1, target.size() - 2);
        float x = 0, y = 0;
        if (again) {
            auto it = aimed.find(target);
            const SceneNode* seen = lastAim_.ok ? lastAim_.tapTarget(target, byText) : nullptr;
            if (it != aimed.end()) {
                x = it->second.first;
                y = it->second.second;
            } else if (seen) {
                x = seen->centreX();
                y = seen->centreY();
            } else {
                ADD_FAILURE() << name << ".txt:" << lineNo << ": '" << target << "' was not aimed at before";
                result.script = joinLines(played);
                return result;
            }
        } else {
            std::string why;
            if (!aim(played, target, byText, x, y, why)) {
                ADD_FAILURE() << name << ".txt:" << lineNo << ": cannot aim at " << target << ": " << why
                              << "\nscript so far:\n"
                              << joinLines(played);
                result.script = joinLines(played);
                return result;
            }
            aimed[target] = {x, y};
        }
        char tap[96];
        std::snprintf(tap, sizeof tap, "tap %.1f %.1f  # %s", x, y, target.c_str());
        played.push_back(tap);
    }
    result.script = joinLines(played);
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
bool member(const std::string& text, const std::string& key, rapidjson::Document& doc) {
    doc.Parse(text.c_str());
    return !doc.HasParseError() && doc.IsObject() && doc.HasMember(key.c_str());
}
}  // namespace

int Scenario::settingInt(const std::string& key, int fallback) const {
    rapidjson::Document doc;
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
