// The settings store: file format, corrupt files, failed flushes, and
// crash safety under SIGKILL.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "support/RealTime.h"
#include "support/TempDir.h"

using engine::FileUtils;
using engine::LogCapture;
using engine::UserDefault;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setWritablePath(dir_.path());
        UserDefault::destroyInstance();
    }
    void TearDown() override { UserDefault::destroyInstance(); }

    // A fresh store that reads the folder's file again.
    UserDefault* reopen() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    std::string settingsPath() const { return dir_.file("settings.json"); }

    TempDir dir_;
};

TEST_F(SettingsStoreTest, FileIsSortedReadableJsonThatRoundTripsAnyText) {
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getFilePath(), settingsPath());
    EXPECT_EQ(store->getIntegerForKey("storage_get_it"), 0);
    EXPECT_EQ(store->getStringForKey("storage_like", "dflt"), "dflt");
    store->setStringForKey("storage_like", "001");
    store->setIntegerForKey("storage_get_it", 100);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(readFile(settingsPath()), "{\n  \"storage_get_it\": 100,\n  \"storage_like\": \"001\"\n}\n");

    const std::string tricky =
        std::string("Caf\xC3\xA9 \xF0\x9D\x84\x9E \"quoted\" back\\slash\n\t\x01 nul:") +
        std::string(1, '\0') + " \xE2\x80\xA8 end";
    store->setStringForKey("tricky", tricky);
    store->setStringForKey("\xE9\x94\xAE \"key\"", "");
    store->setIntegerForKey("negative", -2147483647 - 1);
    store->setIntegerForKey("storage_get_it", 50);
    store->deleteValueForKey("storage_like");
    ASSERT_TRUE(store->flush());

    store = reopen();
    EXPECT_EQ(store->getStringForKey("tricky"), tricky);
    EXPECT_TRUE(store->hasKey("\xE9\x94\xAE \"key\""));
    EXPECT_EQ(store->getIntegerForKey("negative"), -2147483647 - 1);
    EXPECT_EQ(store->getIntegerForKey("storage_get_it"), 50);
    EXPECT_FALSE(store->hasKey("storage_like"));
    EXPECT_FALSE(exists(settingsPath() + ".tmp"));

    // Another JSON reader agrees with what was written.
    const std::string text = readFile(settingsPath());
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_EQ(std::string(doc["tricky"].GetString(), doc["tricky"].GetStringLength()), tricky);
}

TEST_F(SettingsStoreTest, AHandWrittenFileIsRead) {
    dir_.writeText(
        "settings.json",
        "{ \"storage_later_times\": 104, \"storage_noti\": \"100\", \"storage_rate\": \";4.5#120;;\",\n"
        "  \"big\": 99999999999, \"word\": \"abc\" }");
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("storage_later_times"), 104);
    EXPECT_EQ(store->getIntegerForKey("storage_noti"), 100);  // a number written as text
    EXPECT_EQ(store->getStringForKey("storage_rate"), ";4.5#120;;");
    EXPECT_EQ(store->getIntegerForKey("big"), 2147483647);  // clamped, and kept as written
    EXPECT_EQ(store->getIntegerForKey("word", 7), 7);
    EXPECT_EQ(store->getStringForKey("storage_later_times"), "104");
    ASSERT_TRUE(store->flush());
    EXPECT_NE(readFile(settingsPath()).find("\"big\": 99999999999"), std::string::npos);
}

TEST_F(SettingsStoreTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    const std::vector<std::string> broken = {
        "",
        "{\"storage_get_it\": 100",
        "[1, 2]",
        "null",
        "{\"storage_get_it\": 1.5}",
        "{\"flag\": true}",
        "{\"nested\": {\"a\": 1}}",
        "{\"a\": 1} trailing",
        "{\"bad\": \"\xC3\x28\"}",
        std::string("{\"a\": 1}\0", 9),
    };
    int n = 0;
    for (const std::string& content : broken) {
        ++n;
        dir_.writeBytes("settings.json", std::vector<uint8_t>(content.begin(), content.end()));
        LogCapture log;
        UserDefault* store = reopen();
        EXPECT_EQ(log.countContaining("SETTINGS: "), 1u) << content;
        EXPECT_FALSE(store->hasKey("storage_get_it")) << content;
        EXPECT_FALSE(store->hasKey("a")) << content;
        const std::string aside = settingsPath() + ".corrupt-" + std::to_string(n);
        EXPECT_EQ(readFile(aside), content) << "earlier copies are never replaced";
        EXPECT_FALSE(exists(settingsPath()));
        EXPECT_EQ(log.countContaining(aside), 1u);
    }
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("storage_get_it", 100);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(reopen()->getIntegerForKey("storage_get_it"), 100);
}

