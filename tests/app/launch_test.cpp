// Launch and lifecycle: the window classification, the later counter, the
// launch steps, background and foreground, and the splash layer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "HubApplication.h"
#include "Main.h"
#include "Starup.h"
#include "app/support/ScreenFixture.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "support/HubProcess.h"

using screentest::ScreenFixture;

namespace {

// Marker lines the launch writes to the log when it classifies the window. The ratio cases count
// them, because the design size alone can't show which branch ran: 1080x2160 gets the phone design
// without either line.
const char* const kTabletLine = "ipad+++++++++++++++++++++++++++++++++++++";
const char* const kPhoneLine = "iphone+++++++++++++++++++++++++++++++++++";
// The whole text expected in both debug files after a launch, so a launch that appended to an
// earlier run's records would fail the comparison.
const char* const kDebugHeader = "Init Debug Info \n\n";

// One window size with the layout the launch must derive from it. The two counts are how often the
// tablet and phone marker lines must appear in the log.
struct RatioCase {
    engine::Size window;
    engine::Size design;
    const char* uiFolder;
    size_t tabletLines;
    size_t phoneLines;
};

// GoogleTest finds this by argument-dependent lookup and prints the window for a failing case. It
// has to stay in the same namespace as the struct, or the parameter is printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const RatioCase& c) { return os << c.window; }

class HomeLaunch : public ScreenFixture {};

class LaunchRatio : public ScreenFixture, public ::testing::WithParamInterface<RatioCase> {};

}  // namespace

// The quotient is single precision and the constants double: 1400/1000 and
// 1800/1000 fall just below 1.4 and 1.8.
TEST_P(LaunchRatio, DesignSizeUiFolderAndLogLine) {
    const RatioCase& c = GetParam();
    ASSERT_TRUE(launch(c.window));

    EXPECT_EQ(winSize(), c.design);
    EXPECT_EQ(HubApplication::getDesignResolutionSize(), c.design);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrameSize(), c.window);
    EXPECT_EQ(ManagementCenter::GetInstance()->getUiPath(), c.uiFolder);
    EXPECT_EQ(logs().count(kTabletLine), c.tabletLines);
    EXPECT_EQ(logs().count(kPhoneLine), c.phoneLines);
    // Exact fit: the design rectangle is stretched in x and y independently.
    EXPECT_FLOAT_EQ(view->getScaleX(), c.window.width / c.design.width);
    // With the 1080x2160 window and the 750x1334 design, x is scaled by 1.44 and y by about 1.62,
    // so a uniform scale would fail here.
    EXPECT_FLOAT_EQ(view->getScaleY(), c.window.height / c.design.height);
}

// Height over width runs 1.33, 1.78, 2.0, 1.4 and 1.8. The last two sit on the limits and still
// count as tablet and phone. At 2.0 the window is past both limits and falls back to the phone
// layout with no marker line.
INSTANTIATE_TEST_SUITE_P(
    Windows, LaunchRatio,
    ::testing::Values(RatioCase{engine::Size(1536, 2048), engine::Size(1536, 2048), "ui_pad/", 1, 0},
                      RatioCase{engine::Size(1080, 1920), engine::Size(750, 1334), "ui/", 0, 1},
                      RatioCase{engine::Size(1080, 2160), engine::Size(750, 1334), "ui/", 0, 0},
                      RatioCase{engine::Size(1000, 1400), engine::Size(1536, 2048), "ui_pad/", 1, 0},
                      RatioCase{engine::Size(1000, 1800), engine::Size(750, 1334), "ui/", 0, 1}));

namespace {

// The later counter before and after one launch. When stored is false the key is never written and
// before is ignored, which stands for a first launch.
struct LaterCase {
    bool stored;
    int before;
    int after;
};

std::ostream& operator<<(std::ostream& os, const LaterCase& c) {
    return c.stored ? os << c.before : os << "absent";
}

class LaunchLaterCounter : public ScreenFixture, public ::testing::WithParamInterface<LaterCase> {};

}  // namespace

TEST_P(LaunchLaterCounter, CountsOnlyAfterLaterWasChosenAndWritesBack) {
    const LaterCase& c = GetParam();
    if (c.stored) {
        engine::UserDefault::getInstance()->setIntegerForKey("storage_later_times", c.before);
        ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
        // The value is flushed first and then the instance is dropped, so that the launch has to
        // take the counter from the settings file and not from memory.
        engine::UserDefault::destroyInstance();
    }
    ASSERT_TRUE(launch());

    EXPECT_EQ(StorageCenter::GetInstance()->getIntoAppAfaterChooseLater(), c.after);
    // Written through to the settings file, even when unchanged.
    engine::UserDefault::destroyInstance();
    // The key check tells a stored 0 from a missing entry, which matters for the case that starts
    // without the key. The default of -1 matches no expected count either.
    EXPECT_TRUE(engine::UserDefault::getInstance()->hasKey("storage_later_times"));
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("storage_later_times", -1), c.after);
}

