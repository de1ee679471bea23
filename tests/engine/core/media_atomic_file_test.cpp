// writeFileAtomically: a whole new file or the old one, never a mix, and no
// temporary left behind.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

using engine::writeFileAtomically;

namespace {

// Names in a folder without "." and "..", sorted because readdir promises no order. A folder that
// cannot be opened gives the same empty list as an empty one.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(AtomicFile, WritesAndReplacesWholeFiles) {
    TempDir dir;
    const std::string path = dir.file("a.json");
    std::string why = "untouched";
    // The reason is written only on failure, so a value set beforehand must survive a success.
    ASSERT_TRUE(writeFileAtomically(path, "first", &why));
    EXPECT_EQ(why, "untouched");
    EXPECT_EQ(readFile(path), "first");
    // The explicit length of 7 keeps the bytes after the NUL; built from the plain literal, the
    // string would end at "se".
    ASSERT_TRUE(writeFileAtomically(path, std::string("se\0cond", 7)));
    EXPECT_EQ(readFile(path), std::string("se\0cond", 7));
    ASSERT_TRUE(writeFileAtomically(path, ""));
    EXPECT_EQ(readFile(path), "");
    // A temporary left by a process that died mid-write is taken over.
    dir.writeText("a.json.tmp", "half");
    ASSERT_TRUE(writeFileAtomically(path, "third"));
    EXPECT_EQ(readFile(path), "third");
    // The listing proves that a.json.tmp is gone as well, which reading a.json alone would not
    // show.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"a.json"});
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string old = "{\"kept\": true}\n";
    const std::string path = dir.writeText("keep/target", old);
    const std::string folder = dir.file("keep/");
    ASSERT_FALSE(path.empty());

    // Each case sets up its own obstacle and removes it again, so the loop can expect the same
    // folder listing after every one.
    const struct {
        const char* what;
        std::function<void(std::string&, bool&)> write;  // sets the reason and the result
        const char* why;                                 // the reason's start
    } cases[] = {
        {"the target is a directory",
         [&](std::string& why, bool& ok) {
             ASSERT_EQ(::mkdir((folder + "dir").c_str(), 0755), 0);
             // Here the temporary can be written in full and only the last step fails, hence the
             // "rename: " prefix; dir.tmp must still be removed.
             ok = writeFileAtomically(folder + "dir", "new", &why);
             EXPECT_EQ(entries(folder + "dir"), std::vector<std::string>{});
             ::rmdir((folder + "dir").c_str());
         },
         "rename: Is a directory"},
        {"the temporary's name is a directory",
         [&](std::string& why, bool& ok) {
             ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0755), 0);
             ok = writeFileAtomically(path, "new", &why);
             ::rmdir((path + ".tmp").c_str());
         },
         "Is a directory"},
        {"the folder is missing",
         [&](std::string& why, bool& ok) { ok = writeFileAtomically(folder + "no/such/file", "new", &why); },
         "No such file or directory"},
        {"the disk fills up mid-write",
         [&](std::string& why, bool& ok) {
             // 100000 bytes against a limit of 4096 make the write fail part-way, when a partial
             // temporary already exists.
             withFileSizeLimit(4096, [&] { ok = writeFileAtomically(path, std::string(100000, 'x'), &why); });
         },
         "write: File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        // Starts true so that a case which stops early at its ASSERT, which leaves only the
        // lambda, still fails below.
        bool ok = true;
        c.write(why, ok);
        EXPECT_FALSE(ok);
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(entries(folder), std::vector<std::string>{"target"});
    }
    // chmod does not stop root; without root a read-only folder refuses too.
    if (::geteuid() != 0) {
        // The target itself stays writable, so overwriting it in place would succeed and be
        // caught. The call below is an EXPECT, so the mode is restored even when it fails.
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        std::string why;
        EXPECT_FALSE(writeFileAtomically(path, "new", &why));
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(why, "Permission denied");
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(entries(folder), std::vector<std::string>{"target"});
    }
}
