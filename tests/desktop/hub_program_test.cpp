// The hub program end to end: exit status, messages and the files it writes.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "XvfbServer.h"
#include "cli/Options.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "jvm/JvmHost.h"
#include "support/HubProcess.h"
#include "support/TempDir.h"

namespace {

using Result = HubProcess;

// Starts the real hub binary once or more per test and judges it from outside, by exit status,
// both output streams and the files left behind. Each run has the test's temporary folder as its
// current folder, so a bare name in the arguments or a script and dir.file() of that name mean the
// same file. Refused options and failed starts end with 1, script errors and wrong usage of the
// check command with 2.
std::string slurp(const std::string& path) { return readFile(path); }

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Runs hub in `cwd` with the arguments; a run that hangs is killed.
Result runHub(const TempDir& cwd, const std::vector<std::string>& args) {
    return HubProcess::run(cwd.path(), args, 120, STORYHUB_HUB_BINARY);
}

TEST(HubProgram, HelpAndBadCommandLines) {
    TempDir dir;
    Result help = runHub(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--window WxH"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--java-prop NAME=VALUE"), std::string::npos);

    // Usage errors: status 2, the reason and where to look, nothing run.
    const std::pair<std::vector<std::string>, std::string> usage[] = {
        {{"--window", "12"}, "hub: --window wants WIDTHxHEIGHT in pixels (1 to 16384 each), not '12'\n"},
        {{"--no-render", "--bogus"}, "hub: unrecognized option '--bogus'\n"},
        {{"--no-render", "--", "--headless"}, "hub: extra operand '--headless'\n"},
        {{"check", "--bogus"}, "hub check: unrecognized option '--bogus'\n"},
        {{"check", "pack"}, "hub check: extra operand 'pack'\n"},
    };
    for (const auto& c : usage) {
        const Result bad = runHub(dir, c.first);
        EXPECT_EQ(bad.status, 2) << c.second;
        const std::string program = c.first[0] == "check" ? "hub check" : "hub";
        EXPECT_EQ(bad.err, c.second + "Try '" + program + " --help' for more information.\n");
        EXPECT_EQ(bad.out, "");
    }

    Result noAssets = runHub(dir, {"--no-render", "--assets", dir.file("missing")});
    EXPECT_EQ(noAssets.status, 1);
    EXPECT_NE(noAssets.err.find("HUB: the assets folder " + dir.file("missing") + " does not exist"),
              std::string::npos)
        << noAssets.err;
}

