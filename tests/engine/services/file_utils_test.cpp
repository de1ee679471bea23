// FileUtils: folders, path resolution, reading and directory creation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/LogCapture.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class MediaFileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = fu()->getAssetRoot();
        fu()->setAssetRoot(dir_.path());
        fu()->setWritablePath(dir_.file("writable"));
    }
    void TearDown() override {
        fu()->setAssetRoot(savedRoot_);
        fu()->setWritablePath("");
    }
    static FileUtils* fu() { return FileUtils::getInstance(); }

    TempDir dir_;
    std::string savedRoot_;
};

TEST_F(MediaFileUtilsTest, FoldersAreStoredWithOneTrailingSlash) {
    fu()->setAssetRoot(dir_.file("assets"));
    EXPECT_EQ(fu()->getAssetRoot(), dir_.file("assets/"));
    fu()->setAssetRoot(dir_.file("assets/"));
    EXPECT_EQ(fu()->getAssetRoot(), dir_.file("assets/"));

    fu()->setWritablePath(dir_.file("w"));
    EXPECT_EQ(fu()->getWritablePath(), dir_.file("w/"));
    fu()->setWritablePath(dir_.file("w2/"));
    EXPECT_EQ(fu()->getWritablePath(), dir_.file("w2/"));
}

TEST_F(MediaFileUtilsTest, WritableFolderIsCreatedWithItsParentsOnFirstUse) {
    fu()->setWritablePath(dir_.file("deep/er/storyhub"));
    EXPECT_FALSE(fu()->isDirectoryExist(dir_.file("deep")));
    const std::string w = fu()->getWritablePath();
    EXPECT_EQ(w, dir_.file("deep/er/storyhub/"));
    EXPECT_TRUE(fu()->isDirectoryExist(w));
}

TEST_F(MediaFileUtilsTest, DefaultWritableFolderFollowsXdgThenHome) {
    // The host names the app, and so the folder.
    fu()->setAppName("storyhub");
    {
        ScopedEnv xdg("XDG_DATA_HOME", dir_.file("xdg").c_str());
        fu()->setWritablePath("");
        EXPECT_EQ(fu()->getWritablePath(), dir_.file("xdg/storyhub/"));
        EXPECT_TRUE(fu()->isDirectoryExist(dir_.file("xdg/storyhub")));
    }
    // Without XDG_DATA_HOME, or with a relative one (which XDG says to
    // ignore), the folder is under ~/.local/share.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "relative/dir"}) {
        SCOPED_TRACE(xdgValue ? xdgValue : "(unset)");
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        ScopedEnv home("HOME", dir_.file("home").c_str());
        fu()->setWritablePath("");
        EXPECT_EQ(fu()->getWritablePath(), dir_.file("home/.local/share/storyhub/"));
        EXPECT_TRUE(fu()->isDirectoryExist(dir_.file("home/.local/share/storyhub")));
    }
    fu()->setAppName("");
}

// Without HOME the home is the user database's, as a login shell would set
// it: never a folder that every user shares, such as /tmp.
TEST_F(MediaFileUtilsTest, WithoutHomeTheDefaultIsInTheUsersHomeFromTheUserDatabase) {
    const struct passwd* user = ::getpwuid(::getuid());
    if (!user || !user->pw_dir || user->pw_dir[0] != '/') GTEST_SKIP() << "this user has no home folder";
    const std::string home = user->pw_dir;
    // A name of its own: the folder is made in the real home, and removed.
    fu()->setAppName("storyhub-home-test");
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv noHome("HOME", nullptr);
        fu()->setWritablePath("");
        const std::string folder = fu()->getWritablePath();
        EXPECT_EQ(folder, (home.back() == '/' ? home : home + "/") + ".local/share/storyhub-home-test/");
        ::rmdir(folder.c_str());
        ScopedEnv emptyHome("HOME", "");
        fu()->setWritablePath("");
        EXPECT_EQ(fu()->getWritablePath(), folder);
        ::rmdir(folder.c_str());
    }
    fu()->setAppName("");
}

