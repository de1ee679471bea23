// The settings store when things go wrong around it: a full disk while a
// damaged file is repaired, saves killed half-way, several processes on one
// folder, and a FIFO where the file should be.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "support/FileSizeLimit.h"
#include "support/ReadFile.h"
#include "support/RealTime.h"
#include "support/TempDir.h"

using engine::FileUtils;
using engine::LogCapture;
using engine::UserDefault;

namespace {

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

bool isJsonObject(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    return !d.HasParseError() && d.IsObject();
}

// Waits for a child for `seconds` of real time; kills it after that. Its exit
// status, or -1 when it had to be killed.
int waitFor(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 100 * realTimeScale(); ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

class SettingsSharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setWritablePath(dir_.path());
        UserDefault::destroyInstance();
    }
    void TearDown() override { UserDefault::destroyInstance(); }
    UserDefault* reopen() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    std::string settingsPath() const { return dir_.file("settings.json"); }

    TempDir dir_;
};

// A damaged file on a full disk: the copy of the original fails, and then no
// save of that launch may replace the file with one that lacks what was
// dropped, however small the save.
TEST_F(SettingsSharingTest, OnAFullDiskTheDamagedFileIsNotRewrittenInThatLaunch) {
    const std::string original = "{\"storage_rate\": \"" + std::string(12000, ';') +
                                 "\", \"storage_like\": \"0101\", \"storage_later_times\": 104.7}";
    dir_.writeText("settings.json", original);
    bool firstSave = true, secondSave = true;
    size_t notSavedLines = 0;
    withFileSizeLimit(4096, [&] {
        LogCapture log;
        UserDefault* store = reopen();
        EXPECT_EQ(store->getStringForKey("storage_like"), "0101");
        store->setIntegerForKey("storage_noti", 100);
        firstSave = store->flush();
        store->setIntegerForKey("storage_get_it", 50);
        secondSave = store->flush();
        notSavedLines = log.countContaining("is not saved in this launch");
        EXPECT_EQ(log.countContaining("the original cannot be kept aside"), 1u);
        // The launch carries on with every value in memory.
        EXPECT_EQ(store->getIntegerForKey("storage_noti"), 100);
        EXPECT_EQ(store->getIntegerForKey("storage_get_it"), 50);
    });
    EXPECT_FALSE(firstSave);
    EXPECT_FALSE(secondSave);
    EXPECT_EQ(notSavedLines, 1u) << "said once, not at every save";
    EXPECT_TRUE(readFile(settingsPath()) == original);
    EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"settings.json"});

    // With room again, the next launch keeps the copy and repairs the file.
    UserDefault* store = reopen();
    EXPECT_TRUE(readFile(settingsPath() + ".corrupt-1") == original);
    EXPECT_EQ(store->getStringForKey("storage_like"), "0101");
    EXPECT_TRUE(readFile(settingsPath()) != original);
}

TEST_F(SettingsSharingTest, ALaunchRemovesTheTemporariesOfKilledSavesButNoCopy) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    dir_.writeText("settings.json", "{\"storage_noti\": 100}");
    dir_.writeText("settings.json.tmp", "{\"storage_no");
    dir_.writeText("settings.json.tmp-" + std::to_string(child) + "-3", "");
    dir_.writeText("settings.json.corrupt-1", "{\"whole\": 1.5}");
    LogCapture log;
    EXPECT_EQ(reopen()->getIntegerForKey("storage_noti"), 100);
    EXPECT_EQ(log.countContaining("left half written by an earlier launch"), 2u);
    EXPECT_EQ(entries(dir_.path()), (std::vector<std::string>{"settings.json", "settings.json.corrupt-1"}));
}

// A launch that repairs a damaged file is killed inside the copy of the
// original: here by the file-size limit's SIGXFSZ, which strikes in the
// middle of the copy's write. No copy under a final name may be part of the
// original, and the next launch leaves nothing half done behind.
TEST_F(SettingsSharingTest, AKillInsideTheCopyNeverLeavesAPartCopy) {
    const std::string original =
        "{\"storage_rate\": \"" + std::string(200000, ';') + "\", \"bad\": 1.5, \"storage_noti\": 100}";
    dir_.writeText("settings.json", original);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        engine::Log::setQuiet(true);
        struct rlimit half = {rlim_t(original.size() / 2), rlim_t(original.size() / 2)};
        ::setrlimit(RLIMIT_FSIZE, &half);
        UserDefault::destroyInstance();
        UserDefault::getInstance();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the copy was not cut short";
    for (const std::string& name : entries(dir_.path()))
        EXPECT_EQ(name.rfind("settings.json.corrupt-", 0), std::string::npos) << name << " is part of a copy";
    EXPECT_TRUE(readFile(settingsPath()) == original);

    LogCapture log;
    EXPECT_EQ(reopen()->getIntegerForKey("storage_noti"), 100);
    EXPECT_EQ(log.countContaining("left half written by an earlier launch"), 1u);
    EXPECT_EQ(entries(dir_.path()), (std::vector<std::string>{"settings.json", "settings.json.corrupt-1"}));
    EXPECT_TRUE(readFile(settingsPath() + ".corrupt-1") == original);
}

// Three processes save into one folder as fast as they can: none fails, and
// whoever reads the file meanwhile finds one process's whole file.
TEST_F(SettingsSharingTest, ThreeProcessesOnOneFolderEachSaveWholeFiles) {
    constexpr int kProcesses = 3;
    constexpr int kSaves = 400;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            engine::Log::setQuiet(true);
            UserDefault::destroyInstance();
            UserDefault* store = UserDefault::getInstance();
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                store->setStringForKey("writer", std::to_string(p));
                store->setIntegerForKey("save", i);
                failed += store->flush() ? 0 : 1;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    int torn = 0, reads = 0;
    for (bool running = true; running;) {
        const std::string text = readFile(settingsPath());
        if (!text.empty()) {
            ++reads;
            torn += isJsonObject(text) ? 0 : 1;
        }
        running = false;
        for (pid_t pid : children) running = running || ::kill(pid, 0) == 0;
        // Reaped children no longer answer kill(); zombies still do.
        for (pid_t& pid : children) {
            int status = 0;
            if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
                pid = -pid;
            }
        }
        running = std::any_of(children.begin(), children.end(), [](pid_t pid) { return pid > 0; });
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_TRUE(isJsonObject(readFile(settingsPath())));
    EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"settings.json"});
}

// A FIFO in the file's place would block open() for ever: it is refused with
// one line, set aside, and the store starts empty.
TEST_F(SettingsSharingTest, AFifoAsTheFileDoesNotBlockTheLaunch) {
    ASSERT_EQ(::mkfifo(settingsPath().c_str(), 0644), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        LogCapture log;
        UserDefault::destroyInstance();
        UserDefault* store = UserDefault::getInstance();
        store->setIntegerForKey("storage_noti", 100);
        const bool ok = store->flush() && log.countContaining("not a regular file (a FIFO)") == 1;
        ::_exit(ok ? 0 : 1);
    }
    EXPECT_EQ(waitFor(pid, 10), 0) << "the launch blocked, or did not say why it refused the file";
    EXPECT_EQ(entries(dir_.path()), (std::vector<std::string>{"settings.json", "settings.json.corrupt-1"}));
    EXPECT_TRUE(isJsonObject(readFile(settingsPath())));
}

}  // namespace
