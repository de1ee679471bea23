// docs/hub.md's account of hub agrees with hub: its option table and synopsis
// with the parser's options, its examples with what a run does and prints.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "support/HubProcess.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// docs/hub.md's lines from `heading` to the next heading of its level or above.
std::vector<std::string> section(const std::string& heading) {
    const std::vector<std::string> all = linesOf(readFile(STORYHUB_SOURCE_DIR "/docs/hub.md"));
    const size_t level = heading.find(' ');
    std::vector<std::string> lines;
    bool in = false;
    for (const std::string& line : all) {
        if (in && line.rfind('#', 0) == 0 && line.find(' ') <= level) break;
        if (line == heading) in = true;
        if (in) lines.push_back(line);
    }
    EXPECT_FALSE(lines.empty()) << "no section " << heading << " in docs/hub.md";
    return lines;
}

// The lines of the section's first fenced block (```) after `after`.
std::vector<std::string> fencedBlock(const std::vector<std::string>& lines, const std::string& after) {
    std::vector<std::string> block;
    bool seen = after.empty(), in = false;
    for (const std::string& line : lines) {
        if (!seen) {
            seen = line == after;
            continue;
        }
        if (line.rfind("```", 0) == 0) {
            if (in) return block;
            in = true;
            continue;
        }
        if (in) block.push_back(line);
    }
    ADD_FAILURE() << "no fenced block after " << after;
    return block;
}

// An option as the help and the docs' table write it: "--window WxH", "-h, --help".
std::string heading(const desktop::cli::Option& o) {
    std::string text = o.shortName ? std::string("-") + o.shortName + ", " : "";
    text += "--" + o.name;
    if (!o.value.empty()) text += " " + o.value;
    return text;
}

TEST(HubDocs, TheCommandLineTableAndSynopsisNameEveryOption) {
    const std::vector<std::string> lines = section("## Command line");
    // The first cell of every row, without its backticks.
    std::vector<std::string> rows;
    for (const std::string& line : lines) {
        if (line.rfind("| `", 0) != 0) continue;
        std::string cell = line.substr(2, line.find(" |", 2) - 2);
        std::string bare;
        for (char c : cell)
            if (c != '`') bare += c;
        rows.push_back(bare);
    }
    desktop::Options o;
    // The verbs first, then hub's own options.
    std::vector<std::string> expected = {"check", "new-pack DIR", "catalogue KIND FOLDER"};
    for (const desktop::cli::Option& option : desktop::hubOptions(o)) expected.push_back(heading(option));
    EXPECT_EQ(rows, expected);

    // The synopsis, the indented lines before the table: hub's names every
    // option, hub check's every one of its own.
    std::string hub, check, catalogue;
    for (const std::string& line : lines) {
        if (line.rfind("|", 0) == 0) break;
        if (line.rfind("    hub check ", 0) == 0)
            check += line;
        else if (line.rfind("    hub new-pack ", 0) == 0)
            continue;
        else if (line.rfind("    hub catalogue ", 0) == 0)
            catalogue += line;
        else if (line.rfind("    ", 0) == 0)
            hub += line;
    }
    for (const desktop::cli::Option& option : desktop::hubOptions(o))
        EXPECT_NE(hub.find("--" + option.name + (option.value.empty() ? "" : " " + option.value)),
                  std::string::npos)
            << heading(option) << " is not in the synopsis: " << hub;
    desktop::CheckOptions c;
    for (const desktop::cli::Option& option : desktop::checkOptions(c))
        EXPECT_NE(check.find("--" + option.name), std::string::npos) << option.name << " in " << check;
    desktop::CatalogueOptions g;
    for (const desktop::cli::Option& option : desktop::catalogueOptions(g))
        EXPECT_NE(catalogue.find("--" + option.name), std::string::npos)
            << option.name << " in " << catalogue;
}

// The lines of the section's indented block after the line `after`, unindented.
std::vector<std::string> indentedBlock(const std::vector<std::string>& lines, const std::string& after) {
    std::vector<std::string> block;
    bool seen = false;
    for (const std::string& line : lines) {
        if (!seen) {
            seen = line == after;
            continue;
        }
        if (line.rfind("    ", 0) == 0)
            block.push_back(line.substr(4));
        else if (!block.empty())
            break;
    }
    EXPECT_FALSE(block.empty()) << "no indented block after " << after;
    return block;
}

