// The pack read from an app's archive by hub itself: the same screens as
// from the folder, `hub check` on the archive, and a damaged archive met
// with one line and no crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/Scenario.h"
#include "support/HubProcess.h"
#include "support/ReadFile.h"
#include "support/ZipWriter.h"

namespace {

// The tests below compare the files named here between two runs, so a screenshot or dump added
// here must also go into that list to be checked.
const char* const kScreens =
    "wait 1.5\n"
    "screenshot home.png\n"
    "dump home.json\n"
    "tap @crimoath_cover.png\n"
    "wait 0.5\n"
    "screenshot story.png\n"
    "key back\n"
    "wait 0.5\n"
    "tap @menu.png\n"
    "wait 0.5\n"
    "screenshot menu.png\n"
    "dump menu.json\n";

// A copy of the sample pack's archive with its Source.json replaced.
std::vector<uint8_t> withContent(const std::string& content) {
    // Two entries only: the given content and the sample pack's own configuration. That is enough
    // for `hub check` to reach the content file.
    ZipWriter z;
    z.add("assets/kiv/Source.json", content);
    z.add("assets/kiv/AppConfigs.plist",
          readFile(std::string(STORYHUB_ASSETS_DIR) + "/kiv/AppConfigs.plist"));
    return z.bytes();
}

}  // namespace

TEST(Archive, TheScreensFromTheArchiveAreTheScreensFromTheFolder) {
    Scenario folder, archive;
    // Both runs use the same window size, since their screenshots are compared byte for byte.
    folder.rendered().window(270, 480).assets(STORYHUB_ASSETS_DIR);
    archive.rendered().window(270, 480).assets(STORYHUB_ASSETS_ARCHIVE);
    ASSERT_PLAYED(fromFolder, folder.launchText("screens", kScreens));
    ASSERT_PLAYED(fromArchive, archive.launchText("screens", kScreens));
    for (const char* file : {"home.png", "story.png", "menu.png", "home.json", "menu.json"}) {
        SCOPED_TRACE(file);
        const std::string a = readFile(folder.dir().file(file)), b = readFile(archive.dir().file(file));
        // Two empty strings would compare equal, so a file that came out empty must fail here
        // first.
        ASSERT_FALSE(a.empty());
        // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps a mismatch from printing whole
        // pictures into the test log.
        EXPECT_TRUE(a == b) << "the archive's " << file << " differs from the folder's";
    }
    // Matching screens do not show that every file was read; a FILEIO: line on the console would
    // tell of one that was not.
    EXPECT_EQ(fromArchive.console.find("FILEIO: "), std::string::npos) << fromArchive.console;
}

TEST(Archive, HubCheckReadsAnArchiveAsItReadsTheFolder) {
    TempDir dir;
    const HubProcess folder = HubProcess::run(dir.path(), {"check", "--assets", STORYHUB_ASSETS_DIR});
    const HubProcess archive = HubProcess::run(dir.path(), {"check", "--assets", STORYHUB_ASSETS_ARCHIVE});
    EXPECT_EQ(archive.status, folder.status);
    const std::string firstLine = std::string("checking ") + STORYHUB_ASSETS_ARCHIVE + "!/assets/\n";
    // rfind from position 0 is a prefix test. It is an ASSERT because the substr below throws when
    // the output is shorter than the expected first line.
    ASSERT_EQ(archive.out.rfind(firstLine, 0), 0u) << archive.out;
    // The first line names the place being checked and so differs between the two runs. It is cut
    // from both, and everything after it must be the same.
    EXPECT_EQ(archive.out.substr(firstLine.size()), folder.out.substr(folder.out.find('\n') + 1));

    // A broken content file inside the archive is reported as in a folder.
    const std::string broken = dir.writeBytes("broken.zip", withContent("[{\"name\": "));
    const HubProcess check = HubProcess::run(dir.path(), {"check", "--assets", broken});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_NE(check.out.find("kiv/Source.json"), std::string::npos) << check.out;
}