TEST(HubProgram, BadScriptsStopWithStatus2AndTheirLine) {
    TempDir dir;
    // The first line is valid, so the 2 in the expected message shows that script lines are
    // counted from 1.
    dir.writeText("bad.txt", "wait 1\njump 3 4\n");
    Result bad = runHub(dir, {"--no-render", "--writable", dir.file("w"), "--script", "bad.txt"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("SCRIPT: bad.txt:2: unknown command 'jump'\n"), std::string::npos) << bad.err;

    // The command itself is known here; it fails because --no-render leaves nothing to capture.
    dir.writeText("shot.txt", "screenshot s.png\n");
    Result shot = runHub(dir, {"--no-render", "--writable", dir.file("w"), "--script", "shot.txt"});
    EXPECT_EQ(shot.status, 2);
    EXPECT_NE(shot.err.find("SCRIPT: shot.txt:1: screenshot needs rendering"), std::string::npos) << shot.err;

    Result missing = runHub(dir, {"--no-render", "--script", "nothing.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("SCRIPT: nothing.txt: cannot read"), std::string::npos) << missing.err;
}

TEST(HubProgram, ScriptWritesScreenshotDumpAndLogs) {
    TempDir dir;
    // The dump comes after a single half-second wait, so its time must be 0.5: taking the
    // screenshot adds nothing to the script's clock. The last wait stands behind quit and is not
    // meant to run.
    dir.writeText("good.txt", "wait 0.5\nscreenshot shot.png\ndump scene.json\nquit\nwait 100\n");
    Result r = runHub(dir, {"--headless", "--window", "216x384", "--writable", dir.file("w"), "--script",
                            "good.txt", "--log", "hub.log", "--java-log", "calls.jsonl"});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string png = slurp(dir.file("shot.png"));
    // Decoding the file proves it is a readable image of the window's size, not just that
    // something was written. The texture belongs to the autorelease pool, so shot must not be used
    // after the drain below.
    engine::Texture2D* shot =
        engine::Texture2D::createWithData(std::vector<uint8_t>(png.begin(), png.end()), "shot.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getPixelsWide(), 216);
    EXPECT_EQ(shot->getPixelsHigh(), 384);
    engine::PoolManager::drain();

    rapidjson::Document dump;
    const std::string json = slurp(dir.file("scene.json"));
    dump.Parse(json.c_str());
    // This has to stop the test, because looking up members in a document that failed to parse
    // trips RapidJSON's own assertions.
    ASSERT_FALSE(dump.HasParseError()) << json.substr(0, 300);
    EXPECT_NEAR(dump["time"].GetDouble(), 0.5, 1e-9);
    EXPECT_EQ(dump["window"][0].GetDouble(), 216);
    EXPECT_EQ(dump["window"][1].GetDouble(), 384);
    EXPECT_TRUE(dump["root"].IsObject());

    // The Java side wrote its call log where it was told to.
    EXPECT_NE(slurp(dir.file("calls.jsonl")).find("{\"class\":"), std::string::npos);

    // The console log file holds what went to stderr, line for line.
    const std::string log = slurp(dir.file("hub.log"));
    // Without this check an empty log would pass the next one, since searching for an empty string
    // succeeds at position 0. Only the first line of the log is compared with stderr.
    EXPECT_FALSE(log.empty());
    EXPECT_NE(r.err.find(log.substr(0, log.find('\n'))), std::string::npos);
}

TEST(HubProgram, WithoutDisplayOrScriptItWritesAScreenshotAndSaysWhere) {
    TempDir dir;
    Result r = runHub(dir, {"--headless", "--window", "108x192", "--writable", dir.file("w")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard output is the result alone; the Java side's lines are diagnostics.
    EXPECT_EQ(r.out,
              "hub: no display; screenshot after 3 s written to " + dir.file("hub-screenshot.png") + "\n");
    EXPECT_NE(r.err.find("[java] AppActivity.getAndroidVesion() -> 1\n"), std::string::npos) << r.err;
    const std::string png = slurp(dir.file("hub-screenshot.png"));
    EXPECT_GT(png.size(), 100u);
}

TEST(HubProgram, ShortHelpAndVersion) {
    TempDir dir;
    Result help = runHub(dir, {"-h"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("--window WxH"), std::string::npos) << help.out;

    Result version = runHub(dir, {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    // The expected text is built from versionText(), so a new version number needs no edit here.
    EXPECT_EQ(version.out, std::string("hub ") + desktop::versionText() + "\n");
    EXPECT_EQ(version.err, "");
}

// Relative folders are the current folder's: nothing is looked for, or left
// behind, in the built-in assets.
TEST(HubProgram, RelativeAssetsAndWritableFoldersAreTheCurrentFoldersOnes) {
    TempDir dir;
    // The pack has its kiv folder but nothing in it, which is enough for a start with status 0 and
    // leads to the missing content message checked at the end.
    std::filesystem::create_directories(dir.file("pack/kiv"));
    Result r = runHub(dir, {"--no-render", "--assets", "pack", "--writable", "data"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/settings.json"))) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("pack/data")));
    EXPECT_FALSE(std::filesystem::exists(std::string(STORYHUB_ASSETS_DIR) + "/data"));
    // The pack has no content file: the app said so of this pack.
    EXPECT_NE(r.err.find("content file " + dir.file("pack/kiv/Source.json") + " is missing"),
              std::string::npos)
        << r.err;
}

// What cannot work stops the start with one line and a status; what the
// app can do without (a data folder that cannot be made) is said once.
TEST(HubProgram, WhatCannotWorkSaysSoOnce) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("folder"));
    dir.writeText("a-file", "x");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {{"--script", "folder"}, 2, "SCRIPT: folder: cannot read: Is a directory\n"},
        {{"--assets", "folder"},
         1,
         "HUB: the assets folder " + dir.file("folder") + " is not a pack: it has no kiv/ folder\n"},
        {{"--java-log", "folder"}, 1, "HUB: --java-log: cannot open folder: Is a directory\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--no-render", "--writable", dir.file("w")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = runHub(dir, args);
        EXPECT_EQ(r.status, c.status) << c.line;
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(r.out, "");
    }

    // The default folder, under a file: the run goes on in memory and says so
    // once, not at every use of the folder.
    setenv("XDG_DATA_HOME", dir.file("a-file").c_str(), 1);
    const Result r = runHub(dir, {"--no-render"});
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hub: ran 3 s without rendering\n");
    const std::string folder = dir.file("a-file/storyhub/");
    EXPECT_EQ(countOf(r.err, "HUB: the writable folder " + folder +
                                 " cannot be made; the app keeps its data in memory (--writable DIR names "
                                 "another)\n"),
              1u)
        << r.err;
    // Once for the folder, once for the app's own kiv/ in it.
    EXPECT_EQ(countOf(r.err, "FILEIO: cannot create directory"), 2u) << r.err;

    // A call log named through a property is the Java side's to open: it
    // says once that it cannot.
    const Result calls =
        runHub(dir, {"--no-render", "--writable", dir.file("w"), "--java-prop", "callLog=folder"});
    EXPECT_EQ(calls.status, 0) << calls.err;
    EXPECT_EQ(countOf(calls.err, "[java] cannot write the call log folder: "), 1u) << calls.err;
    EXPECT_GT(countOf(calls.err, "[java] AppActivity."), 1u) << calls.err;
}

TEST(HubProgram, AMissingJarInTheJavaClassPathStopsTheStart) {
    TempDir dir;
    // An empty file will do, as only existence matters here. The message names gone.jar alone, so
    // each entry between the colons is looked up by itself.
    dir.writeText("there.jar", "");
    Result r =
        runHub(dir, {"--no-render", "--writable", dir.file("w"), "--java-classpath", "there.jar:gone.jar"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "HUB: --java-classpath: gone.jar does not exist\n");
}

// The JVM starts while the surface is made; when it cannot start, hub still
// ends with its two lines and status 1, before the app ran or wrote anything.
TEST(HubProgram, AJvmThatCannotStartStopsTheStartWithItsTwoLines) {
    TempDir dir;
    dir.writeText("shot.txt", "screenshot shot.png\n");
    dir.writeText("wait.txt", "wait 1\n");
    const std::string jar = desktop::JvmHost::defaultClassPath();
    const std::string tail = "JVM: cannot start the Java VM (error -6) with class path " + jar +
                             "\nHUB: the Java side cannot be started (class path " + jar + ")\n";
    // An option the JVM refuses, for the children only.
    struct RefusedJvmOption {
        RefusedJvmOption() { setenv("JAVA_TOOL_OPTIONS", "-XX:+NoSuchOptionForTheTest", 1); }
        ~RefusedJvmOption() { unsetenv("JAVA_TOOL_OPTIONS"); }
    } refused;
    for (const std::vector<std::string>& mode : std::vector<std::vector<std::string>>{
             {"--script", "shot.txt"}, {"--no-render", "--script", "wait.txt"}, {"--headless"}}) {
        std::vector<std::string> args = {"--window",         "216x384", "--writable", dir.file("w"),
                                         "--java-classpath", jar,       "--java-log", "calls.jsonl"};
        args.insert(args.end(), mode.begin(), mode.end());
        Result r = runHub(dir, args);
        EXPECT_EQ(r.status, 1) << mode[0];
        ASSERT_GE(r.err.size(), tail.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
        // Before them, only the JVM's own words on the refused option.
        for (const char* ours : {"APP:", "JNI:", "HUB: no", "SCRIPT:", "state1"})
            EXPECT_EQ(r.err.find(ours), std::string::npos) << ours << " in " << r.err;
        EXPECT_EQ(r.out, "") << mode[0];
        EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("calls.jsonl")));
    }
    // In window mode (a display), the same lines and status.
    Xvfb display;
    std::string why;
    if (!display.start(why)) GTEST_SKIP() << "no Xvfb: " << why;
    Result window =
        runHub(dir, {"--window", "216x384", "--writable", dir.file("w"), "--java-classpath", jar});
    EXPECT_EQ(window.status, 1);
    ASSERT_GE(window.err.size(), tail.size()) << window.err;
    EXPECT_EQ(window.err.substr(window.err.size() - tail.size()), tail) << window.err;
    EXPECT_EQ(window.err.find("HUB: no window"), std::string::npos) << window.err;
}

TEST(HubProgram, CheckTakesARelativeAssetsFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("pack"));
    Result relative = runHub(dir, {"check", "--assets", "pack"});
    EXPECT_EQ(relative.status, 1) << relative.err;
    EXPECT_EQ(relative.out.rfind("checking " + dir.file("pack") + "/\n", 0), 0u) << relative.out;
}

}  // namespace

namespace {

// A script's debug log records are stamped on the virtual clock, so two runs
// of one script write the same bytes whenever they run.
TEST(HubProgram, ScriptRunsStampDebugRecordsOnTheVirtualClock) {
    TempDir dir;
    // The tap comes at 1.5 virtual seconds and its record reads 0:0:1, so the stamp drops the
    // fraction.
    dir.writeText("open.txt", "wait 1.5\ntap @moonvows_cover.png\nwait 0.5\nquit\n");
    std::string first;
    // Each run gets a writable folder of its own, so the second starts without the first one's
    // records or settings.
    for (const char* folder : {"w1", "w2"}) {
        Result r = runHub(dir, {"--no-render", "--writable", dir.file(folder), "--script", "open.txt"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string records = slurp(dir.file(std::string(folder) + "/kiv/DebugInfoFire"));
        EXPECT_NE(records.find("2026/1/1/0:0:1:firebase: select_content (western, MOONVOWS)"),
                  std::string::npos)
            << records;
        // The first pass compares the records with themselves; the second is the one that compares
        // two runs.
        if (first.empty()) first = records;
        EXPECT_EQ(records, first);
    }
}

}  // namespace
