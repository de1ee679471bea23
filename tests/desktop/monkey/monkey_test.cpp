// The random-input exerciser: its numbers, its event stream, its checks and
// its report, against the real app on the sample pack.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Storage/StorageCenter.h"
#include "app/support/ScreenFixture.h"
#include "cli/Options.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "monkey/Monkey.h"
#include "monkey/MonkeyCommand.h"
#include "monkey/OfflineNetwork.h"
#include "pack/CataloguePacks.h"
#include "support/HubProcess.h"
#include "support/TempDir.h"

namespace {

using desktop::Monkey;
using desktop::MonkeyEvent;
using desktop::MonkeyEvents;
using desktop::MonkeyKind;
using desktop::MonkeyRandom;

std::vector<std::string> firstEvents(uint64_t seed, int n) {
    MonkeyEvents events(seed);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(desktop::describeEvent(events.next(), engine::Size(750, 1334)));
    return out;
}

TEST(MonkeyRandom, DrawsTheSameNumbersWithEveryStandardLibrary) {
    // The standard fixes mt19937_64's output: its 10000th value from the
    // default seed is 9981545732273789042.
    MonkeyRandom standard(5489u);
    uint64_t v = 0;
    for (int i = 0; i < 10000; ++i) v = standard.next();
    EXPECT_EQ(v, 9981545732273789042ull);

    // Our distributions are plain arithmetic on those values, checked here
    // against the engine's raw output.
    std::mt19937_64 raw(42);
    MonkeyRandom r(42);
    for (int i = 0; i < 1000; ++i) {
        const uint64_t expected = raw();
        // 2^64 mod 10 is 6: a draw below 6 is refused and the next one used.
        const uint64_t below = r.below(10);
        if (expected < 6) {
            EXPECT_EQ(below, raw() % 10);
        } else {
            EXPECT_EQ(below, expected % 10);
        }
    }
    MonkeyRandom u(7);
    std::mt19937_64 rawU(7);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(u.unit(), double(rawU() >> 11) / 9007199254740992.0);
}

TEST(MonkeyRandom, StaysInsideItsRanges) {
    MonkeyRandom r(3);
    std::map<long, int> seen;
    for (int i = 0; i < 20000; ++i) {
        const long v = r.between(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        ++seen[v];
        const double d = r.unit();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    EXPECT_EQ(seen.size(), 5u);
    for (const auto& kv : seen) EXPECT_NEAR(kv.second, 4000, 300) << "value " << kv.first;
    EXPECT_EQ(r.below(0), 0u);
    EXPECT_EQ(r.below(1), 0u);
}

TEST(MonkeyEvents, ASeedGivesTheSameStreamAndAnotherSeedAnother) {
    EXPECT_EQ(firstEvents(11, 500), firstEvents(11, 500));
    EXPECT_NE(firstEvents(11, 50), firstEvents(12, 50));
}

TEST(MonkeyEvents, MixesEveryKindWithMostlyShortWaitsAndSomeLongOnes) {
    MonkeyEvents events(1);
    std::map<MonkeyKind, int> kinds;
    int longWaits = 0, shortWaits = 0, waits = 0;
    for (int i = 0; i < 100000; ++i) {
        const MonkeyEvent e = events.next();
        ++kinds[e.kind];
        for (const engine::Vec2& p : {e.from, e.to}) {
            ASSERT_GE(p.x, 0.f);
            ASSERT_LE(p.x, 1.f);
            ASSERT_GE(p.y, 0.f);
            ASSERT_LE(p.y, 1.f);
        }
        if (e.kind == MonkeyKind::BACK) {
            EXPECT_EQ(e.key, engine::KeyCode::BACK);
        }
        if (e.kind == MonkeyKind::KEY) {
            EXPECT_NE(e.key, engine::KeyCode::BACK);
            EXPECT_NE(e.key, engine::KeyCode::NONE);
        }
        if (e.kind == MonkeyKind::WAIT) {
            ++waits;
            if (e.seconds >= 30) ++longWaits;
            if (e.seconds < 3) ++shortWaits;
        }
    }
    EXPECT_EQ(kinds.size(), size_t(desktop::kMonkeyKinds));
    EXPECT_GT(kinds[MonkeyKind::TAP], kinds[MonkeyKind::BUTTON]);
    EXPECT_GT(shortWaits, waits * 3 / 4);
    EXPECT_GT(longWaits, waits / 40);  // about one wait in twenty
}

// The real app on the sample pack, folders and the JVM from the screen fixture.
class MonkeyRun : public screentest::ScreenFixture {
protected:
    desktop::OfflineNetwork offline_;

    // `checks`: the screen checks that fail the run; the tests of the run's
    // own machinery leave them out, so that only their injected fault counts.
    static Monkey::Settings settings(long events, uint64_t seed, const std::string& checks = "") {
        Monkey::Settings s;
        s.events = events;
        s.seed = seed;
        s.checks = checks;
        return s;
    }
};

TEST_F(MonkeyRun, AShortRunPassesAndASeedRepeatsItsSummary) {
    std::string firstReport;
    {
        Monkey first(settings(2000, 1, "abcdj"));
        ASSERT_TRUE(first.run());
        const Monkey::Summary& s = first.summary();
        EXPECT_FALSE(s.failed) << first.report();
        EXPECT_EQ(s.eventsRun, 2000);
        // A run of this length gets everywhere.
        for (const char* screen : {"Main", "IntroduceLayer", "PopupLayer", "SharePopupLayer",
                                   "SidePulllLayer", "VorlWebViewLayer", "DebugLayer"})
            EXPECT_TRUE(s.screens.count(screen)) << screen << "\n" << first.report();
        EXPECT_EQ(s.recoveries, 40);
        EXPECT_GT(s.largestScene, s.homeNodes);
        EXPECT_LE(s.largestScene, s.nodeBound);
        // The screen checks saw each of their cases.
        const desktop::MonkeyOracle::Figures& f = first.oracle().figures();
        EXPECT_GT(f.quietFrames, 0) << first.report();
        EXPECT_GT(f.dialogFrames, 0) << first.report();
        EXPECT_GT(f.storiesOpened, 40) << first.report();
        EXPECT_GT(f.carouselRests, 1000) << first.report();
        EXPECT_GT(f.labelLooks, 1000) << first.report();
        firstReport = first.report();
    }
    // Everything again from a fresh install: the same run, event for event.
    std::filesystem::remove_all(writableDir());
    std::filesystem::create_directories(writableDir());
    Monkey second(settings(2000, 1, "abcdj"));
    ASSERT_TRUE(second.run());
    EXPECT_EQ(firstReport, second.report());
}

// A walk over catalogues: each stretch of events runs on its pack, launched
// afresh, with the node bounds of its own fresh home.
TEST_F(MonkeyRun, WalksItsCataloguesInTurn) {
    desktop::CataloguePacks packs;
    std::string error;
    ASSERT_TRUE(packs.make("mixed", STORYHUB_ASSETS_DIR, error)) << error;
    Monkey::Settings s = settings(250, 3, "abcdj");
    s.catalogues = {packs.folders()[1], packs.folders()[4]};  // 2 and 300 stories
    s.catalogueNames = {"2", "300"};
    s.eventsPerCatalogue = 100;
    Monkey monkey(s);
    std::vector<size_t> grid;
    monkey.setExtraCheck([&](long) {
        grid.push_back(FileManagement::GetInstance()->getDisplayAreaPicSource().size());
        return std::string();
    });
    ASSERT_TRUE(monkey.run());
    EXPECT_FALSE(monkey.summary().failed) << monkey.report();
    ASSERT_EQ(grid.size(), 250u);
    for (size_t i = 0; i < grid.size(); ++i)
        EXPECT_EQ(grid[i], (i / 100) % 2 ? 300u : 2u) << "event " << i + 1;
    EXPECT_EQ(monkey.summary().catalogueEvents, (std::map<std::string, long>{{"2", 150}, {"300", 100}}));
    EXPECT_NE(monkey.report().find("\n  catalogues: 2 150, 300 100\n"), std::string::npos) << monkey.report();
    // The largest scene is reported with its own catalogue's bound.
    EXPECT_LE(monkey.summary().largestScene, monkey.summary().nodeBound);
    EXPECT_EQ(monkey.summary().nodeBound, Monkey::kNodeFactor * monkey.summary().homeNodes);
}

TEST_F(MonkeyRun, PlaysTheStreamOfItsSeed) {
    std::vector<std::string> played;
    Monkey monkey(settings(120, 21));
    monkey.setEventObserver([&](long, const MonkeyEvent& e) {
        played.push_back(desktop::describeEvent(e, engine::Size(750, 1334)));
    });
    ASSERT_TRUE(monkey.run());
    EXPECT_EQ(played, firstEvents(21, 120));
}

TEST_F(MonkeyRun, AFailureNamesTheSeedAndTheEventThatReproduceIt) {
    Monkey monkey(settings(500, 5));
    monkey.setExtraCheck([](long i) { return i == 37 ? std::string("an injected fault") : std::string(); });
    ASSERT_TRUE(monkey.run());
    const Monkey::Summary& s = monkey.summary();
    EXPECT_TRUE(s.failed);
    EXPECT_EQ(s.failedAt, 37);
    EXPECT_EQ(s.eventsRun, 37);
    const std::string report = monkey.report();
    EXPECT_NE(report.find("monkey: seed 5, 37 of 500 events, FAILED\n"), std::string::npos) << report;
    EXPECT_NE(report.find("MONKEY: failed at event 37 (seed 5): an injected fault\n"), std::string::npos)
        << report;
    // With screen checks left out, the replay leaves them out too.
    EXPECT_NE(report.find("MONKEY: reproduce with: MONKEY_CHECKS= hub --monkey 37 --seed 5\n"),
              std::string::npos)
        << report;
    // The last events, the failing one last.
    const std::vector<std::string> events = firstEvents(5, 37);
    EXPECT_NE(report.find("    37 " + events.back() + "\n  last console lines:"), std::string::npos)
        << report;
    EXPECT_NE(report.find("    26 " + events[25] + "\n"), std::string::npos) << report;
}

TEST_F(MonkeyRun, AStuckFlagFailsTheNextRecoveryCheck) {
    // The web page flag with no web page: nothing on the screen can clear it.
    Monkey monkey(settings(200, 8));
    monkey.setExtraCheck([](long i) {
        if (i == 60) StorageCenter::GetInstance()->setWebStatus(true);
        return std::string();
    });
    ASSERT_TRUE(monkey.run());
    EXPECT_TRUE(monkey.summary().failed);
    EXPECT_EQ(monkey.summary().failedAt, 100);
    EXPECT_NE(monkey.summary().failure.find("not back to accepting taps after 24 recovery steps"),
              std::string::npos)
        << monkey.summary().failure;
    EXPECT_NE(monkey.summary().failure.find("webStatus=1"), std::string::npos) << monkey.summary().failure;
}

TEST_F(MonkeyRun, ASceneThatKeepsGrowingFailsAtOnce) {
    Monkey monkey(settings(200, 8));
    monkey.setExtraCheck([](long i) {
        if (i == 10) {
            engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
            for (int n = 0; n < 2000; ++n) scene->addChild(engine::Node::create());
        }
        return std::string();
    });
    ASSERT_TRUE(monkey.run());
    EXPECT_TRUE(monkey.summary().failed);
    EXPECT_EQ(monkey.summary().failedAt, 11);
    EXPECT_NE(monkey.summary().failure.find("nodes, more than the bound"), std::string::npos)
        << monkey.summary().failure;
}

TEST_F(MonkeyRun, SomethingLeftBehindAtTheIdleHomeFailsTheRecoveryCheck) {
    // Three nodes are far below the bound, but the idle home must be as fresh.
    Monkey monkey(settings(200, 8));
    monkey.setExtraCheck([](long i) {
        if (i == 48) {
            engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
            for (int n = 0; n < 3; ++n) scene->addChild(engine::Node::create());
        }
        return std::string();
    });
    ASSERT_TRUE(monkey.run());
    EXPECT_TRUE(monkey.summary().failed);
    EXPECT_EQ(monkey.summary().failedAt, 50);
    EXPECT_NE(monkey.summary().failure.find("3 more than when freshly built (Node 3)"), std::string::npos)
        << monkey.summary().failure;
}

TEST_F(MonkeyRun, WithTheContextLostEveryTripToTheBackgroundComparesTheFramesAround) {
    Monkey::Settings s = settings(400, 3, "abcd");
    s.loseContext = true;
    s.window = engine::Size(270, 480);
    Monkey monkey(s);
    long backgrounds = 0;
    monkey.setEventObserver(
        [&](long, const MonkeyEvent& e) { backgrounds += e.kind == MonkeyKind::BACKGROUND; });
    ASSERT_TRUE(monkey.run());
    const Monkey::Summary& sum = monkey.summary();
    EXPECT_FALSE(sum.failed) << monkey.report();
    ASSERT_GT(backgrounds, 5);
    EXPECT_EQ(sum.contextLosses, backgrounds);
    // Only a return that raised something new is not compared.
    EXPECT_GT(sum.framesCompared, backgrounds / 2) << monkey.report();
    EXPECT_NE(monkey.report().find("  GL contexts lost and made again: " + std::to_string(backgrounds) +
                                   " (frames compared " + std::to_string(sum.framesCompared) + ")\n"),
              std::string::npos)
        << monkey.report();
}

TEST_F(MonkeyRun, FramesDrawnWhereTheyChangedAreCheckedAgainstWholeOnes) {
    // A seed's events as a window draws them: damage, cuts and copies agree
    // with a frame that leaves nothing out, in and out of the background.
    Monkey::Settings s = settings(300, 4, "abcd");
    s.checkFrames = true;
    s.window = engine::Size(270, 480);
    Monkey monkey(s);
    long backgrounds = 0;
    monkey.setEventObserver(
        [&](long, const MonkeyEvent& e) { backgrounds += e.kind == MonkeyKind::BACKGROUND; });
    ASSERT_TRUE(monkey.run());
    EXPECT_FALSE(monkey.summary().failed) << monkey.report();
    EXPECT_GT(backgrounds, 0);
    EXPECT_EQ(monkey.summary().framesChecked, 300);
    EXPECT_EQ(monkey.summary().framesWithEveryQuad, 300 / Monkey::kEveryQuadEvery);
    EXPECT_NE(
        monkey.report().find("  frames drawn where they changed, checked against whole ones: 300 (with every "
                             "quad: 37)\n"),
        std::string::npos)
        << monkey.report();
}

TEST_F(MonkeyRun, ATargetThatLostPixelsTheRendererCountsOnFailsTheFrameCheck) {
    // Pixels of the bar's corner, which no frame redraws while the home
    // waits, overwritten behind the renderer's back: a window would show
    // them, so the next check must see them.
    Monkey::Settings s = settings(20, 1, "abcd");
    s.checkFrames = true;
    s.window = engine::Size(270, 480);
    Monkey monkey(s);
    monkey.setEventSource([](long) {
        MonkeyEvent e;
        e.kind = MonkeyKind::WAIT;
        e.seconds = 0.1;
        return e;
    });
    monkey.setExtraCheck([](long i) {
        if (i == 5) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 478, 3, 2);
            glClearColor(1.f, 0.f, 1.f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        return std::string();
    });
    ASSERT_TRUE(monkey.run());
    const Monkey::Summary& sum = monkey.summary();
    ASSERT_TRUE(sum.failed) << monkey.report();
    EXPECT_EQ(sum.failedAt, 6);
    EXPECT_NE(sum.failure.find("differs from the scene drawn whole: 6 pixels, within (0, 0)-(2, 1)"),
              std::string::npos)
        << sum.failure;
}

TEST(MonkeyOptions, TakesACountAndASeed) {
    desktop::Options o;
    std::string error;
    ASSERT_TRUE(desktop::parseOptions({"--monkey", "1000000", "--seed=18446744073709551615"}, o, error))
        << error;
    EXPECT_EQ(o.monkeyEvents, 1000000);
    EXPECT_EQ(o.monkeySeed, 18446744073709551615ull);
    ASSERT_TRUE(desktop::parseOptions({"--monkey=5"}, o, error)) << error;
    EXPECT_EQ(o.monkeySeed, 1u);

    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--monkey", "0"},
                                               {"--monkey", "-5"},
                                               {"--monkey", "ten"},
                                               {"--monkey", "5x"},
                                               {"--seed", "-1"},
                                               {"--seed", "18446744073709551616"},
                                               {"--monkey"}}) {
        EXPECT_FALSE(desktop::parseOptions(bad, o, error)) << bad[0];
        EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
    }
}

// A failure's replay command repeats what changes the run, one shell word a value.
TEST(MonkeyOptions, TheReplayCommandRepeatsWhatChangesTheRun) {
    desktop::Options o;
    EXPECT_EQ(desktop::replayOptions(o), "");
    o.assets = "/packs/my pack";
    o.javaClasspath = "/j/a.jar:/j/b.jar";
    o.javaProps = {{"androidVersion", "0"}, {"deviceType", "it's a phone"}};
    o.writable = "/w";  // a new folder is the replay's own
    o.javaLog = "calls.jsonl";
    o.loseContext = o.checkFrames = true;
    EXPECT_EQ(desktop::replayOptions(o),
              " --assets '/packs/my pack' --java-classpath /j/a.jar:/j/b.jar --java-prop androidVersion=0"
              " --java-prop 'deviceType=it'\\''s a phone' --lose-context --check-frames");
}

// hub itself: the summary on stdout, nothing of the Java side's chatter.
TEST(MonkeyProgram, HubRunsTheMonkeyAndPrintsItsSummary) {
    TempDir dir;
    // This is about what hub prints; the screen checks have tests of their own.
    setenv("MONKEY_CHECKS", "", 1);
    const HubProcess run =
        HubProcess::run(dir.path(), {"--monkey", "300", "--seed", "4", "--writable", dir.file("w")}, 300,
                        STORYHUB_HUB_BINARY);
    unsetenv("MONKEY_CHECKS");
    EXPECT_EQ(run.status, 0);
    const std::string& text = run.out;
    EXPECT_EQ(text.rfind("monkey: seed 4, 300 of 300 events, passed\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n  screens reached: "), std::string::npos) << text;
    EXPECT_NE(text.find("\n  largest scene: "), std::string::npos) << text;
    EXPECT_NE(text.find("\n  screen checks: covered frames "), std::string::npos) << text;
    EXPECT_EQ(text.find("[java]"), std::string::npos) << text;
    EXPECT_EQ(run.err.find("[java]"), std::string::npos) << run.err;
    // --writable keeps the run's settings.
    EXPECT_TRUE(std::filesystem::exists(dir.file("w/kiv/DebugInfoFire")));
}

}  // namespace
