// Recorder: input as the window loop applied it, written as script lines.
#include "script/Recorder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "script/ScriptRunner.h"
#include "session/FrameDriver.h"

namespace desktop {

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

bool Recorder::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    line("# recorded by hub --record; replay with hub --script and the same --window");
    return true;
}

std::string Recorder::numberText(float v) {
    char buf[64];
    // Takes the fewest decimals that read back as the same float: 0.5 fails as a whole number and
    // is written with one decimal. Negative zero equals zero and would print as -0, so it is
    // written 0. A tiny value such as 1e-9 fails at every length up to six decimals and falls
    // through to nine significant digits, enough for any float.
    for (int decimals = 0; decimals <= 6; ++decimals) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, double(v));
        if (std::strtof(buf, nullptr) == v) return std::string(buf) == "-0" ? "0" : buf;
    }
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

std::vector<std::string> Recorder::waitLines(long frames) {
    std::vector<std::string> out;
    const long most = long(ScriptRunner::kMaxSeconds) * 60;
    while (frames > 0) {
        // ScriptRunner refuses a wait above kMaxSeconds, so a long one is split into several
        // lines.
        const long n = std::min(frames, most);
        frames -= n;
        // Four decimals are well within half a frame of n frames.
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.4f", double(n) * FrameDriver::kFrameSeconds);
        std::string s = buf;
        // 60 frames give 1.0000, then `1.` and at last `1`; one frame gives 0.0167, which the
        // runner rounds back to one frame (0.0167 * 60 = 1.002).
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        out.push_back("wait " + s);
    }
    return out;
}

std::string Recorder::point(engine::Vec2 p) { return numberText(p.x) + " " + numberText(p.y); }

Recorder::Aim Recorder::aimAt(engine::Vec2 at) {
    Aim a;
    engine::Node* node = shownNodeAt(at);
    // Another node with the same picture or text may be drawn later elsewhere; a script would find
    // that one, so the aim is dropped. A null node fails in aimFor.
    if (!aimFor(node, a.aim) || findShownNode(a.aim) != node) return Aim();
    a.centre = nodeCentre(node);
    // The aimed tap lands on the centre: it must reach the same node there.
    if (shownNodeAt(a.centre) != node) return Aim();
    a.ok = true;
    return a;
}

void Recorder::line(const std::string& text) {
    if (!file_) return;
    const std::string l = text + "\n";
    // Flushing line by line hands each line on as it is recorded; a failure is only noted here and
    // reported by finish().
    if (std::fwrite(l.data(), 1, l.size(), file_) != l.size() || std::fflush(file_) != 0) writeFailed_ = true;
}

void Recorder::command(const std::string& text) {
    for (const std::string& w : waitLines(idle_)) line(w);
    idle_ = 0;
    line(text);
}

// Leaves `down_` set and `idle_` alone: the idle frames came after the lines written here, and the
// caller deals with them before its own input.
void Recorder::flushTouch() {
    if (!down_) return;
    for (const std::string& w : waitLines(waitBeforeDown_)) line(w);
    for (const std::string& l : touchLines_) line(l);
    touchLines_.clear();
    waitBeforeDown_ = 0;
    // The rest of this touch is written as it comes.
    moved_ = true;
}

void Recorder::press(engine::Vec2 at) {
    flushTouch();
    down_ = true;
    moved_ = false;
    downAt_ = at;
    // From here `idle_` counts the frames inside the touch; the wait before it is kept apart, as
    // it comes first in whatever form the touch is written.
    waitBeforeDown_ = idle_;
    idle_ = 0;
    downAim_ = aimAt(at);
    touchLines_ = {"press " + point(at)};
}

void Recorder::move(engine::Vec2 to) {
    if (!down_) {
        command("move " + point(to));
        return;
    }
    moved_ = true;
    for (const std::string& w : waitLines(idle_)) touchLines_.push_back(w);
    idle_ = 0;
    touchLines_.push_back("move " + point(to));
}

void Recorder::release(engine::Vec2 at) {
    if (!down_) {
        command("release " + point(at));
        return;
    }
    down_ = false;
    const bool still = !moved_ && at == downAt_;
    std::vector<std::string> out = waitLines(waitBeforeDown_);
    bool aimed = false;
    if (still && downAim_.ok) {
        // The scene may have changed since the press, and an aimed release looks the node up
        // again, so the aim is kept only if it still leads to the same centre.
        engine::Node* now = findShownNode(downAim_.aim);
        aimed = now && nodeCentre(now) == downAim_.centre;
    }
    // With no idle frame between, press and release took neighbouring frames, which is how a tap
    // plays.
    if (aimed && idle_ == 0) {
        out.push_back("tap " + downAim_.aim.scriptText());
    } else if (aimed) {
        out.push_back("press " + downAim_.aim.scriptText());
        for (const std::string& w : waitLines(idle_)) out.push_back(w);
        out.push_back("release " + downAim_.aim.scriptText());
    } else if (still && idle_ == 0) {
        out.push_back("tap " + point(at));
    } else {
        out.insert(out.end(), touchLines_.begin(), touchLines_.end());
        for (const std::string& w : waitLines(idle_)) out.push_back(w);
        out.push_back("release " + point(at));
    }
    idle_ = 0;
    touchLines_.clear();
    waitBeforeDown_ = 0;
    for (const std::string& l : out) line(l);
}

void Recorder::key(engine::KeyCode code) {
    const char* name = ScriptRunner::nameForKey(code);
    if (!name) return;
    flushTouch();
    command(std::string("key ") + name);
}

void Recorder::background() {
    flushTouch();
    command("background");
}

void Recorder::foreground() {
    flushTouch();
    command("foreground");
}

bool Recorder::finish(std::string& error) {
    if (!file_) return true;
    flushTouch();
    for (const std::string& w : waitLines(idle_)) line(w);
    idle_ = 0;
    // Closing can still report a failed write, so its result counts too; clearing `file_` keeps
    // the destructor from closing it again.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (writeFailed_ || !closed) {
        error = "cannot write " + path_;
        return false;
    }
    return true;
}

}  // namespace desktop
