// The Java host against hub: a JVM that loads libstoryhub.so and drives it
// as an activity does (touches in pixels, Android key codes, pause and
// resume with the GL context lost) writes, script for script, the same
// dumps, screenshots and Java calls as hub.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/HubProcess.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace {

// One finished run and the folder it ran in. The dir ends in a separator, because callers append
// file names to it directly.
struct Played {
    HubProcess process;
    std::string dir;
};

// Plays `script` in a folder of its own (its files land there), on a fresh
// writable folder, through hub or through the Java host.
Played play(const TempDir& root, const std::string& who, const std::string& window,
            const std::string& script) {
    const std::string dir = root.makeDir(who);
    // The folder has to be made first, as the script goes inside it. Its path comes back in the
    // error lines of a failing script, which is why the failure test expects dir plus
    // "script.txt:".
    const std::string path = root.writeText(who + "/script.txt", script);
    // Both programs get these same arguments, so a difference in output comes from the program or
    // its assets. The writable folder lies inside the run's own dir, which keeps settings stored
    // by one run out of the other.
    const std::vector<std::string> args = {"--script",   path,      "--window",   window,
                                           "--writable", dir + "w", "--java-log", dir + "calls.jsonl"};
    if (who == "hub") {
        std::vector<std::string> hubArgs = args;
        // Here the assets are a plain folder, while the Java host below reads an archive. Equal
        // dumps therefore also show that both sources yield the same content.
        hubArgs.insert(hubArgs.end(), {"--assets", STORYHUB_ASSETS_DIR});
        return {HubProcess::run(dir, hubArgs, 120), dir};
    }
    // The launcher is handed to the shell as an argument, so it needs no execute permission of its
    // own.
    std::vector<std::string> command = {"/bin/sh", STORYHUB_JAVA_HOST};
    command.insert(command.end(), args.begin(), args.end());
    command.insert(command.end(), {"--assets", STORYHUB_ASSETS_ARCHIVE});
    return {HubProcess::runHere(dir, command, 120 * realTimeScale()), dir};
}

class JavaHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A sanitized library cannot be loaded into a JVM that is not.
        if (STORYHUB_SANITIZED) GTEST_SKIP() << "the JVM is not built with the sanitizers";
    }
};

