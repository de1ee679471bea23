// ScriptRunner: plays a scenario script on the virtual clock.
//
// One command a line, '#' starts a comment, coordinates in design points with
// the origin at the bottom left:
//   wait S | tap X Y | press X Y | move X Y | release X Y | drag X1 Y1 X2 Y2 S
//   key NAME | background | foreground | screenshot FILE | dump FILE | quit
// Wherever a command takes a point X Y it also takes @PICTURE or @"TEXT":
// the centre of the topmost shown node with that picture file or label
// text (SceneQuery), found on the live scene when the line runs.
// Input goes through the InputPlayer, which queues it and steps the frames
// that apply it (tap: press, a frame, release, a frame). The whole script is checked
// before anything runs (syntax at load, screenshots against a run without
// rendering with checkRendering()). A bad line stops the run with one line
// "SCRIPT: <file>:<line>: <reason>" and status 2; a quit, the end of the
// script or the app ending itself (Director::end) gives status 0.
#pragma once

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Types.h"
#include "scene/SceneQuery.h"
#include "script/InputPlayer.h"

namespace desktop {

class FrameDriver;

class ScriptRunner {
public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = 2;
    // Longest wait or drag one command may ask for, in seconds.
    static constexpr double kMaxSeconds = 3600;

    explicit ScriptRunner(FrameDriver& driver) : driver_(driver), player_(driver) {}

    // Reads and checks a script; false (and the error line logged) when it
    // cannot be read or a line is bad.
    bool load(const std::string& path);
    bool loadText(const std::string& text, const std::string& name);
    // Fails on the first screenshot line when nothing is rendered, so that a
    // run without GL stops before it starts rather than halfway.
    bool checkRendering(bool rendering);
    // Plays the loaded script: kOk or kFailed.
    int run();
    // "<file>:<line>: <reason>" of the failure, "" otherwise.
    const std::string& error() const { return error_; }

    // The key a script name stands for; NONE when unknown.
    static engine::KeyCode keyForName(const std::string& name);
    // The script name of a key; null when scripts have none for it.
    static const char* nameForKey(engine::KeyCode code);

private:
    enum class Op {
        WAIT,
        TAP,
        PRESS,
        MOVE,
        RELEASE,
        DRAG,
        KEY,
        BACKGROUND,
        FOREGROUND,
        SCREENSHOT,
        DUMP,
        QUIT
    };
    // A point as written: X Y, or a node to aim at.
    struct Point {
        bool aimed = false;
        NodeAim aim;
        engine::Vec2 at;
    };
    struct Command {
        Op op;
        int line;
        std::vector<Point> points;
        std::vector<double> numbers;
        std::string file;
        engine::KeyCode key = engine::KeyCode::NONE;
    };
    bool parseLine(const std::string& raw, int line);
    bool fail(int line, const std::string& reason);
    bool execute(const Command& c);
    // The points of `c` on the scene as it is now; false (and the run's
    // error) when an aimed node is not shown.
    bool resolve(const Command& c, std::vector<engine::Vec2>& out);

    FrameDriver& driver_;
    InputPlayer player_;
    std::string name_;
    std::vector<Command> commands_;
    std::string error_;
    bool loaded_ = false;
};

}  // namespace desktop
