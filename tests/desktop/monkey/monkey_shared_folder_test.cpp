// Three hub processes on one writable folder, each playing the monkey: every
// save of every process succeeds, and the folder is left with one whole
// settings file and nothing half written.
#include <dirent.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <thread>
#include <vector>

#include "support/HubProcess.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace {

// Runs the hub processes side by side from one thread each, waits for them all, then checks each
// exit status and log before parsing the shared settings file and listing the folder.
TEST(MonkeySharingAFolder, ThreeProcessesSaveWithoutAFailureAndLeaveOneWholeFile) {
    TempDir dir;
    const std::string shared = dir.makeDir("shared");
    constexpr int kProcesses = 3;
    // Sized before any thread starts, so each thread assigns its own element and the vector never
    // reallocates under them.
    std::vector<HubProcess> runs(kProcesses);
    std::vector<std::thread> threads;
    for (int p = 0; p < kProcesses; ++p)
        threads.emplace_back([&, p] {
            // Seeds 11, 12 and 13 give each process its own run, and separate logs keep a failure
            // traceable to one of them.
            runs[size_t(p)] =
                HubProcess::run(dir.path(),
                                {"--monkey", "10000", "--seed", std::to_string(11 + p), "--writable", shared,
                                 "--log", dir.file("log" + std::to_string(p))},
                                180);
        });
    for (std::thread& t : threads) t.join();
    for (int p = 0; p < kProcesses; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(runs[size_t(p)].status, 0) << runs[size_t(p)].out << runs[size_t(p)].err;
        const std::string log = readFile(dir.file("log" + std::to_string(p)));
        // The message is built only on failure, when find has a real position; substr at npos
        // would throw.
        EXPECT_EQ(log.find("SETTINGS: "), std::string::npos) << log.substr(log.find("SETTINGS: "), 300);
    }
    rapidjson::Document settings;
    const std::string text = readFile(shared + "settings.json");
    settings.Parse(text.c_str(), text.size());
    // Empty, cut-off or doubled text is a parse error, so this also catches a missing file.
    EXPECT_TRUE(!settings.HasParseError() && settings.IsObject()) << text.substr(0, 200);
    std::vector<std::string> names;
    if (DIR* d = ::opendir(shared.c_str())) {
        while (dirent* e = ::readdir(d)) names.push_back(e->d_name);
        ::closedir(d);
    }
    for (const std::string& name : names)
        EXPECT_TRUE(name == "." || name == ".." || name == "settings.json" || name == "kiv") << name;
}

}  // namespace