// The scenario scripts' example plays to its end and leaves what it says:
// the story page's picture and scene.
TEST(HubDocs, TheExampleScriptRunsAsWritten) {
    const std::vector<std::string> script = indentedBlock(section("## Scenario scripts"), "Example:");
    TempDir dir;
    std::string text;
    for (const std::string& line : script) text += line + "\n";
    dir.writeText("example.txt", text);
    const HubProcess run = HubProcess::run(
        dir.path(),
        {"--headless", "--window", "216x384", "--writable", dir.file("w"), "--script", "example.txt"}, 120,
        STORYHUB_HUB_BINARY);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(dir.file("story-page.png")).rfind("\x89PNG", 0), 0u);
    EXPECT_NE(readFile(dir.file("story-page.json")).find("\"class\": \"IntroduceLayer\""), std::string::npos);
}

// hub check's example is the report of the sample pack with the three faults
// the text names put in (but for the folder on its first line).
TEST(HubDocs, TheCheckExampleIsWhatHubCheckPrints) {
    const std::vector<std::string> shown =
        indentedBlock(section("## Checking a catalogue: `hub check`"),
                      "story 6's tablet introduction picture taken away), gives:");
    ASSERT_GT(shown.size(), 2u);

    TempDir dir;
    const std::string pack = dir.linkTree("pack", STORYHUB_ASSETS_DIR);
    const std::string content = pack + "/kiv/Source.json";
    rapidjson::Document stories;
    stories.Parse(readFile(content).c_str());
    ASSERT_TRUE(stories.IsArray() && stories.Size() >= 6);
    stories[1]["order_normal"].SetString("02");
    stories[4].FindMember("Content Typle")->name.SetString("Content Type", stories.GetAllocator());
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    stories.Accept(writer);
    // The tree's files are links to the sample pack's: replace, never write through.
    ASSERT_EQ(std::remove(content.c_str()), 0);
    dir.writeText("pack/kiv/Source.json", text.GetString());
    ASSERT_EQ(std::remove((pack + "/kiv/res/common/ui_pad/jadepala_intro.png").c_str()), 0);

    const HubProcess run =
        HubProcess::run(dir.path(), {"check", "--assets", "pack"}, 120, STORYHUB_HUB_BINARY);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> printed = linesOf(run.out);
    ASSERT_EQ(printed.size(), shown.size()) << run.out;
    EXPECT_EQ(printed[0].rfind("checking ", 0), 0u) << printed[0];
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(printed[i], shown[i]);
}

// The command of the monkey's section, run as written, prints the summary
// the section shows (but for its real time).
TEST(HubDocs, TheMonkeyExamplePrintsWhatTheDocsShow) {
    const std::vector<std::string> lines = section("## The monkey: `hub --monkey N --seed S`");
    const std::vector<std::string> commands = fencedBlock(lines, "");
    ASSERT_FALSE(commands.empty());
    std::istringstream words(commands[0].substr(0, commands[0].find('#')));
    std::string program;
    words >> program;
    ASSERT_EQ(program, "build/desktop/hub");
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);

    const std::vector<std::string> shown = fencedBlock(lines, "### The output");
    ASSERT_GT(shown.size(), 5u);

    // The example is of every check, as a run without MONKEY_CHECKS has them.
    const char* checks = std::getenv("MONKEY_CHECKS");
    const std::string savedChecks = checks ? checks : "";
    unsetenv("MONKEY_CHECKS");
    TempDir dir;
    const HubProcess run = HubProcess::run(dir.path(), args, 300, STORYHUB_HUB_BINARY);
    if (checks) setenv("MONKEY_CHECKS", savedChecks.c_str(), 1);
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<std::string> printed = linesOf(run.out);
    ASSERT_EQ(printed.size(), shown.size()) << run.out;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].rfind("  real time: ", 0) == 0)
            EXPECT_EQ(printed[i].rfind("  real time: ", 0), 0u) << printed[i];
        else
            EXPECT_EQ(printed[i], shown[i]);
    }
}

}  // namespace
