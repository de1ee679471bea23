// cmake --install: hub, its jar and the sample pack in a prefix; the tree
// still runs once moved, and hub names no folder of the source or build
// tree. And the rule by which hub finds its data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install/InstallLayout.h"
#include "support/HubProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(Install, AMovedInstallRunsAndHubNamesNoFolderOfTheBuild) {
    if (STORYHUB_CROSSCOMPILING)
        GTEST_SKIP() << "a cross build's JDK is unpacked in the build folder, so its hub must name it";
    TempDir dir;
    const std::string prefix = dir.file("prefix");
    const HubProcess install = HubProcess::runHere(
        dir.path(), {STORYHUB_CMAKE_COMMAND, "--install", STORYHUB_BINARY_DIR, "--prefix", prefix}, 300);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    for (const char* file :
         {"bin/hub", STORYHUB_DATA_SUBDIR "/java/storyhub-java.jar",
          STORYHUB_DATA_SUBDIR "/assets/kiv/Source.json",
          STORYHUB_DATA_SUBDIR "/assets/fonts/Roboto-Light.ttf", "share/doc/storyhub/LICENSE"})
        EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;

    std::error_code error;
    const std::string moved = dir.file("moved");
    fs::rename(prefix, moved, error);
    ASSERT_FALSE(error) << error.message();
    const std::string hub = moved + "/bin/hub";

    // The pack it checks is the moved one.
    HubProcess check = HubProcess::run(dir.path(), {"check"}, 60, hub);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out.rfind("checking " + moved + "/" STORYHUB_DATA_SUBDIR "/assets/\n", 0), 0u)
        << check.out;

    // A story opens, and the Java side (the moved jar) reports it.
    dir.writeText("open.txt", "wait 1.5\ntap @moonvows_cover.png\nwait 0.5\nquit\n");
    HubProcess script = HubProcess::run(dir.path(),
                                        {"--no-render", "--writable", dir.file("w"), "--java-log",
                                         dir.file("java.log"), "--script", "open.txt"},
                                        60, hub);
    EXPECT_EQ(script.status, 0) << script.out << script.err;
    EXPECT_NE(readFile(dir.file("java.log")).find(R"("class":"GAnalytics","method":"select_content")"),
              std::string::npos);

    // No path of this machine's trees anywhere in the program (strings,
    // debug information, run path). AddressSanitizer writes each source's
    // own name into its descriptors of globals, which no prefix map reaches;
    // such a build is for tests, never for installing.
    if (STORYHUB_SANITIZED) return;
    const std::string binary = readFile(hub);
    ASSERT_FALSE(binary.empty());
    for (const std::string folder : {STORYHUB_SOURCE_DIR, STORYHUB_BINARY_DIR}) {
        const size_t at = binary.find(folder);
        EXPECT_EQ(at, std::string::npos)
            << folder << " in hub: " << binary.substr(at, binary.find('\0', at) - at);
    }
}

TEST(InstallLayout, TheNearestDataFolderInOrAboveTheProgramsFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> dataFolders;  // made under the case's folder
        std::string program;                   // the program's folder
        std::string found;                     // "" when none
    };
    const std::string data = STORYHUB_DATA_SUBDIR;
    const std::vector<Case> cases = {
        {"installed", {"p/" + data}, "p/bin", "p/" + data + "/"},
        {"a test two folders down in the build tree", {"b/" + data}, "b/tests/app", "b/" + data + "/"},
        {"beside the program", {"x/" + data}, "x", "x/" + data + "/"},
        {"the nearest of two", {"o/" + data, "o/i/" + data}, "o/i/bin", "o/i/" + data + "/"},
        {"none", {}, "n/bin", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const std::string& folder : c.dataFolders) fs::create_directories(dir.file(folder));
        fs::create_directories(dir.file(c.program));
        EXPECT_EQ(desktop::installLayout::dataFolderAbove(dir.file(c.program)),
                  c.found.empty() ? "" : dir.file(c.found));
        EXPECT_EQ(desktop::installLayout::dataFolderAbove(dir.file(c.program) + "/"),
                  c.found.empty() ? "" : dir.file(c.found));
    }
    // A file of that name is no data folder.
    TempDir dir;
    dir.writeText("f/" + data, "");
    fs::create_directories(dir.file("f/bin"));
    EXPECT_EQ(desktop::installLayout::dataFolderAbove(dir.file("f/bin")), "");
}

}  // namespace
