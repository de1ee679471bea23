// The host session: the folders of the options, the JVM's call log, and a
// launch that ends and launches again, as the monkey relaunches the app.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "TestReset.h"
#include "app/support/ScreenFixture.h"
#include "cli/Options.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "jvm/JvmHost.h"
#include "scene/SceneQuery.h"
#include "session/HostSession.h"

namespace {

using desktop::HostSession;

// Takes a HostSession through its life: setting up folders from the options, starting Java,
// launching the app, ending it and launching again. Most of what it touches belongs to the whole
// process, namely the FileUtils paths, the TMPDIR variable, the running JVM and the Application
// and Director instances. The tests therefore check what a step leaves behind as well as what it
// returns. Folders made for a session are tied to its lifetime, which is why sessions sit in
// blocks of their own.
class HostSessionTest : public screentest::ScreenFixture {};

TEST_F(HostSessionTest, FoldersComeFromTheOptionsAndABadOneChangesNothing) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string error;
    {
        desktop::Options o;
        // Two levels that need not exist yet: the session creates the missing parents as well.
        o.writable = writableDir() + "made/here";
        HostSession session;
        ASSERT_TRUE(session.setUpFolders(o, "", error)) << error;
        EXPECT_TRUE(std::filesystem::is_directory(o.writable));
        EXPECT_EQ(files->getWritablePath(), o.writable + "/");
        EXPECT_EQ(session.temporaryFolder(), "");
    }

    const std::string before = files->getWritablePath();
    struct Bad {
        std::string assets, writable, javaLog, error;
    };
    // A plain file where a folder is needed: a path below it can neither be created as a folder
    // nor opened as a log.
    assets().writeText("a-file", "x");
    const std::string notAPack = writableDir() + "not-a-pack";
    // A folder that exists but lacks kiv/, so it fails as a pack and not as a missing path. It
    // serves again below as a log path that is a directory.
    std::filesystem::create_directories(notAPack + "/res");
    const std::string fifo = writableDir() + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string notAZip = assets().writeText("pack.zip", "not a zip");
    // Each row breaks one option. In the two log rows the writable folder is usable, yet the
    // writable path must stay as it was: nothing is applied until every option has passed.
    for (const Bad& bad : {
             Bad{assetDir() + "missing", "", "",
                 "the assets folder " + assetDir() + "missing does not exist"},
             Bad{notAPack, "", "", "the assets folder " + notAPack + " is not a pack: it has no kiv/ folder"},
             Bad{fifo, "", "", "the assets path " + fifo + " is neither a folder nor an archive"},
             Bad{notAZip, "", "",
                 "the assets archive " + notAZip + ": not a zip archive, or cut short (Not a zip archive)"},
             Bad{"", assetDir() + "a-file/w", "",
                 "the writable folder " + assetDir() + "a-file/w cannot be created"},
             Bad{"", writableDir() + "w", notAPack,
                 "--java-log: cannot open " + notAPack + ": Is a directory"},
             Bad{"", writableDir() + "w", assetDir() + "a-file/calls.jsonl",
                 "--java-log: cannot open " + assetDir() + "a-file/calls.jsonl: Not a directory"},
         }) {
        desktop::Options o;
        o.assets = bad.assets;
        o.writable = bad.writable;
        o.javaLog = bad.javaLog;
        HostSession session;
        EXPECT_FALSE(session.setUpFolders(o, "hub-session-test", error));
        EXPECT_EQ(error, bad.error);
        EXPECT_EQ(files->getWritablePath(), before);
        EXPECT_EQ(files->getAssetRoot(), assetDir());
        // The rows without a writable folder would get a temporary one; after a refusal the
        // session must not report any.
        EXPECT_EQ(session.temporaryFolder(), "");
    }
}