// The folder is tried again at every use while it cannot be made (it may
// appear later), and said once.
TEST_F(MediaFileUtilsTest, AWritableFolderThatCannotBeMadeIsSaidOnceAndTriedAgain) {
    dir_.writeText("in-the-way", "x");
    fu()->setWritablePath(dir_.file("in-the-way/storyhub"));
    LogCapture log;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fu()->getWritablePath(), dir_.file("in-the-way/storyhub/"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"FILEIO: cannot create directory " +
                                                    dir_.file("in-the-way/storyhub/") + ": " +
                                                    dir_.file("in-the-way") + " is not a directory"});
    ASSERT_EQ(::unlink(dir_.file("in-the-way").c_str()), 0);
    EXPECT_EQ(fu()->getWritablePath(), dir_.file("in-the-way/storyhub/"));
    EXPECT_TRUE(fu()->isDirectoryExist(dir_.file("in-the-way/storyhub")));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(MediaFileUtilsTest, DefaultWritableFolderIsNamedAfterTheAppOrElseTheProgram) {
    ScopedEnv xdg("XDG_DATA_HOME", dir_.file("xdg").c_str());
    fu()->setWritablePath("");
    EXPECT_EQ(fu()->getAppName(), program_invocation_short_name);
    EXPECT_EQ(fu()->getWritablePath(), dir_.file("xdg/") + program_invocation_short_name + "/");
    // Named after the default was first used: the default follows the name.
    fu()->setAppName("reader");
    EXPECT_EQ(fu()->getWritablePath(), dir_.file("xdg/reader/"));
    // A folder set by hand stays whatever the name.
    fu()->setWritablePath(dir_.file("mine"));
    fu()->setAppName("other");
    EXPECT_EQ(fu()->getWritablePath(), dir_.file("mine/"));
    fu()->setAppName("");
}

TEST_F(MediaFileUtilsTest, RelativePathsResolveAgainstTheAssetRoot) {
    EXPECT_EQ(fu()->fullPathForFilename("kiv/Source.json"), dir_.file("kiv/Source.json"));
    EXPECT_EQ(fu()->fullPathForFilename("/abs/olute.png"), "/abs/olute.png");
    EXPECT_EQ(fu()->fullPathForFilename(""), "");
    EXPECT_TRUE(fu()->isAbsolutePath("/x"));
    EXPECT_FALSE(fu()->isAbsolutePath("x/y"));

    dir_.writeText("kiv/Source.json", "{}");
    EXPECT_TRUE(fu()->isFileExist("kiv/Source.json"));
    EXPECT_TRUE(fu()->isFileExist(dir_.file("kiv/Source.json")));
    EXPECT_FALSE(fu()->isFileExist("kiv"));  // a directory is not a file
    EXPECT_FALSE(fu()->isFileExist("kiv/none.json"));
    EXPECT_FALSE(fu()->isFileExist(""));
    EXPECT_TRUE(fu()->isDirectoryExist("kiv"));
    EXPECT_TRUE(fu()->isDirectoryExist(dir_.file("kiv/")));
    EXPECT_FALSE(fu()->isDirectoryExist("kiv/Source.json"));
}

TEST_F(MediaFileUtilsTest, ReadsWholeFilesByteForByte) {
    const std::vector<uint8_t> bytes = {0, 1, 2, 0xff, 0, '\n', 'x'};
    dir_.writeBytes("data.bin", bytes);
    EXPECT_EQ(fu()->getDataFromFile("data.bin"), bytes);
    EXPECT_EQ(fu()->getStringFromFile(dir_.file("data.bin")), std::string(bytes.begin(), bytes.end()));

    std::string big(300000, 'a');
    big[123456] = 'b';
    dir_.writeText("big.txt", big);
    EXPECT_EQ(fu()->getStringFromFile("big.txt"), big);

    dir_.writeText("empty.txt", "");
    EXPECT_TRUE(fu()->getDataFromFile("empty.txt").empty());
    EXPECT_TRUE(fu()->getDataFromFile("missing.txt").empty());
    EXPECT_EQ(fu()->getStringFromFile(dir_.path()), "");  // a directory reads as nothing
}

