// The writable-folder probe answers from a cache, yet sees every change made
// to the folder while the app runs, by anyone, at the very next lookup.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "Config/ResourcePath.h"
#include "app/support/AppFixture.h"

namespace {

namespace fs = std::filesystem;

class ProbeCacheTest : public apptest::AppFixture {
protected:
    const std::string packaged = "kiv/res/language/english/ui/nav.png";
    std::string copy() const { return writableDir() + packaged; }
    std::string lookup() { return ResourcePath::screen("nav.png"); }

    // Written with the C library, as another program would: nothing of
    // the app knows about it.
    void writeOutside(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fputs("x", f);
        std::fclose(f);
    }
};

TEST_F(ProbeCacheTest, CopyAddedWhileRunningIsFoundAtTheNextLookup) {
    // Looked up many times with nothing there (the cache is warm), then each
    // change below shows at once.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lookup(), packaged);
    writeOutside(copy());
    EXPECT_EQ(lookup(), copy());
    EXPECT_EQ(lookup(), copy());
    ASSERT_EQ(::unlink(copy().c_str()), 0);
    EXPECT_EQ(lookup(), packaged);
    // Into a folder that now exists and was listed empty.
    writeOutside(copy());
    EXPECT_EQ(lookup(), copy());
}

TEST_F(ProbeCacheTest, EveryWayAFileCanArriveOrLeaveIsSeen) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool found;
    };
    const Case cases[] = {
        {"renamed into place",
         [this] {
             writeOutside(writableDir() + "kiv/res/language/english/ui/nav.tmp");
             ASSERT_EQ(
                 std::rename((writableDir() + "kiv/res/language/english/ui/nav.tmp").c_str(), copy().c_str()),
                 0);
         },
         true},
        {"a whole folder tree moved in",
         [this] {
             writeOutside(writableDir() + "staging/english/ui/nav.png");
             fs::create_directories(writableDir() + "kiv/res/language");
             fs::rename(writableDir() + "staging/english", writableDir() + "kiv/res/language/english");
         },
         true},
        {"its folder renamed away",
         [this] {
             writeOutside(copy());
             EXPECT_EQ(lookup(), copy());
             fs::rename(writableDir() + "kiv/res", writableDir() + "kiv/old");
         },
         false},
        {"an ancestor replaced by another tree",
         [this] {
             writeOutside(writableDir() + "kiv/res/language/english/ui/other.png");
             EXPECT_EQ(lookup(), "kiv/res/language/english/ui/nav.png");
             writeOutside(writableDir() + "next/res/language/english/ui/nav.png");
             fs::rename(writableDir() + "kiv", writableDir() + "gone");
             fs::rename(writableDir() + "next", writableDir() + "kiv");
         },
         true},
        {"a hard link made",
         [this] {
             writeOutside(writableDir() + "elsewhere.png");
             fs::create_directories(fs::path(copy()).parent_path());
             ASSERT_EQ(::link((writableDir() + "elsewhere.png").c_str(), copy().c_str()), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(writableDir() + "kiv");
        fs::remove_all(writableDir() + "gone");
        EXPECT_EQ(lookup(), packaged);
        c.change();
        EXPECT_EQ(lookup(), c.found ? copy() : packaged);
    }
}

TEST_F(ProbeCacheTest, WritableFolderReplacedOrChangedIsFollowed) {
    EXPECT_EQ(lookup(), packaged);
    // The folder itself removed and made again with the copy inside.
    fs::remove_all(writableDir());
    writeOutside(copy());
    EXPECT_EQ(lookup(), copy());

    // Another writable folder: its own files count, not the old one's.
    TempDir other;
    engine::FileUtils::getInstance()->setWritablePath(other.path());
    EXPECT_EQ(lookup(), packaged);
    writeOutside(other.path() + packaged);
    EXPECT_EQ(lookup(), other.path() + packaged);
    engine::FileUtils::getInstance()->setWritablePath(writableDir());
    EXPECT_EQ(lookup(), copy());
}

TEST_F(ProbeCacheTest, OnlyARegularFileIsACopy) {
    EXPECT_EQ(lookup(), packaged);
    // A folder of that name, then a file where a folder of the path should be.
    fs::create_directories(copy());
    EXPECT_EQ(lookup(), packaged);
    fs::remove_all(writableDir() + "kiv");
    writeOutside(writableDir() + "kiv/res/language/english");
    EXPECT_EQ(lookup(), packaged);
    fs::remove(writableDir() + "kiv/res/language/english");
    writeOutside(copy());
    EXPECT_EQ(lookup(), copy());
}

}  // namespace