TEST(Archive, ADamagedArchiveGivesOneLineAndNoCrash) {
    TempDir dir;
    const std::string pack = readFile(STORYHUB_ASSETS_ARCHIVE);
    ASSERT_FALSE(pack.empty());
    ZipWriter bomb;
    // add returns the entry, so its header can be made to lie afterwards: 64 spaces claim to be
    // 4000000000 bytes, a number that still fits the 32-bit size field of a zip header.
    bomb.add("assets/kiv/Source.json", std::string(64, ' ')).declaredSize = 4000000000;
    ZipWriter up;
    up.add("assets/kiv/Source.json", "[]");
    up.add("assets/../../outside.txt", "x");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string line;  // the whole of stderr
    };
    // A zip keeps its directory at the end, so the first third of the file has lost it. The
    // compressed size in the second message is computed with the same deflate, so the test does
    // not depend on what the compression library makes of 64 spaces.
    const std::vector<Case> refused = {
        {"cut short", std::vector<uint8_t>(pack.begin(), pack.begin() + long(pack.size() / 3)),
         "not a zip archive, or cut short (Not a zip archive)"},
        {"a zip bomb", bomb.bytes(),
         "entry \"assets/kiv/Source.json\" declares 4000000000 bytes in " +
             std::to_string(ZipWriter::deflate(std::string(64, ' ')).size()) + " compressed (a zip bomb)"},
        {"a name going up", up.bytes(),
         "entry \"assets/../../outside.txt\" has a \"..\" in its name (it would name a file outside the "
         "pack)"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.writeBytes(std::string(c.what) + ".zip", c.bytes);
        const HubProcess hub =
            HubProcess::run(dir.path(), {"--no-render", "--assets", file, "--writable", dir.file("w")});
        EXPECT_EQ(hub.status, 1);
        // The whole of stderr is compared, so any further line, such as a crash report, fails the
        // test as well.
        EXPECT_EQ(hub.err, "HUB: the assets archive " + file + ": " + c.line + "\n");
        const HubProcess check = HubProcess::run(dir.path(), {"check", "--assets", file});
        // A refused archive gives 2 from `hub check`, while a broken content file inside a
        // readable archive gives 1, as in the test above. The app itself ends with 1 for a refused
        // archive.
        EXPECT_EQ(check.status, 2);
        EXPECT_EQ(check.err, "hub check: the assets archive " + file + ": " + c.line + "\n");
    }

    // An archive with something under assets/ but no pack there.
    ZipWriter fontsOnly;
    // The entry lies under assets/, so the refusal can only be about the absent assets/kiv/
    // folder.
    fontsOnly.add("assets/fonts/a.ttf", "not a font");
    const std::string notPack = dir.writeBytes("fonts.zip", fontsOnly.bytes());
    const HubProcess hub =
        HubProcess::run(dir.path(), {"--no-render", "--assets", notPack, "--writable", dir.file("w")});
    EXPECT_EQ(hub.status, 1);
    EXPECT_EQ(hub.err,
              "HUB: the assets archive " + notPack + " is not a pack: it has no assets/kiv/ folder\n");

    // A file whose data disagree with its header: that file is unreadable,
    // in one line, and the app runs on without it.
    ZipWriter wrongCrc;
    // Only the stored checksum is wrong; the data stay as they are. The archive therefore opens,
    // and the mismatch comes to light when this one entry is read.
    wrongCrc.add("assets/kiv/Source.json", "[]").declaredCrc = 99;
    const std::string file = dir.writeBytes("crc.zip", wrongCrc.bytes());
    Scenario s;
    s.assets(file);
    ASSERT_PLAYED(run, s.launchText("crc", "wait 1\n"));
    EXPECT_EQ(run.consoleCount("FILEIO: cannot read " + file + "!/assets/kiv/Source.json: CRC error"), 1)
        << run.console;
}
