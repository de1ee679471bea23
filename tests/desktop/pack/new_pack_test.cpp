// hub new-pack: a starting pack that passes the check as it is, with the
// publisher's parts named, and never written over a folder in use.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Config/PackDescription.h"
#include "app/support/AppFixture.h"
#include "engine/FileUtils.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "pack/CatalogueCheck.h"
#include "pack/NewPack.h"
#include "support/TempDir.h"

namespace {

// Runs the new-pack command inside the test process and looks at both its answer and the files it
// leaves. newPack() gathers the exit status and the two output texts in a PackRun, and the packs
// go below the fixture's temporary folder. A written pack is then handed to the catalogue check,
// measured picture by picture or searched as text. The fixture sets the asset root before any run,
// since a run copies from it.
struct PackRun {
    int status = -1;
    std::string out, err;
};

PackRun newPack(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    PackRun r;
    r.status = desktop::runNewPack(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

class NewPackTest : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The pack the screens' own files are copied from, as hub's default.
        engine::FileUtils::getInstance()->setAssetRoot(STORYHUB_ASSETS_DIR);
    }
    // googletest builds a new fixture object for each test, so no test finds a pack that another
    // one wrote.
    TempDir dir_;
};

TEST_F(NewPackTest, ThePackPassesTheCheckAsItIs) {
    const std::string pack = dir_.file("mypack");
    const PackRun r = newPack({pack});
    ASSERT_EQ(r.status, 0) << r.err;
    // The argument has no trailing slash, but the suggested command is expected to show the folder
    // with one.
    EXPECT_NE(r.out.find("hub check --assets " + pack + "/"), std::string::npos) << r.out;

    std::ostringstream out, err;
    EXPECT_EQ(desktop::runCatalogueCheck({"--assets", pack}, out, err), 0) << out.str() << err.str();
    // The newline in front matters: without it "10 problems, 0 warnings" would match too.
    EXPECT_NE(out.str().find("\n0 problems, 0 warnings\n"), std::string::npos) << out.str();

    // The stories' pictures are placeholders at the sizes the screens are laid out for.
    for (const PackDescription::StoryPicture& p : PackDescription::storyPictures())
        for (const PackDescription::Layout& layout : PackDescription::kLayouts) {
            // The field picks the file's suffix, so cover_pic gives yourst01_cover.png, and a
            // field not named here falls through to icon. Wrapping the field in std::string
            // compares characters, not pointers. Nothing is put between folder and file name, so
            // storyPictureFolder() has to end in a slash.
            const std::string path = pack + "/" + PackDescription::storyPictureFolder(p, layout) +
                                     "yourst01_" +
                                     (std::string(p.field) == "cover_pic"     ? "cover"
                                      : std::string(p.field) == "feature_pic" ? "feature"
                                      : std::string(p.field) == "intro_pic"   ? "intro"
                                                                              : "icon") +
                                     ".png";
            std::string why;
            engine::Texture2D* t = engine::TextureCache::readPicture(path, why);
            ASSERT_NE(t, nullptr) << path << ": " << why;
            // The phone layout is recognised by its address as the first element of kLayouts, so
            // the loop must take layouts by reference; a copy would never match. A phoneFolderOnly
            // picture is held to the phone size in every layout.
            const bool phone = &layout == &PackDescription::kLayouts[0] || p.phoneFolderOnly;
            EXPECT_EQ(t->getPixelsWide(), phone ? p.phoneWidth : p.tabletWidth) << path;
            EXPECT_EQ(t->getPixelsHigh(), phone ? p.phoneHeight : p.tabletHeight) << path;
        }
}

TEST_F(NewPackTest, NamesThePublishersPartsAndMarksThemAsPlaceholders) {
    const std::string pack = dir_.file("mypack");
    ASSERT_EQ(newPack({pack}).status, 0);
    const std::string notes = apptest::readFile(pack + "/PUBLISHER.md");
    // Each path must stand between backquotes, so a longer path that merely contains it does not
    // count.
    for (const char* part :
         {"kiv/Source.json", "kiv/AppConfigs.plist", "kiv/res/language/english/ui/logo.png",
          "kiv/res/language/english/ui_pad/logo.png", "kiv/res/common/ui/yourst04_cover.png",
          "kiv/res/common/ui_pad/yourst01_intro.png"})
        EXPECT_NE(notes.find(std::string("`") + part + "`"), std::string::npos) << part;
    const std::string content = apptest::readFile(pack + "/kiv/Source.json");
    EXPECT_NE(content.find("\"Your story 1\""), std::string::npos);
    EXPECT_NE(content.find("Replace this text"), std::string::npos);
    // The logo is a placeholder, not the sample publisher's.
    EXPECT_NE(apptest::readFile(pack + "/kiv/res/language/english/ui/logo.png"),
              apptest::readFile(std::string(STORYHUB_ASSETS_DIR) + "/kiv/res/language/english/ui/logo.png"));
    // Shipped as it is, the debug button stays hidden.
    EXPECT_NE(
        apptest::readFile(pack + "/kiv/AppConfigs.plist").find("<key>isDebug</key>\n\t\t<string>0</string>"),
        std::string::npos);
}

TEST_F(NewPackTest, AFolderInUseIsNeverWrittenOver) {
    // One file deep inside is enough to make the folder count as in use; its content is compared
    // afterwards to show that the refused run left it alone.
    dir_.writeText("used/kiv/Source.json", "[]");
    const PackRun used = newPack({dir_.file("used")});
    EXPECT_EQ(used.status, 2);
    EXPECT_NE(used.err.find("is not an empty folder"), std::string::npos) << used.err;
    EXPECT_EQ(apptest::readFile(dir_.file("used/kiv/Source.json")), "[]");
    dir_.writeText("file", "x");
    // A plain file in the folder's place is refused with the same status.
    EXPECT_EQ(newPack({dir_.file("file")}).status, 2);
    // An empty folder is fine.
    dir_.makeDir("empty");
    EXPECT_EQ(newPack({dir_.file("empty")}).status, 0);
    // No folder, two folders and an unknown option are all usage errors.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"a", "b"}, {"--bogus"}}) {
        const PackRun r = newPack(args);
        EXPECT_EQ(r.status, 2);
        // rfind with position 0 can match only at the start, so this asks that the message begin
        // with the command's name.
        EXPECT_EQ(r.err.rfind("hub new-pack: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("'hub new-pack --help'"), std::string::npos) << r.err;
    }
    EXPECT_EQ(newPack({"--help"}).out.rfind("Usage: hub new-pack DIR\n", 0), 0u);
}

}  // namespace
