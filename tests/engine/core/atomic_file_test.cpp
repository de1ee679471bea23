// writeFileAtomically: a whole new file or the old one, never a mix, and no
// temporary left behind.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Checks saving through a temporary file by looking at the folder afterwards as well as at the
// result. Each test works in its own TempDir, makes a save succeed or fail, then compares the
// file's bytes and the folder's listing, so that a leftover temporary shows up as an extra name.
// The last two tests cover numbered copies beside a file and the clearing of temporaries whose
// process has ended.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
        ::closedir(d);
    }
    // readdir gives names in no set order, and the tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(AtomicFile, WritesAndReplacesWholeFiles) {
    TempDir dir;
    const std::string path = dir.file("a.json");
    std::string why = "untouched";
    ASSERT_TRUE(writeFileAtomically(path, "first", &why));
    // The reason is written only on failure; success leaves the caller's string alone.
    EXPECT_EQ(why, "untouched");
    EXPECT_EQ(readFile(path), "first");
    // The length is given because the literal would otherwise end at its zero byte; all 7 bytes
    // must reach the file.
    ASSERT_TRUE(writeFileAtomically(path, std::string("se\0cond", 7)));
    EXPECT_EQ(readFile(path), std::string("se\0cond", 7));
    ASSERT_TRUE(writeFileAtomically(path, ""));
    EXPECT_EQ(readFile(path), "");
    // A temporary of another save, or of an older version, is not ours to take.
    dir.writeText("a.json.tmp", "half");
    ASSERT_TRUE(writeFileAtomically(path, "third"));
    EXPECT_EQ(readFile(path), "third");
    EXPECT_EQ(readFile(path + ".tmp"), "half");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a.json", "a.json.tmp"}));
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string old = "{\"kept\": true}\n";
    const std::string path = dir.writeText("keep/target", old);
    const std::string folder = dir.file("keep/");
    ASSERT_FALSE(path.empty());

    const struct {
        const char* what;
        // An ASSERT inside one of these leaves only the lambda, not the test.
        std::function<void(std::string&, bool&)> write;  // sets the reason and the result
        const char* why;                                 // the reason's start
    } cases[] = {
        {"the target is a directory",
         [&](std::string& why, bool& ok) {
             // Made and removed within the case, since the loop below expects the folder to hold
             // nothing but the target.
             ASSERT_EQ(::mkdir((folder + "dir").c_str(), 0755), 0);
             ok = writeFileAtomically(folder + "dir", "new", &why);
             EXPECT_EQ(entries(folder + "dir"), std::vector<std::string>{});
             ::rmdir((folder + "dir").c_str());
         },
         "rename: Is a directory"},
        {"the folder is missing",
         [&](std::string& why, bool& ok) { ok = writeFileAtomically(folder + "no/such/file", "new", &why); },
         "No such file or directory"},
        {"the disk fills up mid-write",
         [&](std::string& why, bool& ok) {
             // The limit of 4096 bytes stops the 100000 byte write partway, which stands in for a
             // full disk.
             withFileSizeLimit(4096, [&] { ok = writeFileAtomically(path, std::string(100000, 'x'), &why); });
         },
         "write: File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        // Starts as true, so a case that leaves early without calling the function fails the check
        // below.
        bool ok = true;
        c.write(why, ok);
        EXPECT_FALSE(ok);
        // Searching backwards from position 0 can match only at the very start, so this tests a
        // prefix and allows more text after it.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(entries(folder), std::vector<std::string>{"target"});
    }
    // chmod does not stop root; without root a read-only folder refuses too.
    if (::geteuid() != 0) {
        // Mode 0555 still allows listing and reading but no new names, so the save fails although
        // the target itself could be written. The mode is restored before the checks, so that the
        // folder can be emptied again.
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        std::string why;
        EXPECT_FALSE(writeFileAtomically(path, "new", &why));
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(why, "Permission denied");
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(entries(folder), std::vector<std::string>{"target"});
    }
}

TEST(AtomicFile, ANewFileTakesTheFirstFreeNameAndNeverReplacesOne) {
    TempDir dir;
    const std::string path = dir.writeText("s.json", "current");
    dir.writeText("s.json.corrupt-1", "older copy");
    std::string why;
    // Number 1 is taken, so the copy gets 2 and the next one 3. The return value is the path
    // actually used, or an empty string on failure.
    EXPECT_EQ(engine::writeNewFileAtomically(path, ".corrupt-", "copy", &why), path + ".corrupt-2") << why;
    EXPECT_EQ(engine::writeNewFileAtomically(path, ".corrupt-", "copy 2", &why), path + ".corrupt-3") << why;
    EXPECT_EQ(readFile(path + ".corrupt-1"), "older copy");
    EXPECT_EQ(readFile(path + ".corrupt-2"), "copy");
    EXPECT_EQ(readFile(path + ".corrupt-3"), "copy 2");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"s.json", "s.json.corrupt-1", "s.json.corrupt-2",
                                                             "s.json.corrupt-3"}));
    // A copy that cannot be written leaves neither a copy nor a temporary.
    withFileSizeLimit(
        2, [&] { EXPECT_EQ(engine::writeNewFileAtomically(path, ".corrupt-", "too long", &why), ""); });
    // The limit was 2 bytes and the text has 8. The count of 4 is the original and the three
    // earlier copies.
    EXPECT_EQ(why, "write: File too large");
    EXPECT_EQ(entries(dir.path()).size(), 4u);
}

TEST(AtomicFile, OnlyTemporariesOfProcessesThatAreGoneAreRemoved) {
    TempDir dir;
    const std::string path = dir.writeText("s.json", "current");
    // A pid that surely has no process: a child already reaped.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // process.
    if (child == 0) ::_exit(0);
    // The child must be reaped: until then its pid still belongs to a zombie and could pass for a
    // live process.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    dir.writeText("s.json.tmp", "an older version's");
    dir.writeText("s.json.tmp-" + dead + "-7", "killed mid-save");
    dir.writeText("s.json.tmp-1-0", "pid 1 lives");
    dir.writeText("s.json.tmp-" + std::to_string(::getpid()) + "-0", "our own, under way");
    dir.writeText("s.json.corrupt-1", "a whole copy");
    dir.writeText("s.json.tmp-x-1", "not a name of ours");
    dir.writeText("other.json.tmp-" + dead + "-1", "another file's");
    // The first number after .tmp- is the owner's pid. Unlike a save, which leaves a plain .tmp
    // alone, this call removes it, along with the one of the dead pid.
    std::vector<std::string> removed = engine::removeStaleTemporaries(path);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{path + ".tmp", path + ".tmp-" + dead + "-7"}));
    // Eight files were written and two removed. Those of live pids, the copy, the odd name and the
    // other file's temporary stay.
    EXPECT_EQ(entries(dir.path()).size(), 6u);
    EXPECT_EQ(readFile(path + ".corrupt-1"), "a whole copy");
}
