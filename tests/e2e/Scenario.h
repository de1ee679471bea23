// Scenario: one user's story told through hub, launch after launch, on one
// writable folder.
//
// A launch plays a script of scripts/ in one hub process on the virtual
// clock; hub aims `tap @getit_btn.png` and `tap @"Rate Us"` itself (docs/hub.md,
// scenario scripts). Files a script writes (dump, screenshot) land in dir();
// the launch's console log and Java call log are kept per launch.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/SceneTree.h"
#include "support/TempDir.h"

// Plays a launch and stops the test unless hub ended normally (status 0),
// with hub's stderr and the script played in the failure:
//   ASSERT_PLAYED(run, s.launch("like"));
// NOLINTBEGIN(bugprone-macro-parentheses): run is the name of the variable it declares
#define ASSERT_PLAYED(run, launch) \
    const Launch run = (launch);   \
    ASSERT_EQ(run.status, 0) << run.err << run.script
// NOLINTEND(bugprone-macro-parentheses)

struct Launch {
    int status = -1;
    std::string err;                    // hub's stderr
    std::string console;                // the --log file of this launch
    std::vector<std::string> calls;     // "GAnalytics.like_item(MOONVOWS)", screen metric getters left out
    std::vector<std::string> allCalls;  // every Java call, the getters included
    std::string script;                 // the script as played

    // How many console lines are exactly `line`.
    int consoleCount(const std::string& line) const;
    bool consoleHas(const std::string& line) const { return consoleCount(line) > 0; }
    // The calls of this launch that start with `prefix` ("GAnalytics.", "AppActivity.share").
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
};

class Scenario {
public:
    Scenario();

    Scenario& window(int width, int height);
    Scenario& javaProp(const std::string& name, const std::string& value);
    Scenario& assets(const std::string& folder);
    // Through the GL renderer off-screen (--headless) instead of --no-render.
    Scenario& rendered();

    // Plays scripts/<name>.txt.
    Launch launch(const std::string& name);
    // Plays `text` as a script named `name`.
    Launch launchText(const std::string& name, const std::string& text);

    const TempDir& dir() const { return dir_; }
    std::string writable() const { return dir_.file("w/"); }
    SceneTree dump(const std::string& file) const { return SceneTree::read(dir_.file(file)); }
    // <writable>/kiv/DebugInfoFire.
    std::string debugLog() const;
    // settings.json of the writable folder, as text ("" when missing).
    std::string settingsText() const;
    // An integer or string setting; `fallback` when it is missing or of another type.
    int settingInt(const std::string& key, int fallback) const;
    std::string settingString(const std::string& key, const std::string& fallback = "") const;
    bool hasSetting(const std::string& key) const;

private:
    std::vector<std::string> hubArgs(bool noRender) const;
    TempDir dir_;
    std::vector<std::string> options_;
    bool rendered_ = false;
    int launches_ = 0;
};
