// docs/publishing.md lists every file of a pack from the pack's description,
// so that the guide cannot drift from what the app loads and `hub check`
// checks. With STORYHUB_UPDATE_GUIDE=1 the test writes the list instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Config/PackDescription.h"

namespace {

// Two tests tie the guide to PackDescription. The first cuts out the text between two markers and
// compares it with guideText; in update mode it writes that text into the guide before comparing.
// The second leaves the guide alone and searches guideText for a table row for each screen file,
// configuration key and member.
const char* const kGuide = STORYHUB_SOURCE_DIR "/docs/publishing.md";
const char* const kBegin =
    "<!-- The list below is made from Classes/Config/PackDescription.cpp: change it there and run "
    "STORYHUB_UPDATE_GUIDE=1 ctest -R PublishingGuide (docs/hub.md, Checking a catalogue). -->\n";
const char* const kEnd = "<!-- End of the generated list. -->\n";

std::string read(const std::string& path) {
    // A file that cannot be opened gives an empty string, which the caller then reports as a lost
    // begin marker.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(PublishingGuide, ItsFileListIsTheDescriptionsOwn) {
    std::string guide = read(kGuide);
    const size_t begin = guide.find(kBegin);
    const size_t end = guide.find(kEnd);
    ASSERT_NE(begin, std::string::npos) << kGuide << " has lost its begin marker";
    ASSERT_NE(end, std::string::npos) << kGuide << " has lost its end marker";
    ASSERT_LT(begin, end);
    // Starts just after the begin marker and stops at the end marker, so a rewrite keeps both and
    // can be repeated.
    const size_t from = begin + std::string(kBegin).size();
    const std::string wanted = "\n" + PackDescription::guideText() + "\n";
    const char* update = std::getenv("STORYHUB_UPDATE_GUIDE");
    if (update && std::string(update) == "1") {
        guide.replace(from, end - from, wanted);
        // The temporary stream is closed at the end of this statement, so the read below sees the
        // complete new file.
        std::ofstream(kGuide, std::ios::binary) << guide;
    }
    // The end marker is searched for again because a rewrite may have moved it.
    EXPECT_EQ(read(kGuide).substr(from, guide.find(kEnd) - from), wanted)
        << "docs/publishing.md is out of date: run STORYHUB_UPDATE_GUIDE=1 ctest -R PublishingGuide";
}

// Every file name the description gives is listed, with its folders.
TEST(PublishingGuide, NamesEveryFileAndKey) {
    const std::string text = PackDescription::guideText();
    for (const PackDescription::ScreenFile& f : PackDescription::screenFiles()) {
        const std::string name = f.name;
        // Keeps what follows the last slash. With no slash, npos + 1 wraps to 0 and the whole name
        // is kept.
        EXPECT_NE(text.find("| `" + name.substr(name.find_last_of('/') + 1) + "` | "), std::string::npos)
            << name;
    }
    for (const PackDescription::ConfigKey& k : PackDescription::configKeys())
        EXPECT_NE(text.find(std::string("| `") + k.key + "` | "), std::string::npos) << k.key;
    for (const PackDescription::Member& m : PackDescription::members())
        EXPECT_NE(text.find(std::string("| `") + m.member + "` | "), std::string::npos) << m.member;
    EXPECT_NE(text.find("`kiv/res/language/english/ui/`, `kiv/res/language/english/ui_pad/`"),
              std::string::npos);
}

}  // namespace
