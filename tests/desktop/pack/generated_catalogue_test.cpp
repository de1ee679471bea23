// The generated catalogues: every kind writes a pack that hub check passes
// and the app reads whole, its stories' file names hard links to the copied
// base pack's pictures; unknown kinds and a folder that holds a pack already are refused
// with one line; `hub catalogue` and `--catalogue` from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/support/AppFixture.h"
#include "pack/CatalogueCheck.h"
#include "pack/CataloguePacks.h"
#include "pack/GeneratedCatalogue.h"
#include "support/HubProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
namespace gen = desktop::generatedCatalogue;

namespace {

struct Checked {
    int status = -1;
    std::string report;
};

Checked check(const std::string& pack) {
    std::ostringstream out, err;
    Checked c;
    c.status = desktop::runCatalogueCheck({"--assets", pack}, out, err);
    c.report = out.str() + err.str();
    return c;
}

class GeneratedPacks : public apptest::AppFixture, public ::testing::WithParamInterface<std::string> {};

}  // namespace

// hub check reads the pack as the app does: every story in the grid, the
// first five in the carousel, every picture packaged and decodable.
TEST_P(GeneratedPacks, HubCheckFindsNoProblemAndTheAppEveryStory) {
    const std::string kind = GetParam();
    TempDir dir;
    const std::string pack = dir.path() + "pack/";
    std::string error;
    ASSERT_TRUE(gen::writePack(kind, STORYHUB_ASSETS_DIR, pack, error)) << error;

    const std::vector<gen::Story> stories = gen::stories(kind);
    const Checked c = check(pack);
    if (kind == "1") {
        // A one-story publisher: the carousel pages that story alone.
        EXPECT_EQ(c.status, 1) << c.report;
        EXPECT_NE(c.report.find("the carousel has 1 featured story: it needs at least two"),
                  std::string::npos)
            << c.report;
        EXPECT_NE(c.report.find("\n1 problem, "), std::string::npos) << c.report;
    } else {
        EXPECT_EQ(c.status, 0) << c.report;
        EXPECT_NE(c.report.find("\n0 problems, "), std::string::npos) << c.report;
    }

    engine::FileUtils::getInstance()->setAssetRoot(pack);
    apptest::resetAppSingletons();
    const AppList grid = FileManagement::GetInstance()->getDisplayAreaSource();
    ASSERT_EQ(grid.size(), stories.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        EXPECT_EQ(grid[i].at("name"), stories[i].name);
        EXPECT_EQ(grid[i].at("description"), stories[i].description);
        EXPECT_EQ(grid[i].at("icon"), stories[i].code + "_icon.png");
        for (const std::string layout : {"ui/", "ui_pad/"})
            for (const std::string picture : {"_feature.png", "_intro.png", "_icon.png"})
                EXPECT_TRUE(fs::exists(pack + "kiv/res/common/" + layout + stories[i].code + picture));
        EXPECT_GT(fs::hard_link_count(pack + "kiv/res/common/ui/" + stories[i].code + "_cover.png"), 1u);
    }
    EXPECT_EQ(FileManagement::GetInstance()->getFeaturedSource().size(), std::min<size_t>(5, stories.size()));
    // Everything lies inside the pack (the app refuses what leads out of it),
    // the stories' pictures as hard links to the one copy of each.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(pack))
        EXPECT_FALSE(fs::is_symlink(e.symlink_status())) << e.path();
    EXPECT_TRUE(fs::equivalent(pack + "kiv/res/common/ui/story001_cover.png",
                               pack + "kiv/res/common/ui/moonvows_cover.png"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GeneratedPacks,
                         ::testing::Values("1", "2", "7", "48", "300", "long", "scripts"));

TEST(GeneratedCatalogue, KindsAndTheirStories) {
    for (const char* kind : {"1", "12", "999", "long", "scripts"}) EXPECT_TRUE(gen::isKind(kind)) << kind;
    for (const char* kind : {"", "0", "01", "1000", "-3", "2x", "Long", "mixed"})
        EXPECT_FALSE(gen::isKind(kind)) << kind;
    EXPECT_EQ(gen::monkeyKinds(), (std::vector<std::string>{"1", "2", "7", "48", "300", "long", "scripts"}));

    // Names are told apart, codes follow the numbers.
    const std::vector<gen::Story> many = gen::stories("300");
    ASSERT_EQ(many.size(), 300u);
    std::set<std::string> names;
    for (const gen::Story& s : many) names.insert(s.name);
    EXPECT_EQ(names.size(), 300u);
    EXPECT_EQ(many[6].code, "story007");
    EXPECT_EQ(many[299].code, "story300");

    // The long catalogue: a name of many lines, words wider than a cover, a
    // name without spaces, descriptions up to 64 KB.
    size_t longest = 0;
    bool spaceless = false;
    for (const gen::Story& s : gen::stories("long")) {
        longest = std::max(longest, s.description.size());
        spaceless = spaceless || (s.name.size() > 30 && s.name.find(' ') == std::string::npos);
    }
    EXPECT_GE(longest, 65536u);
    EXPECT_TRUE(spaceless);

    // Every script the kind is for, by a character of it.
    std::string all;
    for (const gen::Story& s : gen::stories("scripts")) all += s.name + s.description;
    for (const char* sample : {"é", "月", "さ", "달", "ع", "ש", "Л", "च", "น", "🌙"})
        EXPECT_NE(all.find(sample), std::string::npos) << sample;
}

TEST(GeneratedCatalogue, RefusesWhatItCannotWrite) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(gen::writePack("zero", STORYHUB_ASSETS_DIR, dir.path() + "a/", error));
    EXPECT_EQ(error, "no catalogue kind 'zero' (a story count from 1 to 999, long or scripts)");
    EXPECT_FALSE(gen::writePack("7", dir.path() + "nothing/", dir.path() + "b/", error));
    EXPECT_NE(error.find("has no story pictures in kiv/res/common/ui/"), std::string::npos) << error;
    ASSERT_TRUE(gen::writePack("7", STORYHUB_ASSETS_DIR, dir.path() + "c/", error)) << error;
    EXPECT_FALSE(gen::writePack("7", STORYHUB_ASSETS_DIR, dir.path() + "c/", error));
    EXPECT_NE(error.find("holds a pack already"), std::string::npos) << error;

    desktop::CataloguePacks packs;
    EXPECT_FALSE(packs.make("many", STORYHUB_ASSETS_DIR, error));
    EXPECT_EQ(error, "--catalogue wants a story count from 1 to 999, long, scripts or mixed, not 'many'");
}

// "mixed" is every kind the monkey walks, each in its own folder, all gone
// with the object.
TEST(GeneratedCatalogue, MixedPacksGoAwayWithTheirObject) {
    std::string root;
    {
        desktop::CataloguePacks packs;
        std::string error;
        ASSERT_TRUE(packs.make("mixed", STORYHUB_ASSETS_DIR, error)) << error;
        EXPECT_EQ(packs.kinds(), gen::monkeyKinds());
        ASSERT_EQ(packs.folders().size(), packs.kinds().size());
        for (const std::string& folder : packs.folders()) EXPECT_TRUE(fs::exists(folder + "kiv/Source.json"));
        root = fs::path(packs.folders().front()).parent_path().parent_path().string();
        EXPECT_TRUE(fs::exists(root));
    }
    EXPECT_FALSE(fs::exists(root));
}

TEST(GeneratedCatalogueProgram, HubWritesOneAndRunsOnOne) {
    TempDir dir;
    HubProcess written = HubProcess::run(dir.path(), {"catalogue", "48", "pack"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "hub: wrote the catalogue '48' (48 stories) to pack\n");
    EXPECT_TRUE(fs::exists(dir.path() + "pack/kiv/Source.json"));

    HubProcess usage = HubProcess::run(dir.path(), {"catalogue", "lots", "other"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err,
              "hub catalogue: no catalogue kind 'lots' (a story count from 1 to 999, long or scripts)\n"
              "Try 'hub catalogue --help' for more information.\n");
    EXPECT_EQ(HubProcess::run(dir.path(), {"catalogue", "48"}).status, 2);
    HubProcess again = HubProcess::run(dir.path(), {"catalogue", "48", "pack"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("holds a pack already"), std::string::npos) << again.err;

    // A script on a generated catalogue aims at its stories' own pictures.
    dir.writeText("play.txt", "wait 1.5\ntap @story005_cover.png\nwait 0.5\ndump page.json\n");
    HubProcess run = HubProcess::run(dir.path(), {"--catalogue", "7", "--no-render", "--writable", "w",
                                                  "--java-log", "calls.jsonl", "--script", "play.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readFile(dir.path() + "calls.jsonl").find("\"select_content\",\"descriptor\""),
              std::string::npos);
    EXPECT_NE(readFile(dir.path() + "calls.jsonl").find("\"STORY005\"]"), std::string::npos);

    HubProcess mixed = HubProcess::run(dir.path(), {"--catalogue", "mixed", "--no-render"});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE(mixed.err.find("HUB: --catalogue mixed is the monkey's"), std::string::npos) << mixed.err;
}
