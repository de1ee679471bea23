// Launches over a damaged settings file: hub starts every time, keeps what it
// can, and sets the rest aside for people to look at.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/Scenario.h"
#include "support/HubProcess.h"

namespace {

void writeSettings(const Scenario& s, const std::string& text) {
    std::ofstream(s.writable() + "settings.json", std::ios::binary) << text;
}

TEST(DamagedSettings, NestingThatUsedToCrashEveryLaunchIsMovedAside) {
    Scenario s;
    const std::string deep(20000, '[');
    writeSettings(s, deep);
    ASSERT_PLAYED(first, s.launch("launch"));
    EXPECT_EQ(readFile(s.writable() + "settings.json.corrupt-1"), deep);
    EXPECT_NE(first.console.find("SETTINGS: "), std::string::npos);
    // The next launch starts from the app's own fresh file.
    ASSERT_PLAYED(second, s.launch("launch"));
    EXPECT_EQ(second.console.find("SETTINGS: "), std::string::npos) << second.console;
}

TEST(DamagedSettings, OneBadValueCostsOnlyThatValue) {
    Scenario s;
    const std::string original =
        "{\"storage_get_it\": 50, \"storage_later_times\": 104.7, \"storage_like\": \"000000000001\", "
        "\"storage_noti\": 100}";
    writeSettings(s, original);
    ASSERT_PLAYED(run, s.launch("launch"));
    EXPECT_EQ(s.settingInt("storage_get_it", -1), 50);
    EXPECT_EQ(s.settingInt("storage_noti", -1), 100);
    EXPECT_EQ(s.settingString("storage_like"), "000000000001");
    EXPECT_EQ(readFile(s.writable() + "settings.json.corrupt-1"), original);
    EXPECT_NE(run.console.find("\"storage_later_times\" dropped: 104.7 is not a whole number"),
              std::string::npos)
        << run.console;
}

}  // namespace
