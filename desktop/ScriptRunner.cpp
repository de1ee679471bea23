// ScriptRunner: parse the whole scenario first, then play it frame by frame.
#include "ScriptRunner.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "FrameDriver.h"
#include "SceneDump.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace desktop {

namespace {

// Ties one spelling used in scripts to the engine's key code.
struct KeyName {
    const char* name;
    engine::KeyCode code;
};

// Adding a row is enough to make a key usable in scripts. KeyCode::NONE must not appear here,
// because keyForName returns it for "not found".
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

// The whole token must be a number: "1.5" passes, "1.5s" does not. strtod also accepts "nan" and
// "inf", which isfinite refuses; a NaN would otherwise slip through the range test on seconds,
// since its comparisons are all false. `out` is written even on failure.
bool parseNumber(const std::string& token, double& out) {
    errno = 0;
    char* end = nullptr;
    out = std::strtod(token.c_str(), &end);
    return errno == 0 && end && *end == '\0' && end != token.c_str() && std::isfinite(out);
}

// The early return is needed because substr throws when its start is npos. '\r' is in the set
// since scripts are read in binary mode and may have CRLF line ends.
std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Reads n[i] and n[i + 1] unchecked; parseLine guarantees the count for each command before
// execute gets here.
engine::Vec2 at(const std::vector<double>& n, size_t i) { return engine::Vec2(float(n[i]), float(n[i + 1])); }

}  // namespace

// The match is exact and case-sensitive, so "Back" gives NONE.
engine::KeyCode ScriptRunner::keyForName(const std::string& name) {
    for (const KeyName& k : kKeys)
        if (name == k.name) return k.code;
    return engine::KeyCode::NONE;
}

// Builds messages such as "demo.txt:7: unknown key 'f1'" and always returns false, so callers can
// report and leave in one statement. name_ must be set beforehand.
bool ScriptRunner::fail(int line, const std::string& reason) {
    error_ = name_ + ":" + std::to_string(line) + ": " + reason;
    engine::log("SCRIPT: %s", error_.c_str());
    return false;
}

// The unreadable case clears loaded_ so that run() cannot replay a scenario from an earlier load.
// Its message has no line number, as no line was read.
bool ScriptRunner::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        name_ = path;
        error_ = path + ": cannot read: " + std::strerror(errno);
        engine::log("SCRIPT: %s", error_.c_str());
        loaded_ = false;
        return false;
    }
    std::ostringstream text;
    // An empty file inserts nothing and leaves `text` empty; it then loads as a script with no
    // commands.
    text << in.rdbuf();
    return loadText(text.str(), path);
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
        // Blank and comment lines are counted too, so reported numbers match an editor's, starting
        // at 1.
        if (!parseLine(line, ++number)) return false;
    }
    loaded_ = true;
    return true;
}

