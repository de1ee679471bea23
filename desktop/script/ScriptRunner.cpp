// ScriptRunner: parse the whole scenario first, then play it frame by frame.
#include "script/ScriptRunner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/Director.h"
#include "engine/Log.h"
#include "scene/SceneDump.h"
#include "session/FrameDriver.h"

namespace desktop {

namespace {

struct KeyName {
    const char* name;
    engine::KeyCode code;
};

// Read in both directions: keyForName serves the parser and nameForKey the recorder, so a recorded
// key name is one the parser knows.
const KeyName kKeys[] = {
    {"back", engine::KeyCode::BACK},
    {"menu", engine::KeyCode::MENU},
    {"enter", engine::KeyCode::ENTER},
    {"space", engine::KeyCode::SPACE},
    {"home", engine::KeyCode::HOME},
    {"left", engine::KeyCode::LEFT},
    {"right", engine::KeyCode::RIGHT},
    {"up", engine::KeyCode::UP},
    {"down", engine::KeyCode::DOWN},
    {"volume_up", engine::KeyCode::VOLUME_UP},
    {"volume_down", engine::KeyCode::VOLUME_DOWN},
    {"a", engine::KeyCode::A},
};

bool parseNumber(const std::string& token, double& out) {
    // strtod does not clear errno, so an old error would otherwise look like a range error.
    errno = 0;
    char* end = nullptr;
    out = std::strtod(token.c_str(), &end);
    // The whole token must be a finite number: `1.5x` stops at the x, an empty token reads
    // nothing, and `inf` and `nan` are turned down.
    return errno == 0 && end && *end == '\0' && end != token.c_str() && std::isfinite(out);
}

std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

engine::KeyCode ScriptRunner::keyForName(const std::string& name) {
    for (const KeyName& k : kKeys)
        if (name == k.name) return k.code;
    return engine::KeyCode::NONE;
}

const char* ScriptRunner::nameForKey(engine::KeyCode code) {
    for (const KeyName& k : kKeys)
        if (code == k.code) return k.name;
    return nullptr;
}

// Returns false in every case, so that a caller can report and leave in one statement.
bool ScriptRunner::fail(int line, const std::string& reason) {
    error_ = name_ + ":" + std::to_string(line) + ": " + reason;
    engine::log("SCRIPT: %s", error_.c_str());
    return false;
}

namespace {

// The whole file; false with the reason. A folder, or a read that fails
// half-way, is an error, not an empty script.
bool readWhole(const std::string& path, std::string& text, std::string& why) {
    // Opening a folder for reading succeeds on POSIX systems; it is the read below that fails and
    // sets `why`.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::strerror(errno);
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    // Both the end of the file and a failed read leave the loop, and only the failure fills `why`,
    // so it must be empty on entry.
    return why.empty();
}

}  // namespace

bool ScriptRunner::load(const std::string& path) {
    std::string text, why;
    if (!readWhole(path, text, why)) {
        name_ = path;
        error_ = path + ": cannot read: " + why;
        engine::log("SCRIPT: %s", error_.c_str());
        loaded_ = false;
        return false;
    }
    return loadText(text, path);
}

bool ScriptRunner::loadText(const std::string& text, const std::string& name) {
    name_ = name;
    commands_.clear();
    error_.clear();
    loaded_ = false;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Lines count from 1, blank and comment lines included, so that the number in an error
        // matches the file.
        if (!parseLine(line, ++number)) return false;
    }
    // Set only after the last line has parsed: a script with one bad line plays nothing, and run()
    // then keeps the error found here.
    loaded_ = true;
    return true;
}

namespace {

// Splits a line into words up to a '#'; @"..." is one word, spaces and '#'
// included. False with the reason when a quote is not closed.
bool splitWords(const std::string& line, std::vector<std::string>& out, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (line.compare(i, 2, "@\"") == 0) {
            const size_t close = line.find('"', i + 2);
            if (close == std::string::npos) {
                why = "no closing quote in " + line.substr(i);
                return false;
            }
            // The word keeps its @ and both quotes: `tap @"Rate Us" # x` gives `tap` and `@"Rate
            // Us"`.
            out.push_back(line.substr(i, close + 1 - i));
            i = close + 1;
            continue;
        }
        // A '#' ends a word as well, so `20#x` is the word `20`.
        const size_t stop = line.find_first_of(" \t\r\n#", i);
        const size_t n = stop == std::string::npos ? std::string::npos : stop - i;
        out.push_back(line.substr(i, n));
        i = stop == std::string::npos ? line.size() : stop;
    }
    return true;
}

}  // namespace

