// What the app finds in its writable folder cannot stop a launch: a FIFO (or
// anything else that is no regular file) as the settings file, as a debug
// log file or as an overriding picture is refused with one line each.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/Scenario.h"
#include "support/TempDir.h"

namespace {

TEST(WritableFolder, FifosInPlaceOfItsFilesDoNotBlockTheLaunch) {
    Scenario s;
    s.dir().makeDir("w/kiv/res/language/english/ui");
    for (const char* name :
         {"settings.json", "kiv/DebugInfoFire", "kiv/DebugInfoAd", "kiv/res/language/english/ui/nav.png"})
        ASSERT_EQ(::mkfifo((s.writable() + name).c_str(), 0644), 0) << name;

    // The menu button sends an analytics event, which the debug log records.
    ASSERT_PLAYED(run, s.launchText("fifos", "wait 1.5\ndump launch.json\ntap @menu.png\nwait 1\nquit\n"));
    EXPECT_NE(run.console.find("SETTINGS: " + s.writable() +
                               "settings.json is unusable (not a regular file (a FIFO))"),
              std::string::npos)
        << run.console;
    EXPECT_TRUE(run.consoleHas("DebugMessage : can not start " + s.writable() +
                               "kiv/DebugInfoFire: not a regular file (a FIFO)"))
        << run.console;
    // A failed record names the file and the reason.
    EXPECT_TRUE(
        run.consoleHas("文件写入失败: " + s.writable() + "kiv/DebugInfoFire: not a regular file (a FIFO)"))
        << run.console;
    // The packaged bar is shown in place of the FIFO.
    const SceneTree scene = s.dump("launch.json");
    ASSERT_TRUE(scene.ok && scene.root) << scene.error;
    const SceneNode* bar = scene.root->byPicture("nav.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->picture, "kiv/res/language/english/ui/nav.png");
}

}  // namespace
