// hub --record under Xvfb, driven with xdotool: the recorded script replays
// on the virtual clock to the scene the session ended on.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "desktop/XvfbServer.h"
#include "support/HubProcess.h"
#include "support/RealTime.h"
#include "support/TempDir.h"

namespace {

// The output of a shell command ("" when it fails).
std::string output(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

bool xdotool(const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; }

struct Centre {
    bool found = false;
    double x = 0, y = 0;
};

// The centre of the first shown node whose picture ends with `name`.
Centre centreOf(const rapidjson::Value& node, const std::string& name) {
    Centre c;
    const auto& pic = node["picture"];
    const std::string picture = pic.IsString() ? pic.GetString() : "";
    if (node["shown"].GetBool() && picture.size() >= name.size() &&
        picture.compare(picture.size() - name.size(), name.size(), name) == 0) {
        const auto& box = node["box"];
        c.found = true;
        c.x = (box[0].GetDouble() + box[2].GetDouble()) / 2;
        c.y = (box[1].GetDouble() + box[3].GetDouble()) / 2;
        return c;
    }
    for (const auto& child : node["children"].GetArray()) {
        c = centreOf(child, name);
        if (c.found) return c;
    }
    return c;
}

}  // namespace

TEST(Record, ASessionPlayedByHandReplaysToTheSameScene) {
    Xvfb server;
    std::string why;
    if (!server.start(why)) GTEST_SKIP() << "no X server for the recording test: " << why;
    if (findProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps)";
    TempDir dir;
    const std::vector<std::string> window = {"--window", "540x960"};

    // Where the first cover and the menu button are, from a scripted run.
    dir.writeText("probe.txt", "wait 1.5\ndump probe.json\n");
    std::vector<std::string> args = window;
    args.insert(args.end(), {"--no-render", "--writable", dir.file("probe"), "--script", "probe.txt"});
    ASSERT_EQ(HubProcess::run(dir.path(), args).status, 0);
    rapidjson::Document probe;
    probe.Parse(readFile(dir.file("probe.json")).c_str());
    ASSERT_TRUE(probe.IsObject());
    const double designW = probe["design"][0].GetDouble(), designH = probe["design"][1].GetDouble();
    const Centre cover = centreOf(probe["root"], "/moonvows_cover.png");
    const Centre menu = centreOf(probe["root"], "/menu.png");
    ASSERT_TRUE(cover.found && menu.found);

    HubProcess session;
    args = window;
    args.insert(args.end(), {"--writable", dir.file("w"), "--record", "rec.txt"});
    std::thread hub([&] { session = HubProcess::run(dir.path(), args, 120); });
    // Whatever fails below, the session is closed and waited for (HubProcess
    // kills it after its time-out at the latest).
    struct Close {
        std::thread& hub;
        int pid = 0;
        void now() {
            if (pid > 0) kill(pid, SIGTERM);
            pid = 0;
            if (hub.joinable()) hub.join();
        }
        ~Close() { now(); }
    } close{hub};
    const std::string id = output("timeout 60 xdotool search --sync --class hub");
    ASSERT_FALSE(id.empty()) << "no hub window";
    const std::string wid = id.substr(0, id.find('\n'));
    int w = 0, h = 0;
    const std::string geometry = output("xdotool getwindowgeometry " + wid);
    ASSERT_EQ(std::sscanf(geometry.c_str() + geometry.find("Geometry: "), "Geometry: %dx%d", &w, &h), 2)
        << geometry;
    // Design points to the window's pixels (y down), as the mouse sees them.
    auto at = [&](double x, double y) {
        return "mousemove --window " + wid + " " + std::to_string(int(x / designW * w)) + " " +
               std::to_string(int((designH - y) / designH * h));
    };
    // A person's session: open a story, back, the side menu, a swipe on it.
    // The home is up about 1.5 s of app time after launch; the scale covers
    // an emulator's slower frames.
    // Every pause scales with the emulator's slowness, so that each step has
    // reached the app before the next one (and before the window closes).
    auto pause = [](double seconds) { return " sleep " + std::to_string(seconds * realTimeScale()) + " "; };
    EXPECT_TRUE(xdotool(pause(4) + at(cover.x, cover.y) + " click 1" + pause(1) + "key Escape" + pause(1) +
                        at(menu.x, menu.y) + " click 1" + pause(0.8) + at(designW * 0.8, designH / 2) +
                        " mousedown 1" + pause(0.1) + at(designW * 0.6, designH / 2) + pause(0.05) +
                        at(designW * 0.3, designH / 2) + pause(0.05) + "mouseup 1" + pause(1)));
    const std::string pid = output("xdotool getwindowpid " + wid);
    close.pid = std::atoi(pid.c_str());
    ASSERT_GT(close.pid, 0) << pid;
    // SIGTERM is a window close for SDL: the session ends normally.
    close.now();
    ASSERT_EQ(session.status, 0) << session.err;

    const std::string script = readFile(dir.file("rec.txt"));
    EXPECT_NE(script.find("\ntap @moonvows_cover.png\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\nkey back\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\ntap @menu.png\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\nmove "), std::string::npos) << script;
    const std::string ended = readFile(dir.file("rec.txt.end.json"));
    ASSERT_FALSE(ended.empty());

    dir.writeText("replay.txt", script + "dump replay.json\n");
    args = window;
    args.insert(args.end(), {"--no-render", "--writable", dir.file("w2"), "--script", "replay.txt"});
    const HubProcess replay = HubProcess::run(dir.path(), args);
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(readFile(dir.file("replay.json")), ended) << script;
}

TEST(Record, NeedsTheWindow) {
    TempDir dir;
    dir.writeText("s.txt", "wait 0.1\n");
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--script", "s.txt"}, {"--headless"}, {"--no-render"}}) {
        std::vector<std::string> args = {"--writable", dir.file("w"), "--record", "rec.txt"};
        args.insert(args.end(), mode.begin(), mode.end());
        const HubProcess run = HubProcess::run(dir.path(), args);
        EXPECT_EQ(run.status, 1) << mode[0];
        EXPECT_NE(run.err.find(
                      "HUB: --record needs the window (a display, no --script, --headless or --no-render)\n"),
                  std::string::npos)
            << run.err;
    }
}