// Adds at most one command. Arguments are checked here, at load time, so a typo near the end of a
// script shows before anything is played.
bool ScriptRunner::parseLine(const std::string& raw, int line) {
    // A '#' starts a comment anywhere, even inside a file name: "dump a#b.txt" writes to "a".
    std::string text = raw.substr(0, raw.find('#'));
    std::istringstream words(text);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) tokens.push_back(w);
    if (tokens.empty()) return true;

    struct Syntax {
        const char* name;
        Op op;
        size_t numbers;
        const char* args;
    };
    // `numbers` is the exact count required; `args` serves only the usage message.
    static const Syntax kSyntax[] = {
        {"wait", Op::WAIT, 1, "S"},
        {"tap", Op::TAP, 2, "X Y"},
        {"press", Op::PRESS, 2, "X Y"},
        {"move", Op::MOVE, 2, "X Y"},
        {"release", Op::RELEASE, 2, "X Y"},
        {"drag", Op::DRAG, 5, "X1 Y1 X2 Y2 S"},
        {"background", Op::BACKGROUND, 0, ""},
        {"foreground", Op::FOREGROUND, 0, ""},
        {"quit", Op::QUIT, 0, ""},
    };
    const std::string& word = tokens[0];
    // QUIT is a placeholder; each path that stores the command sets op first.
    Command c{Op::QUIT, line, {}, {}, engine::KeyCode::NONE};

    if (word == "screenshot" || word == "dump") {
        c.op = word == "dump" ? Op::DUMP : Op::SCREENSHOT;
        // Takes the rest of the line instead of tokens[1], so names may contain spaces: "dump my
        // scene.txt" gives "my scene.txt". Only blanks can precede the command word, so find hits
        // the word itself.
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
        const std::string usage = s.numbers ? word + " " + s.args : word;
        if (tokens.size() - 1 < s.numbers) return fail(line, "usage: " + usage);
        // tokens[0] is the command, so index numbers + 1 is the first surplus word: "tap 1 2 3"
        // reports the extra '3'.
        if (tokens.size() - 1 > s.numbers)
            return fail(line, "usage: " + usage + " (extra '" + tokens[s.numbers + 1] + "')");
        c.op = s.op;
        for (size_t i = 1; i <= s.numbers; ++i) {
            double v = 0;
            if (!parseNumber(tokens[i], v)) return fail(line, "'" + tokens[i] + "' is not a number");
            c.numbers.push_back(v);
        }
        // Seconds are the last number of both commands. The limit, itself allowed, also bounds the
        // number of frames that execute works out from them.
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

// Meant to follow a successful load. It names the first screenshot's line and clears loaded_, so a
// later run() fails and keeps this message. Dumps are accepted without rendering.
bool ScriptRunner::checkRendering(bool rendering) {
    if (rendering) return true;
    for (const Command& c : commands_)
        if (c.op == Op::SCREENSHOT) {
            loaded_ = false;
            return fail(c.line, "screenshot needs rendering");
        }
    return true;
}

// An app that ends itself is not a failure: the remaining commands are skipped and the result is
// still kOk. An existing load error is kept rather than overwritten.
int ScriptRunner::run() {
    if (!loaded_) {
        if (error_.empty()) error_ = name_ + ": no script loaded";
        return kFailed;
    }
    engine::Director* d = engine::Director::getInstance();
    for (const Command& c : commands_) {
        if (d->isEnded()) break;
        if (c.op == Op::QUIT) return kOk;
        if (!execute(c)) return kFailed;
        if (d->isEnded()) engine::log("SCRIPT: %s:%d: the app ended", name_.c_str(), c.line);
    }
    return kOk;
}

// Input is queued on the Director before the frame is stepped. An app that ends midway still
// returns true; run() notices it through isEnded().
bool ScriptRunner::execute(const Command& c) {
    engine::Director* d = engine::Director::getInstance();
    auto frame = [&] {
        driver_.step();
        return !d->isEnded();
    };
    const std::vector<double>& n = c.numbers;
    switch (c.op) {
        case Op::WAIT:
            // Rounds to whole frames, so a wait of less than half a frame steps none.
            driver_.stepFrames(std::lround(n[0] / FrameDriver::kFrameSeconds));
            return true;
        case Op::TAP:
            // Touch down and touch up go into separate frames. If the app ends in the first, no
            // release is queued.
            d->queueTouchBegan(at(n, 0));
            if (frame()) {
                d->queueTouchEnded(at(n, 0));
                frame();
            }
            return true;
        case Op::PRESS:
            d->queueTouchBegan(at(n, 0));
            frame();
            return true;
        case Op::MOVE:
            d->queueTouchMoved(at(n, 0));
            frame();
            return true;
        case Op::RELEASE:
            d->queueTouchEnded(at(n, 0));
            frame();
            return true;
        case Op::DRAG: {
            const engine::Vec2 from = at(n, 0), to = at(n, 2);
            // At least one move, so a drag of 0 seconds still reaches its end point. With 4 moves
            // from x = 0 to x = 100, the touch goes to 25, 50, 75 and 100; the last move has t =
            // 1, so the release happens where the finger already is. Began and ended take one more
            // frame each.
            const long moves = std::max(1L, std::lround(n[4] / FrameDriver::kFrameSeconds));
            d->queueTouchBegan(from);
            if (!frame()) return true;
            for (long i = 1; i <= moves; ++i) {
                const float t = float(i) / float(moves);
                d->queueTouchMoved(from + (to - from) * t);
                if (!frame()) return true;
            }
            d->queueTouchEnded(to);
            frame();
            return true;
        }
        case Op::KEY:
            // Unlike a tap, press and release are queued together for a single frame.
            d->queueKeyPressed(c.key);
            d->queueKeyReleased(c.key);
            frame();
            return true;
        case Op::BACKGROUND:
        case Op::FOREGROUND: {
            // The switch is made directly on the application, without stepping a frame; a `wait`
            // is needed to let time pass afterwards.
            engine::Application* app = engine::Application::getInstance();
            if (!app) return fail(c.line, "no application runs");
            if (c.op == Op::BACKGROUND)
                app->enterBackground();
            else
                app->enterForeground();
            return true;
        }
        case Op::SCREENSHOT: {
            std::string error;
            // fail() runs only when the screenshot did not succeed and supplies the false result;
            // the dump below works the same way.
            return driver_.screenshot(c.file, error) || fail(c.line, error);
        }
        case Op::DUMP: {
            std::string error;
            return writeSceneDump(d, c.file, error) || fail(c.line, error);
        }
        // run() returns on QUIT before calling execute, so this case only completes the switch.
        case Op::QUIT:
            return true;
    }
    return true;
}

}  // namespace desktop
