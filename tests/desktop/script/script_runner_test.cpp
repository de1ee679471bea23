// Scenario scripts: good scripts drive the scene, bad lines stop the run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "desktop/ShowsNode.h"
#include "engine/Application.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Surface.h"
#include "scene/SceneQuery.h"
#include "script/ScriptRunner.h"
#include "session/FrameDriver.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

using namespace engine;
using desktop::FrameDriver;
using desktop::ScriptRunner;

namespace {

// An app that only counts what the host tells it; background stops the
// animation as a real app does.
class CountingApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::getInstance()->startAnimation();
    }
    int backgrounds = 0, foregrounds = 0;
};

// Fixture that runs script text against a scene with one listening node and keeps what arrives in
// events. Its driver has neither surface nor renderer, so scripts step frames without drawing. A
// test that calls play() twice goes on with the same director: frame numbers and time keep adding
// up, and events must be cleared by hand.
class ScriptRunnerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* target = Node::create();
        scene()->addChild(target);
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](Touch* t, Event*) {
            record("began", t->getLocation());
            // Claims the touch, so that its moved and ended callbacks follow.
            return true;
        };
        touch->onTouchMoved = [this](Touch* t, Event*) { record("moved", t->getLocation()); };
        touch->onTouchEnded = [this](Touch* t, Event*) { record("ended", t->getLocation()); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, target);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) {
            // Key events carry no frame number, unlike touches, so their timing shows only in the
            // director's frame total.
            events.push_back("key down " + std::to_string(int(k)));
        };
        keys->onKeyReleased = [this](KeyCode k, Event*) {
            events.push_back("key up " + std::to_string(int(k)));
            // The app's own way out, as an exit prompt would do it.
            if (k == KeyCode::MENU) director()->end();
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, target);
    }
    void TearDown() override {
        HttpClient::destroyInstance();
        EngineTest::TearDown();
    }

    // Writes the point in design coordinates and the frame it arrived in, such as "began 100 200
    // @0". The stream's default six digits turn 136.66667 into 136.667, which is the form expected
    // lists must use.
    void record(const char* what, const Vec2& p) {
        std::ostringstream s;
        s << what << " " << p.x << " " << p.y << " @" << director()->getTotalFrames();
        events.push_back(s.str());
    }

    // Returns kFailed both for text that does not load and for a run that stops halfway. Tests
    // tell the two apart by runner.error() and by whether events or frames were produced.
    int play(const std::string& text, const std::string& name = "test.txt") {
        if (!runner.loadText(text, name)) return ScriptRunner::kFailed;
        return runner.run();
    }

    // Declared before runner, which is built from it.
    FrameDriver driver;
    ScriptRunner runner{driver};
    std::vector<std::string> events;
};