bool ScriptRunner::parseLine(const std::string& raw, int line) {
    // Cut at the first '#' for file names only. The words come from `raw`, where a '#' inside
    // quotes is part of the text.
    std::string text = raw.substr(0, raw.find('#'));
    std::vector<std::string> tokens;
    std::string why;
    if (!splitWords(raw, tokens, why)) return fail(line, why);
    if (tokens.empty()) return true;

    // P: a point (X Y, @PICTURE or @"TEXT"); N: a number.
    struct Syntax {
        const char* name;
        Op op;
        const char* slots;
        const char* args;
    };
    // `slots` drives the parsing, one letter for each argument in order; `args` is only shown in
    // usage messages.
    static const Syntax kSyntax[] = {
        {"wait", Op::WAIT, "N", "S"},
        {"tap", Op::TAP, "P", "X Y"},
        {"press", Op::PRESS, "P", "X Y"},
        {"move", Op::MOVE, "P", "X Y"},
        {"release", Op::RELEASE, "P", "X Y"},
        {"drag", Op::DRAG, "PPN", "X1 Y1 X2 Y2 S"},
        {"background", Op::BACKGROUND, "", ""},
        {"foreground", Op::FOREGROUND, "", ""},
        {"quit", Op::QUIT, "", ""},
    };
    const std::string& word = tokens[0];
    Command c{Op::QUIT, line, {}, {}, {}, engine::KeyCode::NONE};

    if (word == "screenshot" || word == "dump") {
        c.op = word == "dump" ? Op::DUMP : Op::SCREENSHOT;
        // The file name is the rest of the line and not one word, so it may contain spaces: `dump
        // my scene.json` writes to `my scene.json`.
        c.file = trim(text.substr(text.find(word) + word.size()));
        if (c.file.empty()) return fail(line, word + " needs a file name");
        commands_.push_back(c);
        return true;
    }
    if (word == "key") {
        if (tokens.size() != 2) return fail(line, "key needs one key name (back, menu, ...)");
        c.op = Op::KEY;
        c.key = keyForName(tokens[1]);
        if (c.key == engine::KeyCode::NONE) return fail(line, "unknown key '" + tokens[1] + "'");
        commands_.push_back(c);
        return true;
    }
    for (const Syntax& s : kSyntax) {
        if (word != s.name) continue;
        const std::string usage = *s.slots ? word + " " + s.args : word;
        c.op = s.op;
        size_t next = 1;
        // Reads the word at `next` and moves on only when it is a number; on failure it has
        // already reported the error, so the callers just return false.
        auto number = [&](double& v) {
            if (next >= tokens.size()) return fail(line, "usage: " + usage);
            if (!parseNumber(tokens[next], v)) return fail(line, "'" + tokens[next] + "' is not a number");
            ++next;
            return true;
        };
        for (const char* slot = s.slots; *slot; ++slot) {
            if (*slot == 'N') {
                double v = 0;
                if (!number(v)) return false;
                c.numbers.push_back(v);
                continue;
            }
            Point p;
            // An aim takes one word where X Y takes two, so `drag @a.png 10 20 0.5` fills both
            // points and the number.
            if (next < tokens.size() && tokens[next][0] == '@') {
                const std::string& t = tokens[next++];
                p.aimed = true;
                p.aim.byText = t.size() >= 2 && t[1] == '"';
                // For `@"Rate Us"`, 10 characters, substr(2, 7) drops the @ and the two quotes.
                // splitWords has made sure of the closing quote, so the length is at least 3.
                p.aim.name = p.aim.byText ? t.substr(2, t.size() - 3) : t.substr(1);
                if (p.aim.name.empty())
                    return fail(line, "'" + t + "' aims at nothing (write @PICTURE or @\"TEXT\")");
            } else {
                double x = 0, y = 0;
                if (!number(x) || !number(y)) return false;
                p.at = engine::Vec2(float(x), float(y));
            }
            c.points.push_back(p);
        }
        if (next < tokens.size()) return fail(line, "usage: " + usage + " (extra '" + tokens[next] + "')");
        if (s.op == Op::WAIT || s.op == Op::DRAG) {
            const double seconds = c.numbers.back();
            if (seconds < 0 || seconds > kMaxSeconds)
                return fail(line,
                            word + ": seconds must be between 0 and " + std::to_string(int(kMaxSeconds)));
        }
        commands_.push_back(c);
        return true;
    }
    return fail(line, "unknown command '" + word + "'");
}