// Counting starts at 100: 99 stays as it is, while 100 becomes 101 and 104 becomes 105. The
// largest int must stay put, since adding one would overflow a signed value.
INSTANTIATE_TEST_SUITE_P(Counter, LaunchLaterCounter,
                         ::testing::Values(LaterCase{false, 0, 0}, LaterCase{true, 99, 99},
                                           LaterCase{true, 100, 101}, LaterCase{true, 104, 105},
                                           LaterCase{true, 2147483647, 2147483647}));

TEST_F(HomeLaunch, LaunchRunsTheHomeSceneAndRestartsTheDebugLogs) {
    writeWritable("kiv/DebugInfoFire", "records of an earlier run\n");
    writeWritable("kiv/DebugInfoAd", "records of an earlier run\n");
    // Both director settings are put to values the launch must replace, so the checks below can't
    // pass on something that was already there.
    engine::Director::getInstance()->setDisplayStats(true);
    engine::Director::getInstance()->setAnimationInterval(0.5);

    ASSERT_TRUE(launch());

    engine::Director* director = engine::Director::getInstance();
    ASSERT_NE(scene(), nullptr);
    // Fatal on purpose: the next line calls front(), which is undefined on an empty vector.
    ASSERT_EQ(byClass("Main").size(), 1u);
    EXPECT_EQ(byClass("Main").front()->getParent(), scene());
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    // The host's view is kept.
    EXPECT_EQ(director->getOpenGLView()->getViewName(), "test");
    EXPECT_EQ(readWritable("kiv/DebugInfoFire"), kDebugHeader);
    EXPECT_EQ(readWritable("kiv/DebugInfoAd"), kDebugHeader);
    // The catalogue was read at launch.
    EXPECT_FALSE(FileManagement::GetInstance()->getAppSource().empty());
}

TEST_F(HomeLaunch, LaunchWithoutViewCreatesOneNamedFern) {
    // The application object is started directly here, not through the fixture's launch(), so that
    // it has to create the view itself.
    HubApplication app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());

    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "fern");
    // Without a surface there is no window shape to read: the phone layout.
    EXPECT_EQ(winSize(), screentest::kPhoneDesign);
    EXPECT_EQ(ManagementCenter::GetInstance()->getUiPath(), "ui/");
    EXPECT_EQ(byClass("Main").size(), 1u);
}

TEST_F(HomeLaunch, GlContextAttributes) {
    engine::GLContextAttrs other;
    // Each of the six fields starts at a value other than the one expected below, so a field that
    // initGLContextAttrs() left alone would show.
    other.redBits = other.greenBits = other.blueBits = other.alphaBits = 5;
    other.depthBits = other.stencilBits = 0;
    engine::GLView::setGLContextAttrs(other);

    HubApplication app;
    app.initGLContextAttrs();

    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
}

// In the background the frame loop stops, and with it the home scene's timers.
TEST_F(HomeLaunch, BackgroundStopsTheLoopUntilForeground) {
    // The launch raises 104 to 105, the count at which the home scene owes the second rate prompt.
    engine::UserDefault::getInstance()->setIntegerForKey("storage_later_times", 104);
    ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
    engine::UserDefault::destroyInstance();
    ASSERT_TRUE(launch());
    // Half a second is too short for the home scene's rate check, so the prompt is still pending
    // when the app goes to the background.
    step(0.5);

    app()->enterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    // Three seconds would be more than enough for the check if the timers still ran. The counter
    // staying at 105 and the popup status at 0 show that they don't.
    step(3.0);
    StorageCenter* storage = StorageCenter::GetInstance();
    EXPECT_EQ(storage->getIntoAppAfaterChooseLater(), 105);
    EXPECT_EQ(storage->getPopupInHomeStatus(), 0);

    app()->enterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    // Together with the half second before the background this reaches the check: the prompt is
    // raised and the counter goes back to 0.
    step(0.5);
    EXPECT_EQ(storage->getPopupType(), "rate_us2");
    EXPECT_EQ(storage->getIntoAppAfaterChooseLater(), 0);
}

TEST_F(HomeLaunch, ForegroundAfterStoreVisitShowsFirstRatePromptOnce) {
    ASSERT_TRUE(launch());
    step(1.2);  // past the home scene's own rate check
    StorageCenter* storage = StorageCenter::GetInstance();
    // What the story page's get-it button leaves behind.
    storage->setGitItStatus(100);
    storage->setGotoStoreAndBackHomeStatus(100);

    app()->enterBackground();
    step(1.0);
    app()->enterForeground();

    // Coming to the foreground with both flags at 100 raises the prompt and moves both to 50, the
    // state that keeps it from being raised again.
    EXPECT_EQ(storage->getGitItStatus(), 50);
    EXPECT_EQ(storage->getPopupType(), "rate_us1");
    EXPECT_EQ(storage->getPopupInHomeStatus(), 100);
    EXPECT_EQ(storage->getGotoStoreAndBackHomeStatus(), 50);
    ASSERT_EQ(byClass("PopupLayer").size(), 1u);
    EXPECT_EQ(byClass("PopupLayer").front()->getParent(), scene());
    EXPECT_EQ(byClass("PopupLayer").front()->getLocalZOrder(), 30);

    // Persisted: a later launch would not owe it either.
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("storage_get_it", -1), 50);

    // The type is cleared so that a second prompt would be noticed by setting it again. The first
    // prompt is not closed, so a count of one PopupLayer at the end means none was added.
    storage->setPopupType("");
    app()->enterBackground();
    app()->enterForeground();
    step(0.2);
    EXPECT_EQ(storage->getPopupType(), "");
    EXPECT_EQ(storage->getGitItStatus(), 50);
    EXPECT_EQ(byClass("PopupLayer").size(), 1u);
}