TEST_F(HostSessionTest, ATemporaryWritableFolderGoesWithTheSessionUnlessKept) {
    std::string error, removed, kept;
    const char* tmpdir = std::getenv("TMPDIR");
    // Copied into a string, because the pointer from getenv may not survive the changes to the
    // environment below. The variable is put back at the end for the tests that follow in this
    // process.
    const std::string savedTmpdir = tmpdir ? tmpdir : "";
    unsetenv("TMPDIR");
    {
        HostSession session;
        ASSERT_TRUE(session.setUpFolders(desktop::Options(), "hub-session-test", error)) << error;
        removed = session.temporaryFolder();
        // rfind with position 0 can only match at the start, so this is a prefix test. What
        // follows the prefix differs from session to session.
        EXPECT_EQ(removed.rfind("/tmp/hub-session-test-", 0), 0u) << removed;
        EXPECT_TRUE(std::filesystem::is_directory(removed));
        EXPECT_EQ(engine::FileUtils::getInstance()->getWritablePath(), removed + "/");
    }
    // Leaving the block destroyed the session, and the folder went with it.
    EXPECT_FALSE(std::filesystem::exists(removed));
    {
        HostSession session;
        ASSERT_TRUE(session.setUpFolders(desktop::Options(), "hub-session-test", error)) << error;
        kept = session.temporaryFolder();
        session.keepTemporaryFolder();
    }
    EXPECT_NE(kept, removed);
    EXPECT_TRUE(std::filesystem::is_directory(kept));
    // A kept folder is no longer the session's to delete, so the test removes it.
    std::filesystem::remove_all(kept);
    // TMPDIR says where temporary folders go.
    setenv("TMPDIR", writableDir().c_str(), 1);
    {
        HostSession session;
        ASSERT_TRUE(session.setUpFolders(desktop::Options(), "hub-session-test", error)) << error;
        EXPECT_EQ(session.temporaryFolder().rfind(writableDir() + "hub-session-test-", 0), 0u)
            << session.temporaryFolder();
        EXPECT_TRUE(std::filesystem::is_directory(session.temporaryFolder()));
    }
    if (savedTmpdir.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", savedTmpdir.c_str(), 1);
}

TEST_F(HostSessionTest, TheJavaLogNamesTheCallLogOverAJavaProp) {
    desktop::Options o;
    // Both options name a call log and javaLog must win, while the unrelated property still gets
    // through.
    o.javaProps = {{"callLog", "/tmp/not-this.jsonl"}, {"deviceType", "2"}};
    o.javaLog = "calls-here.jsonl";
    std::string error;
    ASSERT_TRUE(HostSession::startJava(o, error)) << error;
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The relative name is made absolute against the current folder before Java sees it.
    EXPECT_EQ(desktop::JvmHost::getSystemProperty("callLog"), std::string(cwd) + "/calls-here.jsonl");
    EXPECT_EQ(desktop::JvmHost::getSystemProperty("deviceType"), "2");

    // Another class path than the running JVM's is refused with the path named.
    o.javaClasspath = desktop::JvmHost::minimalClassPath();
    EXPECT_FALSE(HostSession::startJava(o, error));
    EXPECT_EQ(error, "the Java side cannot be started (class path " + o.javaClasspath + ")");
}

TEST_F(HostSessionTest, EndLeavesNothingRunningAndALaunchAfterItIsANewApp) {
    HostSession session;
    HostSession::Launch how;
    how.window = screentest::kPhoneWindow;
    std::string error;
    ASSERT_TRUE(session.launch(how, error)) << error;
    engine::Application* first = session.app();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(session.surface(), nullptr);
    // Without a surface kind in the launch there is still a surface, but no renderer and no
    // window, so frames are stepped undrawn.
    EXPECT_EQ(session.renderer(), nullptr);
    EXPECT_FALSE(session.driver().canRender());
    EXPECT_FALSE(session.hasWindow());
    session.driver().stepFrames(2);
    EXPECT_NE(desktop::findShownNode({false, "menu.png"}), nullptr);

    session.end();
    EXPECT_EQ(session.app(), nullptr);
    EXPECT_EQ(session.surface(), nullptr);
    // end() must also clear the process-wide instances, or the next launch would meet the old
    // scene and app.
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), nullptr);

    // The second launch runs in the same process, so this comes after end() and before launch().
    forgetProcessState();
    ASSERT_TRUE(session.launch(how, error)) << error;
    EXPECT_NE(session.app(), nullptr);
    // Compared with the current instance and not with first, since a new object may get the old
    // address.
    EXPECT_EQ(engine::Application::getInstance(), session.app());
    session.driver().stepFrames(2);
    EXPECT_NE(desktop::findShownNode({false, "menu.png"}), nullptr);
}

}  // namespace