// Runs each script twice in separate folders, then compares the files it wrote and the recorded
// Java calls byte for byte.
TEST_F(JavaHostTest, AScriptGivesTheSameDumpsPicturesAndJavaCallsAsThroughHub) {
    // The files list names what the script's screenshot and dump commands write. It is kept by
    // hand: an output added to a script but not to its list would go uncompared.
    struct Case {
        const char* what;
        const char* window;
        std::string script;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"a story page and back, at a phone's size",
         "1080x1920",
         "wait 1.5\nscreenshot home.png\ndump home.json\ntap @crimoath_cover.png\nwait 0.5\n"
         "screenshot story.png\ndump story.json\nkey back\nwait 0.5\ndump back.json\n",
         {"home.png", "home.json", "story.png", "story.json", "back.json"}},
        {"the store visit and the rate prompt",
         "270x480",
         "wait 1.5\ntap @moonvows_cover.png\nwait 0.5\ntap @getit_btn.png\nwait 0.2\nbackground\nwait 20\n"
         "foreground\nwait 0.5\nscreenshot rate.png\ndump rate.json\ntap @later_btn.png\nwait 0.5\n"
         "dump after.json\n",
         {"rate.png", "rate.json", "after.json"}},
        {"the carousel swiped and the grid dragged",
         "270x480",
         "wait 1.5\ndrag 600 1020 200 1020 0.3\nwait 1\ndump swiped.json\ndrag 375 400 375 700 0.5\nwait 3\n"
         "screenshot dragged.png\ndump dragged.json\n",
         {"swiped.json", "dragged.png", "dragged.json"}},
        {"the side menu and its prompt",
         "270x480",
         "wait 1.5\ntap @menu.png\nwait 0.5\nscreenshot menu.png\ntap @\"Rate Us\"\nwait 0.3\n"
         "screenshot prompt.png\ndump prompt.json\ntap @yes_btn.png\nwait 0.5\ndump rated.json\nquit\n",
         {"menu.png", "prompt.png", "prompt.json", "rated.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh root per case lets the folder names "hub" and "host" be used again and carries
        // no settings over to the next script.
        TempDir root;
        const Played hub = play(root, "hub", c.window, c.script);
        const Played host = play(root, "host", c.window, c.script);
        ASSERT_EQ(hub.process.status, 0) << hub.process.err;
        ASSERT_EQ(host.process.status, 0) << host.process.err;
        for (const std::string& file : c.files) {
            const std::string a = readFile(hub.dir + file), b = readFile(host.dir + file);
            // Two empty reads would compare equal, so an output that was not written has to stop
            // the test here.
            ASSERT_FALSE(a.empty()) << file;
            // Compared as a bool so that a mismatch does not print the bytes of a PNG.
            EXPECT_TRUE(a == b) << file << " differs through the Java host";
        }
        const std::string calls = readFile(hub.dir + "calls.jsonl");
        // Guards the comparison below: two logs without an entry would match and prove nothing.
        EXPECT_NE(calls.find("\"class\":\"AppActivity\""), std::string::npos) << calls;
        EXPECT_EQ(readFile(host.dir + "calls.jsonl"), calls);
    }
}

TEST_F(JavaHostTest, ThePauseLosesTheContextAndTheFrameAfterTheResumeIsTheFrameBefore) {
    const char* const screens[] = {
        "wait 1.5\n",
        "wait 1.5\ntap @crimoath_cover.png\nwait 0.5\n",
        "wait 1.5\nkey back\nwait 0.5\n",
    };
    for (const char* screen : screens) {
        SCOPED_TRACE(screen);
        TempDir root;
        // No wait stands between the two screenshots, so the pause and resume are what could
        // change the picture.
        const Played host = play(
            root, "host", "270x480",
            std::string(screen) + "screenshot before.png\nbackground\nforeground\nscreenshot after.png\n");
        ASSERT_EQ(host.process.status, 0) << host.process.err;
        // This line shows that the context really was made again. Equal pictures from a context
        // that had survived would pass without testing the rebuild.
        EXPECT_NE(
            host.process.err.find("ACTIVITY: a new GL context; pictures, labels and programs are made again"),
            std::string::npos)
            << host.process.err;
        const std::string before = readFile(host.dir + "before.png");
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(before == readFile(host.dir + "after.png"))
            << "the frame changed across the lost context";
    }
}

TEST_F(JavaHostTest, AScriptThatFailsFailsWithHubsLineAndStatus) {
    struct Case {
        std::string script, line;
    };
    const std::vector<Case> cases = {
        {"wait 1\njump\n", "script.txt:2: unknown command 'jump'"},
        {"tap 1\n", "script.txt:1: usage: tap X Y"},
        {"wait 0.5\ntap @nowhere.png\n", "script.txt:2: no shown node shows the picture nowhere.png"},
        {"wait 0.5\nbackground\nscreenshot x.png\n",
         "script.txt:3: screenshot: the app is in the background (its GL context is gone)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir root;
        const Played hub = play(root, "hub", "270x480", c.script);
        const Played host = play(root, "host", "270x480", c.script);
        EXPECT_EQ(hub.process.status, 2);
        // The status has to come through the shell and the JVM unchanged to match hub's 2.
        EXPECT_EQ(host.process.status, 2);
        // The two runs have different script paths, so the expected line is built from the run's
        // own dir. The closing newline makes sure the message ends where hub's does.
        for (const Played* r : {&hub, &host})
            EXPECT_NE(r->process.err.find("SCRIPT: " + r->dir + c.line + "\n"), std::string::npos)
                << r->process.err;
    }
}

}  // namespace
