// The recorder: what the window loop applied, as script lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "desktop/ShowsNode.h"
#include "script/Recorder.h"
#include "script/ScriptRunner.h"
#include "support/EngineTest.h"
#include "support/HubProcess.h"
#include "support/TempDir.h"

using namespace engine;
using desktop::Recorder;

namespace {

// Feeds a Recorder the calls a window loop would make and compares the script lines it writes with
// the expected ones. A test opens the recorder on a file in a temporary folder, sends touches,
// keys and idle frames, then calls finish(), which closes the recording and reads the file back.
// Idle frames between two inputs turn into one wait line. The number and wait formatting is
// checked apart, through static helpers that need no open file.
class RecorderTest : public EngineTest {
protected:
    void idle(int frames) {
        for (int i = 0; i < frames; ++i) recorder.idleFrame();
    }
    // Comment lines are dropped. An empty line has '\0' at l[0], so it would be kept and fail the
    // comparison.
    std::vector<std::string> finish() {
        std::string error;
        EXPECT_TRUE(recorder.finish(error)) << error;
        std::vector<std::string> lines;
        std::istringstream in(readFile(path));
        for (std::string l; std::getline(in, l);)
            if (l[0] != '#') lines.push_back(l);
        return lines;
    }

    // Must stay above path, whose initialiser calls dir.file(); members are initialised in the
    // order they are declared.
    TempDir dir;
    std::string path = dir.file("rec.txt");
    Recorder recorder;
};

TEST_F(RecorderTest, TouchesAreAimedWhereAScriptWouldLandOnTheSameNode) {
    std::string error;
    ASSERT_TRUE(recorder.open(path, error)) << error;
    ShowsNode::make(scene(), "kiv/res/ui/bg.png", "", Rect(0, 0, 750, 1334));
    // Both centres are at 375 667, so a script aiming at bg.png would hit this node instead. The
    // touch on bg at 700 1300 is therefore expected as plain numbers.
    ShowsNode::make(scene(), "kiv/res/ui/cover.png", "", Rect(325, 617, 100, 100));  // over bg's centre
    Node* menu = ShowsNode::make(scene(), "kiv/res/ui/menu.png", "", Rect(0, 0, 100, 100));
    ShowsNode::make(scene(), "", "Rate Us", Rect(200, 200, 100, 40));

    idle(90);
    recorder.press(Vec2(50, 50));  // a quick tap on a button
    recorder.release(Vec2(50, 50));
    idle(3);
    // Five frames at 60 a second give wait 0.0833, which splits the touch into press and release
    // lines instead of one tap.
    recorder.press(Vec2(250, 220));  // held for five frames
    idle(5);
    recorder.release(Vec2(250, 220));
    recorder.press(Vec2(700, 1300));  // the background: its centre is covered
    recorder.release(Vec2(700, 1300));
    recorder.press(Vec2(10.5f, 10));  // a touch that moves
    recorder.move(Vec2(20, 10));
    idle(1);
    recorder.move(Vec2(30, 10));
    recorder.release(Vec2(30, 10));
    recorder.press(Vec2(50, 50));  // the button moves away under the finger
    menu->setPosition(Vec2(0, 300));
    recorder.release(Vec2(50, 50));
    recorder.key(KeyCode::BACK);
    idle(2);
    recorder.background();
    recorder.foreground();
    recorder.press(Vec2(1, 2));  // still down when the window closes
    idle(4);
    EXPECT_EQ(finish(), (std::vector<std::string>{
                            "wait 1.5",           "tap @menu.png", "wait 0.05",
                            "press @\"Rate Us\"", "wait 0.0833",   "release @\"Rate Us\"",
                            "tap 700 1300",       "press 10.5 10", "move 20 10",
                            "wait 0.0167",        "move 30 10",    "release 30 10",
                            "tap 50 50",          "key back",      "wait 0.0333",
                            "background",         "foreground",    "press 1 2",
                            "wait 0.0667",
                        }));
}

TEST_F(RecorderTest, WaitsAndPointsReadBackExactly) {
    // Every wait is whole frames for the script runner; long ones are split.
    for (long frames : {1L, 2L, 7L, 59L, 61L, 1001L, 99999L, 216000L, 216001L, 500000L}) {
        long total = 0;
        for (const std::string& w : Recorder::waitLines(frames)) {
            const double s = std::strtod(w.c_str() + 5, nullptr);
            EXPECT_LE(s, desktop::ScriptRunner::kMaxSeconds) << w;
            // Four decimals are not exact, so the count is rounded: 0.0833 * 60 = 4.998 reads back
            // as 5 frames.
            total += std::lround(s * 60.0);
        }
        EXPECT_EQ(total, frames);
    }
    EXPECT_TRUE(Recorder::waitLines(0).empty());
    // Compared with ==, so the text must carry enough digits to give back the very same float,
    // even for 1/3.
    for (float v : {0.f, 1080.f, 10.5f, 289.5753f, 1.f / 3.f, -2.25f, 1333.99f})
        EXPECT_EQ(std::strtof(Recorder::numberText(v).c_str(), nullptr), v) << Recorder::numberText(v);
    EXPECT_EQ(Recorder::numberText(10.5f), "10.5");
}

TEST_F(RecorderTest, AFileThatCannotBeCreatedIsRefused) {
    std::string error;
    EXPECT_FALSE(recorder.open(dir.file("no/such/rec.txt"), error));
    EXPECT_EQ(error, "cannot write " + dir.file("no/such/rec.txt") + ": No such file or directory");
}

}  // namespace