TEST_F(MediaFileUtilsTest, CreateDirectoryMakesParentsAndAcceptsExisting) {
    EXPECT_TRUE(fu()->createDirectory(dir_.file("a/b/c")));
    EXPECT_TRUE(fu()->isDirectoryExist(dir_.file("a/b/c")));
    EXPECT_TRUE(fu()->createDirectory(dir_.file("a/b/c/")));  // already there
    EXPECT_TRUE(fu()->createDirectory("rel/dir"));            // under the asset root
    EXPECT_TRUE(fu()->isDirectoryExist(dir_.file("rel/dir")));

    // A file in the way fails with one line.
    dir_.writeText("blocker", "x");
    LogCapture logs;
    EXPECT_FALSE(fu()->createDirectory(dir_.file("blocker/sub")));
    EXPECT_EQ(logs.countContaining("FILEIO: "), 1u);
    EXPECT_FALSE(fu()->createDirectory(""));
}

TEST_F(MediaFileUtilsTest, RemoveFileRemovesOnlyFiles) {
    const std::string f = dir_.writeText("log/DebugInfoFire", "x");
    EXPECT_TRUE(fu()->removeFile(f));
    EXPECT_FALSE(fu()->isFileExist(f));
    EXPECT_FALSE(fu()->removeFile(f));  // already gone, quietly
    LogCapture logs;
    EXPECT_FALSE(fu()->removeFile(dir_.file("log")));
    EXPECT_EQ(logs.countContaining("FILEIO: "), 1u);
    EXPECT_TRUE(fu()->isDirectoryExist(dir_.file("log")));
}

// Picture names come from the pack's content file: none of them may lead the
// app to a file outside the pack, by "../" or by a link. The same holds for
// the writable folder, whose copies override the pack's files.
class PackConfinementTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = fu()->getAssetRoot();
        dir_.writeText("outside.txt", "secret");
        dir_.writePng("outside.png", 2, 2);
        dir_.writePng("assets/kiv/real.png", 2, 2);
        dir_.makeDir("assets/kiv/sub");
        dir_.makeDir("writable");
        ASSERT_EQ(::symlink("../../outside.png", dir_.file("assets/kiv/link-out.png").c_str()), 0);
        ASSERT_EQ(::symlink("real.png", dir_.file("assets/kiv/link-in.png").c_str()), 0);
        ASSERT_EQ(::symlink(dir_.path().c_str(), dir_.file("assets/kiv/linkdir").c_str()), 0);
        ASSERT_EQ(::symlink("../outside.txt", dir_.file("writable/link-out.txt").c_str()), 0);
        fu()->setAssetRoot(dir_.file("assets"));
        fu()->setWritablePath(dir_.file("writable"));
        TextureCache::getInstance()->removeAllTextures();
    }
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        fu()->setAssetRoot(savedRoot_);
        fu()->setWritablePath("");
    }
    static FileUtils* fu() { return FileUtils::getInstance(); }

    TempDir dir_;
    std::string savedRoot_;
};

TEST_F(PackConfinementTest, FilesOutsideThePackOrTheWritableFolderAreRefusedWithOneLine) {
    struct Case {
        std::string path;
        bool readable;
    };
    const Case cases[] = {
        {"kiv/real.png", true},
        {"kiv/sub/../real.png", true},  // "../" that stays inside is fine
        {"kiv/link-in.png", true},      // so is a link to a file of the pack
        {"kiv/../../outside.png", false},
        {"kiv/sub/../../../outside.txt", false},
        {"kiv/link-out.png", false},
        {"kiv/linkdir/outside.txt", false},
        {dir_.file("assets/kiv/../../outside.png"), false},
        {fu()->getWritablePath() + "../outside.txt", false},
        {fu()->getWritablePath() + "link-out.txt", false},
        // Absolute paths elsewhere are no file of the pack: the app names
        // them itself (a default font), not the content file.
        {dir_.file("outside.txt"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fu()->isFileExist(c.path), c.readable);
        LogCapture logs;
        EXPECT_EQ(fu()->getDataFromFile(c.path).empty(), !c.readable);
        if (c.readable) {
            EXPECT_EQ(logs.lines().size(), 0u);
        } else {
            ASSERT_EQ(logs.lines().size(), 1u);
            EXPECT_EQ(logs.lines()[0].rfind("FILEIO: cannot read ", 0), 0u) << logs.lines()[0];
            EXPECT_NE(logs.lines()[0].find("it lies outside the "), std::string::npos) << logs.lines()[0];
        }
    }
}

TEST_F(PackConfinementTest, APictureOutsideThePackIsNeverShown) {
    for (const std::string path : {"kiv/../../outside.png", "kiv/link-out.png"}) {
        SCOPED_TRACE(path);
        LogCapture logs;
        EXPECT_EQ(TextureCache::getInstance()->addImage(path), nullptr);
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.lines()[0].rfind("TEXTURE: cannot read ", 0), 0u) << logs.lines()[0];
    }
    EXPECT_NE(TextureCache::getInstance()->addImage("kiv/link-in.png"), nullptr);
}

