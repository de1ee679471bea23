/*
 * Turns a parsed scene dump, a debug log or a finished run into values the scenario tests can
 * compare. The prompt and story page lookups both go through liveLayers, which drops childless
 * nodes, so a closed layer counts as absent. Node pointers handed out belong to the tree, which
 * must outlive them.
 */
#include "e2e/Screens.h"

#include <gmock/gmock.h>

namespace {
const char* const kTitles[] = {"RATE US", "CONTACT US", "LIKE IT?", "EXIT"};
}

std::vector<const SceneNode*> liveLayers(const SceneTree& tree, const std::string& cls) {
    if (!tree.root) return {};
    return tree.root->findAll([&](const SceneNode& n) { return n.cls == cls && !n.children.empty(); });
}

std::vector<std::string> promptTitles(const SceneTree& tree) {
    std::vector<std::string> titles;
    for (const SceneNode* popup : liveLayers(tree, "PopupLayer")) {
        for (const char* title : kTitles) {
            const SceneNode* label = popup->byText(title);
            if (label && label->shown) titles.push_back(title);
        }
    }
    return titles;
}

const SceneNode* openStoryPage(const SceneTree& tree) {
    auto pages = liveLayers(tree, "IntroduceLayer");
    // Nodes come in draw order, so with several pages open the last one is the topmost.
    return pages.empty() ? nullptr : pages.back();
}

std::vector<std::string> debugRecords(const std::string& log) {
    std::vector<std::string> records;
    const std::string header = "Init Debug Info \n\n";
    if (log.compare(0, header.size(), header) != 0) return {"(no header) " + log};
    size_t at = header.size();
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string record = log.substr(at, end - at);
        // year/month/day/hour:minute:second:message
        size_t cut = record.find(':');
        // The stamp has two colons of its own and the third ends it: "y/m/d/10:20:30:firebase:
        // view_menu" gives "firebase: view_menu". A record with fewer than three colons is kept
        // whole.
        if (cut != std::string::npos) cut = record.find(':', cut + 1);
        if (cut != std::string::npos) cut = record.find(':', cut + 1);
        records.push_back(cut == std::string::npos ? record : record.substr(cut + 1));
        at = end + 1;
    }
    return records;
}

void expectWebViewTimedOutOnce(const Launch& run) {
    EXPECT_THAT(run.callsStartingWith("AppActivity.showMessageOfWebView"),
                ::testing::ElementsAre(
                    "AppActivity.showMessageOfWebView(Network Error, Sorry,we are unable to connect "
                    "server at this time. Please check your internet connection and try again.)"));
    EXPECT_EQ(run.consoleCount("结束加载WebView 超时"), 1);
}