TEST_F(HomeLaunch, ForegroundWithoutPendingGetItShowsNothing) {
    ASSERT_TRUE(launch());
    step(1.2);
    StorageCenter* storage = StorageCenter::GetInstance();
    // 50 is what an already shown prompt leaves and 0 is a status with nothing owed. Neither may
    // change or raise a prompt.
    for (int status : {50, 0}) {
        SCOPED_TRACE(status);
        storage->setGitItStatus(status);
        storage->setGotoStoreAndBackHomeStatus(0);
        app()->enterBackground();
        app()->enterForeground();
        step(0.2);
        EXPECT_EQ(storage->getGitItStatus(), status);
        EXPECT_EQ(storage->getPopupType(), "");
        EXPECT_EQ(storage->getPopupInHomeStatus(), 0);
        EXPECT_EQ(storage->getGotoStoreAndBackHomeStatus(), 0);
        EXPECT_TRUE(byClass("PopupLayer").empty());
    }
}

TEST_F(HomeLaunch, SplashShowsItsPictureThenTheHomeScene) {
    // No launch runs in this test, so the design size and picture folder that a launch would
    // choose are set by hand before the scene is built.
    useDesignSize(screentest::kPhoneDesign, "ui/");
    engine::Director::getInstance()->runWithScene(Starup::createScene());

    ASSERT_EQ(byClass("Starup").size(), 1u);
    std::vector<engine::Node*> splash = byPicture("starup.png");
    ASSERT_EQ(splash.size(), 1u);
    EXPECT_EQ(splash.front()->getDescriptionPicture(), "kiv/res/language/english/ui/starup.png");
    EXPECT_EQ(splash.front()->getPosition(), engine::Vec2(375, 667));
    EXPECT_EQ(splash.front()->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));

    // The splash must survive 59 frames and give way to the home scene on the 60th, so both sides
    // of the change are pinned.
    frames(59);
    EXPECT_EQ(byClass("Starup").size(), 1u);
    frames(1);
    EXPECT_TRUE(byClass("Starup").empty());
    EXPECT_EQ(byClass("Main").size(), 1u);
}

// The exit prompt's confirm button ends hub itself, with status 0.
TEST_F(HomeLaunch, ExitPromptEndsHubWithStatusZero) {
    // The confirm button ends the whole process, so hub runs as a child and the test process
    // survives to read its status. Without a built hub the test is skipped, not failed.
    const std::string hub = HubProcess::kDefaultHub;
    if (access(hub.c_str(), X_OK) != 0) GTEST_SKIP() << "build the hub target first: " << hub;

    // Where the yes button is: the right half of the centred panel's bottom edge.
    engine::Sprite* panel = engine::Sprite::create("kiv/res/language/english/ui/popup.png");
    engine::Sprite* yes = engine::Sprite::create("kiv/res/language/english/ui/yes_btn.png");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(yes, nullptr);
    const engine::Size p = panel->getContentSize();
    const engine::Size y = yes->getContentSize();
    // Centre of a button flush with the panel's right and bottom edges, the panel being centred at
    // (375, 667). With a panel 600 wide and a button 300 wide, x is 375 + 300 - 150 = 525.
    const float yesX = 375 + p.width / 2 - y.width / 2;
    const float yesY = 667 - p.height / 2 + y.height / 2;

    const std::string dump = writableDir() + "after.json";
    std::ostringstream script;
    // The dump comes after the tap on purpose: its file would exist if hub were still running a
    // second later.
    script << "wait 1.2\nkey back\nwait 0.5\ntap " << yesX << " " << yesY << "\nwait 1\ndump " << dump
           << "\n";
    const std::string scriptFile = writable().writeText("exit.txt", script.str());
    // Hub gets its own subfolder for its data, apart from the script. The 1080x1920 window selects
    // the phone layout, which the tap point was worked out for.
    const HubProcess run = HubProcess::run(writableDir(),
                                           {"--no-render", "--window", "1080x1920", "--writable",
                                            writableDir() + "hubdata", "--script", scriptFile},
                                           120, hub);

    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string console = run.out + run.err;
    EXPECT_NE(console.find("====KeyCode1111"), std::string::npos) << console;
    // The run ended at the tap: the script's last line never ran.
    EXPECT_FALSE(writableExists("after.json"));
}