bool ScriptRunner::checkRendering(bool rendering) {
    if (rendering) return true;
    for (const Command& c : commands_)
        if (c.op == Op::SCREENSHOT) {
            // Makes run() refuse the whole script, even the commands that come before the
            // screenshot.
            loaded_ = false;
            return fail(c.line, "screenshot needs rendering");
        }
    return true;
}

int ScriptRunner::run() {
    if (!loaded_) {
        if (error_.empty()) error_ = name_ + ": no script loaded";
        return kFailed;
    }
    engine::Director* d = engine::Director::getInstance();
    for (const Command& c : commands_) {
        // An app that ends before the script does is no failure: the remaining commands are
        // dropped and the result is kOk.
        if (d->isEnded()) break;
        if (c.op == Op::QUIT) return kOk;
        if (!execute(c)) return kFailed;
        if (d->isEnded()) engine::log("SCRIPT: %s:%d: the app ended", name_.c_str(), c.line);
    }
    return kOk;
}

// Aims are looked up when the command is about to run, against the scene of that moment. Both ends
// of a drag are fixed before its press, so a node that moves during the drag is not followed.
bool ScriptRunner::resolve(const Command& c, std::vector<engine::Vec2>& out) {
    out.clear();
    for (const Point& p : c.points) {
        if (!p.aimed) {
            out.push_back(p.at);
            continue;
        }
        engine::Node* node = findShownNode(p.aim);
        if (!node)
            return fail(c.line, std::string("no shown node shows the ") +
                                    (p.aim.byText ? "text" : "picture") + " " + p.aim.scriptText().substr(1));
        out.push_back(nodeCentre(node));
    }
    return true;
}

bool ScriptRunner::execute(const Command& c) {
    engine::Director* d = engine::Director::getInstance();
    std::vector<engine::Vec2> p;
    if (!resolve(c, p)) return false;
    switch (c.op) {
        case Op::WAIT:
            // Rounds to whole frames with no minimum: a wait under half a frame, such as 0.004 s,
            // runs none, while a drag makes at least one move.
            driver_.stepFrames(std::lround(c.numbers[0] / FrameDriver::kFrameSeconds));
            return true;
        case Op::TAP:
            // The player's false means only that the app has ended, which run() checks for itself,
            // so it is not a script error.
            player_.tap(p[0]);
            return true;
        case Op::PRESS:
            player_.press(p[0]);
            return true;
        case Op::MOVE:
            player_.move(p[0]);
            return true;
        case Op::RELEASE:
            player_.release(p[0]);
            return true;
        case Op::DRAG:
            player_.drag(p[0], p[1], c.numbers[0]);
            return true;
        case Op::KEY:
            player_.key(c.key);
            return true;
        case Op::BACKGROUND:
            // Here false means that there is no application, which does fail the script.
            return player_.background() || fail(c.line, "no application runs");
        case Op::FOREGROUND:
            return player_.foreground() || fail(c.line, "no application runs");
        case Op::SCREENSHOT: {
            std::string error;
            return driver_.screenshot(c.file, error) || fail(c.line, error);
        }
        case Op::DUMP: {
            std::string error;
            // The right side of || runs only after the dump has failed, so `error` holds the
            // reason by the time fail() reads it.
            return writeSceneDump(d, c.file, error) || fail(c.line, error);
        }
        case Op::QUIT:
            return true;
    }
    return true;
}

}  // namespace desktop
