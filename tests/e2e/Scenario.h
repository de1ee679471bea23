// Scenario: one user's story told through hub, launch after launch, on one
// writable folder.
//
// A launch plays a script of scripts/ (one hub process, virtual clock). Next
// to hub's own commands a script may aim a tap at a node instead of a point:
//
//   tap @getit_btn.png      the shown node drawn on top with that picture
//   tap @"Rate Us"          ... with that text
//   tap =share.png          no extra run: the point an earlier `tap @share.png`
//                           of this script was aimed at, else where the node
//                           was in the scene dumped for the latest aim
//
// To aim, the driver plays the script up to that line in a copy of the
// writable folder, dumps the scene and taps the centre of the node's box.
// Files a script writes (dump, screenshot) land in dir(); the launch's console
// log and Java call log are kept per launch.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e/SceneTree.h"
#include "support/TempDir.h"

struct Launch {
    int status = -1;
    std::string err;                    // hub's stderr
    std::string console;                // the --log file of this launch
    std::vector<std::string> calls;     // "GAnalytics.like_item(MOONVOWS)", screen metric getters left out
    std::vector<std::string> allCalls;  // every Java call, the getters included
    std::string script;                 // the script as played, taps resolved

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
    // Plays `lines` plus a dump in a copy of the writable folder; false when it failed.
    bool aim(const std::vector<std::string>& lines, const std::string& name, bool byText, float& x, float& y,
             std::string& why);

    SceneTree lastAim_;

    TempDir dir_;
    std::vector<std::string> options_;
    bool rendered_ = false;
    int launches_ = 0;
};