TEST_F(ScriptRunnerTest, InputCommandsReachTheSceneInDesignPointsOneFrameEach) {
    // Covers the line format along with the commands: CRLF and LF endings, an empty line, leading
    // spaces, and comments on their own line or after a command.
    const std::string script =
        "# a comment line\r\n"
        "tap 100 200   # and a trailing one\r\n"
        "\n"
        "press 10 20\n"
        "  move 30.5 40\n"
        "release 50 60\n"
        "drag 0 0 60 30 0.1\n"
        "key back\n";
    EXPECT_EQ(play(script), ScriptRunner::kOk);
    // A tap takes two frames, one for each half. The drag of 0.1 s takes eight: the press at frame
    // 5, six moves of 10 5 each at frames 6 to 11, and the release at 12. The key takes frame 13,
    // which makes 14 frames in all.
    const std::vector<std::string> expected = {
        // The first frame is frame 0: input is applied at the start of a frame.
        "began 100 200 @0", "ended 100 200 @1", "began 10 20 @2",  "moved 30.5 40 @3", "ended 50 60 @4",
        "began 0 0 @5",     "moved 10 5 @6",    "moved 20 10 @7",  "moved 30 15 @8",   "moved 40 20 @9",
        "moved 50 25 @10",  "moved 60 30 @11",  "ended 60 30 @12", "key down 6",       "key up 6",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(director()->getTotalFrames(), 14u);
    EXPECT_TRUE(runner.error().empty());
}

TEST_F(ScriptRunnerTest, AimedPointsAreTheCentreOfTheTopmostShownNodeWhenTheLineRuns) {
    // The listening node that SetUp added first. The pictures hang below it.
    Node* target = scene()->getChildren().front();
    ShowsNode::make(target, "kiv/res/ui/menu.png", "", Rect(0, 0, 100, 100));
    // Of the nodes showing menu.png this one wins, so the tap lands at 200 + 100 / 2 = 250 on both
    // axes. The ones after it must be passed over although they come later: one is invisible, one
    // has opacity 0, one has a longer file name and one sits under an invisible parent.
    ShowsNode::make(target, "kiv/res/ui/menu.png", "", Rect(200, 200, 100, 100));  // drawn on top
    ShowsNode::make(target, "kiv/res/ui/menu.png", "", Rect(400, 400, 10, 10))->setVisible(false);
    ShowsNode::make(target, "kiv/res/ui/menu.png", "", Rect(500, 500, 10, 10))->setOpacity(0);
    ShowsNode::make(target, "kiv/res/ui/xmenu.png", "", Rect(600, 600, 10, 10));
    Node* hidden = Node::create();
    hidden->setVisible(false);
    target->addChild(hidden);
    ShowsNode::make(hidden, "kiv/res/ui/menu.png", "", Rect(700, 700, 10, 10));
    // The # is part of the text: inside the quotes it must not start a comment. The centre is 10 +
    // 40 / 2 = 30 by 300 + 20 / 2 = 310.
    ShowsNode::make(target, "", "Rate Us # now", Rect(10, 300, 40, 20));
    // Appears half a second in: a line is aimed after the frames before it.
    Node* late = ShowsNode::make(target, "late.png", "", Rect(20, 40, 20, 20));
    late->setVisible(false);
    late->scheduleOnce([late](float) { late->setVisible(true); }, "show", 0.5f);

    EXPECT_EQ(play("tap @menu.png\n"
                   "press @\"Rate Us # now\"  # a comment\n"
                   "release @ui/menu.png\n"
                   "wait 0.5\n"
                   "drag @late.png @\"Rate Us # now\" 0.05\n"),
              ScriptRunner::kOk)
        << runner.error();
    // The tap, press and release use frames 0 to 3 and the wait frames 4 to 33, so the drag starts
    // at 34, when late.png is already shown. Its 0.05 s are three moves, each a third of the way
    // from y 50 to 310: 260 / 3 = 86.667 a step.
    const std::vector<std::string> expected = {
        "began 250 250 @0",     "ended 250 250 @1", "began 30 310 @2",
        "ended 250 250 @3",     "began 30 50 @34",  "moved 30 136.667 @35",
        "moved 30 223.333 @36", "moved 30 310 @37", "ended 30 310 @38",
    };
    EXPECT_EQ(events, expected);

    // Nothing shows it (any more): the run stops at that line, after the
    // lines before it ran.
    events.clear();
    LogCapture log;
    late->setVisible(false);
    EXPECT_EQ(play("tap 1 1\ntap @late.png\ntap 2 2\n", "gone.txt"), ScriptRunner::kFailed);
    EXPECT_EQ(runner.error(), "gone.txt:2: no shown node shows the picture late.png");
    EXPECT_EQ(log.count("SCRIPT: gone.txt:2: no shown node shows the picture late.png"), 1u);
    EXPECT_EQ(events.size(), 2u);
    // A text has to match whole: "Rate" does not find the node that says "Rate Us # now".
    EXPECT_EQ(play("tap @\"Rate\"\n", "t.txt"), ScriptRunner::kFailed);
    EXPECT_EQ(runner.error(), "t.txt:1: no shown node shows the text \"Rate\"");
}

TEST_F(ScriptRunnerTest, PictureNamesMatchWholeFileNamesOrFolderTails) {
    struct Case {
        const char* path;
        const char* name;
        bool match;
    };
    // The name has to match the end of the path and start at a folder boundary. "i/menu.png" is a
    // tail of "ui/menu.png" but starts inside a folder name, so it does not count. An empty name
    // or path matches nothing.
    const Case cases[] = {
        {"kiv/res/ui/menu.png", "menu.png", true},
        {"kiv/res/ui/menu.png", "ui/menu.png", true},
        {"menu.png", "menu.png", true},
        {"kiv/res/ui/xmenu.png", "menu.png", false},
        {"kiv/res/ui/menu.png", "i/menu.png", false},
        {"kiv/res/ui/menu.png", "", false},
        {"", "menu.png", false},
        {"menu.png.bak", "menu.png", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop::picturePathIs(c.path, c.name), c.match) << c.path << " " << c.name;
}

TEST_F(ScriptRunnerTest, WaitAdvancesTheVirtualClockExactly) {
    // At 60 frames a second this is 90 + 0 + 15 = 105 frames, and 105 / 60 = 1.75 s. A wait of 0
    // is allowed and costs no frame.
    EXPECT_EQ(play("wait 1.5\nwait 0\nwait 0.25\n"), ScriptRunner::kOk);
    EXPECT_EQ(director()->getTotalFrames(), 105u);
    EXPECT_NEAR(director()->getTotalTime(), 1.75, 1e-9);
}

TEST_F(ScriptRunnerTest, BackgroundAndForegroundGoToTheApplication) {
    // Not passed to the runner: constructing the app is enough for the background and foreground
    // commands to reach it.
    CountingApp app;
    EXPECT_EQ(play("wait 1\nbackground\nwait 2\ntap 5 5\nforeground\nwait 1\n"), ScriptRunner::kOk);
    EXPECT_EQ(app.backgrounds, 1);
    // The 2.0 s below are the first and last waits. The two seconds waited in the background add
    // nothing, and neither does the tap.
    EXPECT_EQ(app.foregrounds, 1);
    // Stopped in the background: the app's time stood still, and the tap
    // queued meanwhile arrives once it runs again.
    EXPECT_NEAR(director()->getTotalTime(), 2.0, 1e-9);
    ASSERT_EQ(events.size(), 2u);
    // The first wait used frames 0 to 59, so 60 is the next frame the app runs, however long it
    // was stopped.
    EXPECT_EQ(events[0], "began 5 5 @60");
}

TEST_F(ScriptRunnerTest, QuitOrTheAppEndingItselfStopsTheRunWithSuccess) {
    EXPECT_EQ(play("tap 1 1\nquit\ntap 2 2\n"), ScriptRunner::kOk);
    EXPECT_EQ(events, (std::vector<std::string>{"began 1 1 @0", "ended 1 1 @1"}));

    events.clear();
    LogCapture log;
    // The listener from SetUp ends the director when MENU is released. The runner takes that as a
    // success, logs the line it had reached and leaves the tap and the ten seconds unplayed.
    EXPECT_EQ(play("key menu\ntap 2 2\nwait 10\n", "exit.txt"), ScriptRunner::kOk);
    EXPECT_EQ(events, (std::vector<std::string>{"key down 15", "key up 15"}));
    EXPECT_TRUE(log.contains("SCRIPT: exit.txt:1: the app ended"));
    EXPECT_TRUE(director()->isEnded());
}

TEST_F(ScriptRunnerTest, BadLinesAreReportedWithFileLineAndReasonBeforeAnythingRuns) {
    struct Case {
        std::string line;
        std::string reason;
    };
    // Numbers must be whole words that parse completely, and nan is refused as not a number, while
    // 1e9 parses and only fails the range. An aimed point stands for both coordinates, so in "drag
    // @a.png 3 4" the 3 4 is the second point and the seconds are missing.
    const Case cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"TAP 1 2", "unknown command 'TAP'"},
        {"wait", "usage: wait S"},
        {"wait soon", "'soon' is not a number"},
        {"wait nan", "'nan' is not a number"},
        {"wait 2s", "'2s' is not a number"},
        {"wait -1", "wait: seconds must be between 0 and 3600"},
        {"wait 1e9", "wait: seconds must be between 0 and 3600"},
        {"tap 1", "usage: tap X Y"},
        {"tap 1 2 3", "usage: tap X Y (extra '3')"},
        {"move x 2", "'x' is not a number"},
        {"drag 1 2 3 4", "usage: drag X1 Y1 X2 Y2 S"},
        {"drag 1 2 3 4 -0.5", "drag: seconds must be between 0 and 3600"},
        {"key", "key needs one key name (back, menu, ...)"},
        {"key back menu", "key needs one key name (back, menu, ...)"},
        {"key shift", "unknown key 'shift'"},
        {"screenshot", "screenshot needs a file name"},
        {"dump   # no name", "dump needs a file name"},
        {"quit now", "usage: quit (extra 'now')"},
        {"background 1", "usage: background (extra '1')"},
        {"tap @", "'@' aims at nothing (write @PICTURE or @\"TEXT\")"},
        {"tap @\"\"", "'@\"\"' aims at nothing (write @PICTURE or @\"TEXT\")"},
        {"tap @\"Rate Us", "no closing quote in @\"Rate Us"},
        {"tap @menu.png 3", "usage: tap X Y (extra '3')"},
        {"drag @a.png 3 4", "usage: drag X1 Y1 X2 Y2 S"},
        {"drag @a.png @b.png x", "'x' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        const std::string expected = "bad.txt:3: " + c.reason;
        // The bad line is always the third, since the comment line before it counts too. A valid
        // wait stands in front, so a runner that checked lines only as it reached them would step
        // 30 frames first.
        EXPECT_EQ(play("wait 0.5\n# fine so far\n" + c.line + "\ntap 1 1\n", "bad.txt"),
                  ScriptRunner::kFailed);
        EXPECT_EQ(runner.error(), expected);
        EXPECT_EQ(log.count("SCRIPT: " + expected), 1u);
    }
    // Checked after all the cases: not one of the leading waits or trailing taps ran.
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    EXPECT_TRUE(events.empty());
}

TEST_F(ScriptRunnerTest, FilesAreWrittenOrTheRunStopsAtTheFailingLine) {
    TempDir dir;
    // The space in the name checks that dump takes the rest of the line as one file name.
    const std::string dump = dir.file("scene dump.json");
    EXPECT_EQ(play("wait 0.5\ndump " + dump + "\n"), ScriptRunner::kOk);
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"time\": 0.5,"), std::string::npos) << text.str().substr(0, 200);

    const std::string unwritable = dir.file("no/such/folder/d.json");
    // Whether a file can be written shows only when the line runs, so unlike a syntax error this
    // one comes after the tap before it.
    EXPECT_EQ(play("tap 3 3\ndump " + unwritable + "\ntap 4 4\n", "w.txt"), ScriptRunner::kFailed);
    EXPECT_EQ(runner.error(), "w.txt:2: cannot write " + unwritable + ": No such file or directory");
    EXPECT_EQ(events.size(), 2u);  // the tap before ran, the one after did not

    // Without rendering a screenshot stops the script before it starts.
    ASSERT_TRUE(runner.loadText("wait 1\nscreenshot shot.png\n", "s.txt"));
    // Goes between loading and running. Once it has refused the script, run() fails as well
    // without playing the first wait.
    EXPECT_FALSE(runner.checkRendering(false));
    EXPECT_EQ(runner.error(), "s.txt:2: screenshot needs rendering");
    EXPECT_EQ(runner.run(), ScriptRunner::kFailed);
    // 0.5 s from the first script and two frames from the tap at 3 3. Neither the dumps nor the
    // refused script moved the clock.
    EXPECT_NEAR(director()->getTotalTime(), 0.5 + 2.0 / 60.0, 1e-9);
}

