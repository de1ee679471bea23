// What a scene dump shows, in the app's terms: which prompt is up, whether a
// story page is open. Shared by the scenario tests.
#pragma once

#include <string>
#include <vector>

#include "e2e/Scenario.h"
#include "e2e/SceneTree.h"

// The titles of the prompts on screen ("RATE US", "EXIT", ...), top last.
// A closed prompt leaves an empty layer behind, which shows nothing.
std::vector<std::string> promptTitles(const SceneTree& tree);
// The open story page: an IntroduceLayer that still has its children.
const SceneNode* openStoryPage(const SceneTree& tree);
// Every node of class `cls` that still has children.
std::vector<const SceneNode*> liveLayers(const SceneTree& tree, const std::string& cls);
// The records of a debug log file after its header, time stamps cut off
// ("firebase: view_menu"); a file without the header gives one entry saying so.
std::vector<std::string> debugRecords(const std::string& log);
// The privacy page's load gave up once: one network error message from the
// Java side and one time-out line on the console.
void expectWebViewTimedOutOnce(const Launch& run);