TEST(FileUtilsNormaliseInside, TakesOutDotsAndRefusesClimbingOut) {
    struct Case {
        const char* in;
        bool inside;
        const char* normal;
    };
    const Case cases[] = {
        {"kiv/res/ui/nav.png", true, "kiv/res/ui/nav.png"},
        {"kiv/./res//ui/../ui_pad/nav.png", true, "kiv/res/ui_pad/nav.png"},
        {"kiv/..", true, ""},
        {"", true, ""},
        {"..", false, ""},
        {"kiv/../../x", false, ""},
        {"a/b/../../../x", false, ""},
        {"/etc/passwd", false, ""},
        {"...", true, "..."},  // a name, not a climb
        {"..x/y", true, "..x/y"},
    };
    for (const Case& c : cases) {
        std::string normal = "junk";
        EXPECT_EQ(FileUtils::normaliseInside(c.in, normal), c.inside) << c.in;
        if (c.inside) {
            EXPECT_EQ(normal, c.normal) << c.in;
        }
    }
}

TEST_F(MediaFileUtilsTest, NoRegularFileIsOpenedAndNoneBlocksTheRead) {
    const std::string fifo = dir_.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string why;
    EXPECT_EQ(fu()->access(fifo, &why), FileUtils::Access::REFUSED);
    EXPECT_EQ(why, "not a regular file (a FIFO)");
    // Neither for reading nor for writing: a FIFO with no reader refuses a
    // writer at once instead of waiting for one.
    EXPECT_EQ(fu()->openFile(fifo, O_RDONLY, &why), -1);
    EXPECT_EQ(why, "not a regular file (a FIFO)");
    EXPECT_EQ(fu()->openFile(fifo, O_WRONLY | O_CREAT | O_APPEND, &why), -1);
    EXPECT_EQ(why, "not a regular file (a FIFO)");
    EXPECT_EQ(fu()->openFile(dir_.path(), O_RDONLY, &why), -1);
    EXPECT_EQ(why, "not a regular file (a folder)");
    EXPECT_EQ(fu()->openFile(dir_.file("none"), O_RDONLY, &why), -1);
    EXPECT_EQ(why, "");  // missing is no refusal
}

TEST_F(MediaFileUtilsTest, AWholeFileReadStopsAtItsLimit) {
    dir_.writeText("ten.txt", "0123456789");
    LogCapture logs;
    EXPECT_EQ(fu()->getStringFromFile("ten.txt", 10), "0123456789");
    EXPECT_EQ(logs.lines().size(), 0u);
    EXPECT_EQ(fu()->getStringFromFile("ten.txt", 9), "");
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0], "FILEIO: cannot read " + dir_.file("ten.txt") +
                                   ": 10 bytes, more than the 9 bytes it may have");
    EXPECT_EQ(FileUtils::kMaxFileBytes, size_t(128) << 20);
}

TEST_F(MediaFileUtilsTest, OpenFileTruncatesOnlyAFileThatPassedTheRules) {
    const std::string f = dir_.writeText("log.txt", "old");
    std::string why;
    const int fd = fu()->openFile(f, O_WRONLY | O_CREAT | O_TRUNC, &why);
    ASSERT_GE(fd, 0) << why;
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    EXPECT_EQ(fu()->getStringFromFile(f), "new");
    // Created when missing, blocking again once open.
    const int created = fu()->openFile(dir_.file("fresh.txt"), O_WRONLY | O_CREAT | O_APPEND, &why);
    ASSERT_GE(created, 0) << why;
    EXPECT_EQ(::fcntl(created, F_GETFL) & O_NONBLOCK, 0);
    ::close(created);
    EXPECT_TRUE(fu()->isFileExist(dir_.file("fresh.txt")));
}

}  // namespace