TEST_F(ScriptRunnerTest, ScriptFilesAreReadFromDisk) {
    TempDir dir;
    const std::string path = dir.writeText("s.txt", "tap 7 8\n");
    ASSERT_TRUE(runner.load(path));
    EXPECT_EQ(runner.run(), ScriptRunner::kOk);
    EXPECT_EQ(events.size(), 2u);

    LogCapture log;
    EXPECT_FALSE(runner.load(dir.file("missing.txt")));
    EXPECT_EQ(runner.error(), dir.file("missing.txt") + ": cannot read: No such file or directory");
    // The failed load does not leave the earlier script in place to be run again. This run adds no
    // second log line either, as the count below shows.
    EXPECT_EQ(runner.run(), ScriptRunner::kFailed);
    EXPECT_EQ(log.countContaining("SCRIPT: "), 1u);
}

TEST_F(ScriptRunnerTest, ScreenshotsAreThePngOfTheWindow) {
    // Held outside the block below, so the renderer and the driver that use it are destroyed
    // first.
    std::unique_ptr<Surface> surface = createOffscreenSurface(75, 133, GLView::getGLContextAttrs());
    ASSERT_TRUE(surface);
    {
        GLRenderer renderer;
        renderer.setViewportSize(75, 133);
        renderer.setClearColor(Color4F(0, 0, 1, 1));
        director()->setRenderer(&renderer);
        // The fixture's own driver cannot draw, so this test builds a driver and a runner of its
        // own.
        FrameDriver drawn(surface.get(), &renderer);
        ScriptRunner r(drawn);
        TempDir dir;
        const std::string shot = dir.file("shot.png");
        ASSERT_TRUE(r.loadText("wait 0.1\nscreenshot " + shot + "\n", "shot.txt"));
        EXPECT_TRUE(r.checkRendering(drawn.canRender()));
        EXPECT_EQ(r.run(), ScriptRunner::kOk);
        std::ifstream in(shot, std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Texture2D* png = Texture2D::createWithData(bytes, shot);
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->getPixelsWide(), 75);
        EXPECT_EQ(png->getPixelsHigh(), 133);
        // Byte 2 is the blue channel of the first pixel.
        EXPECT_EQ(png->getPixels()[2], 255);  // the clear colour: blue
        // The director still holds the address of the renderer, which is destroyed at the end of
        // this block.
        director()->setRenderer(nullptr);
    }
}

}  // namespace