TEST_F(SettingsStoreTest, AFailedFlushKeepsTheOldFileAndTheValuesInMemory) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("storage_like", "010");
    ASSERT_TRUE(store->flush());
    const std::string old = readFile(settingsPath());

    // A disk that fills up: the file-size limit makes write() fail with EFBIG,
    // for root as for anyone.
    {
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct sigaction ignore = {}, previous = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previous);
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        store->setStringForKey("storage_rate", std::string(100000, ';'));
        store->setStringForKey("storage_like", "111");
        LogCapture log;
        const bool saved1 = store->flush();
        const bool saved2 = store->flush();
        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &previous, nullptr);
        EXPECT_FALSE(saved1);
        EXPECT_FALSE(saved2);
        EXPECT_EQ(log.countContaining("SETTINGS: "), 2u) << "one line per failed flush";
        EXPECT_EQ(log.countContaining("File too large"), 2u);
    }
    EXPECT_EQ(readFile(settingsPath()), old);
    EXPECT_FALSE(exists(settingsPath() + ".tmp"));
    EXPECT_EQ(store->getStringForKey("storage_like"), "111");

    // A folder that refuses new files. chmod does not stop root, so the
    // temporary file's name is taken by a directory: creating it fails for
    // everyone. Without root, a read-only folder is tried as well.
    {
        ASSERT_EQ(::mkdir((settingsPath() + ".tmp").c_str(), 0755), 0);
        LogCapture log;
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(log.countContaining("SETTINGS: "), 1u);
        ::rmdir((settingsPath() + ".tmp").c_str());
    }
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
        LogCapture log;
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(log.countContaining("SETTINGS: "), 1u);
        ::chmod(dir_.path().c_str(), 0755);
    }
    EXPECT_EQ(readFile(settingsPath()), old);
    EXPECT_EQ(store->getStringForKey("storage_like"), "111");
    EXPECT_EQ(reopen()->getStringForKey("storage_like"), "010");

    // A writable folder that cannot exist (a file is in the way): the store
    // works in memory only.
    dir_.writeText("plain-file", "x");
    FileUtils::getInstance()->setWritablePath(dir_.file("plain-file/storyhub"));
    store = reopen();
    store->setIntegerForKey("storage_noti", 100);
    LogCapture log;
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(log.countContaining("SETTINGS: "), 1u);
    EXPECT_EQ(store->getIntegerForKey("storage_noti"), 100);
}

// A child flushes in a tight loop and is killed at a random moment, again and
// again. Every time the file must parse and hold the last value the child
// reported saved, or the one it was saving.
TEST_F(SettingsStoreTest, SurvivesSigkillAtAnyMoment) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 3000 * realTimeScale());
    long previous = 0;
    int tornOrWrong = 0;
    int roundsWithProgress = 0;
    const int kRounds = 300;
    UserDefault::destroyInstance();
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            engine::Log::setQuiet(true);
            UserDefault* store = UserDefault::getInstance();
            int k = store->getIntegerForKey("counter");
            const int ready = -1;
            if (::write(fds[1], &ready, sizeof ready) != sizeof ready) ::_exit(3);
            for (;;) {
                ++k;
                store->setIntegerForKey("counter", k);
                // Sizes change with k, so a torn file cannot pass for a whole one.
                store->setStringForKey("text", std::string(k % 3000, 'z') + std::to_string(k));
                if (store->flush() && ::write(fds[1], &k, sizeof k) != sizeof k) ::_exit(3);
            }
        }
        ::close(fds[1]);
        // Kill while the child saves, not while it starts.
        int k = 0;
        ASSERT_EQ(::read(fds[0], &k, sizeof k), static_cast<ssize_t>(sizeof k));
        ::usleep(delayUs(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        long acked = previous;
        while (::read(fds[0], &k, sizeof k) == sizeof k) acked = k;
        ::close(fds[0]);

        const std::string text = readFile(settingsPath());
        long counter = 0;
        std::string body;
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
        if (text.empty() && previous == 0) {
            counter = 0;  // killed before the first save ever finished
        } else if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("counter") ||
                   !doc.HasMember("text")) {
            ++tornOrWrong;
            ADD_FAILURE() << "round " << round << ": unreadable file: " << text.substr(0, 80);
            break;
        } else {
            counter = doc["counter"].GetInt64();
            body = doc["text"].GetString();
            if (body != std::string(counter % 3000, 'z') + std::to_string(counter)) ++tornOrWrong;
        }
        if (counter != acked && counter != acked + 1) {
            ++tornOrWrong;
            ADD_FAILURE() << "round " << round << ": file holds " << counter << ", last saved " << acked;
        }
        if (counter > previous) ++roundsWithProgress;
        previous = counter;
    }
    EXPECT_EQ(tornOrWrong, 0);
    // The kills must land while saves are under way, or the test proves nothing.
    EXPECT_GT(roundsWithProgress, kRounds / 4);
    RecordProperty("rounds_with_a_new_value", roundsWithProgress);
    RecordProperty("saves_seen", static_cast<int>(previous));
}

}  // namespace
