// GeneratedCatalogue: the stories of each kind and the packs that hold them.
#include "pack/GeneratedCatalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/JsonText.h"

namespace fs = std::filesystem;

namespace desktop {
namespace generatedCatalogue {

namespace {

constexpr int kMaxStories = 999;  // story codes have three digits
constexpr int kFeatured = 5;      // one more than the page indicator shows

const char* const kFirstWords[] = {"Amber",  "Silver", "Hidden",   "Crimson", "Velvet",  "Winter",
                                   "Golden", "Secret", "Twilight", "Scarlet", "Moonlit", "Silent",
                                   "Ivory",  "Cobalt", "Autumn",   "Wild"};
const char* const kSecondWords[] = {"Vows",   "Tides", "Oath",   "Letters", "Heir",  "Palace",
                                    "School", "Inn",   "Shrine", "Diner",   "Bride", "Garden",
                                    "Harbor", "Crown", "Masque", "Lantern"};
// The length of both word tables; ordinaryName indexes them modulo this number, so they have to
// grow together.
constexpr int kWords = 16;

const char* const kSentences[] = {
    "A letter arrives with no name on it, only a pressed flower and a date ten years from now.",
    "The harbour lights go out one by one, and someone is waiting at the end of the pier.",
    "She was promised to a prince she never met; the stranger at the gate wears his ring.",
    "Every choice you make changes who trusts you, and who is left standing at the end.",
    "The inn at the edge of the map takes one guest a night, and tonight it is you.",
    "Old friends, older secrets, and a festival that only happens once in a hundred years.",
    "Will you follow your heart, or the map your grandmother left behind?",
    "Nine chapters, three endings, and a masked ball where nobody is who they seem.",
};
constexpr int kSentenceCount = 8;

// Story names of the long catalogue: one or two lines, many lines, words
// wider than a cover, no spaces at all.
const char* const kLongNames[] = {
    "Moonlit Vows",
    "The Lantern Keeper's Daughter",
    "The Extraordinarily Long and Winding Chronicle of the Seven Lantern Keepers of the Northern Sea",
    "Supercalifragilisticexpialidocious",
    "Antidisestablishmentarianism Rising",
    "A Tale of Two Cities and Three Kingdoms and Four Seasons of Endless Rain",
    "Ink & Blossom",
    "www.the-story-that-has-no-spaces-at-all.example",
    "Fox",
    "The Heir Who Would Not Be Crowned, Though Every Bell in the Kingdom Rang for Her",
    "Wolf Academy: Second Term",
    "Pneumonoultramicroscopicsilicovolcanoconiosis",
    "Dragon's Bride",
    "An Ordinary Name",
};
// Description sizes of the long catalogue, in bytes (0: one sentence).
const int kLongDescriptions[] = {0, 600, 65536, 2000, 8000, 1200, 0, 300, 16000, 4000, 0, 900, 32000, 0};
// The length of kLongNames and of kLongDescriptions, which are read in step: entry k - 1 of each
// belongs to story k.
constexpr int kLongCount = 14;

struct ScriptStory {
    const char* name;
    const char* description;
};
const ScriptStory kScriptStories[] = {
    {"Éloïse et le Château d'Hiver",
     "Éloïse hérite d'un château où l'hiver ne finit jamais. Qui a éteint la dernière chandelle ?"},
    {"月光下的誓言",
     "在丰收的月圆之夜，她发誓要等待一位再也没有回来的王子。十年后，一个陌生人戴着他的戒指来到城门前。"},
    {"さくらの手紙", "桜の木の下で見つけた古い手紙。差出人は百年前の少女でした。あなたは返事を書きますか？"},
    {"달빛 아카데미", "달빛 아카데미에 입학한 첫날, 당신은 교장 선생님의 비밀을 알게 됩니다."},
    {"عهد ضوء القمر",
     "في ليلة اكتمال القمر، أقسمت أن تنتظر أميرًا لم يعد أبدًا. بعد عشر سنوات طرق غريب باب القلعة."},
    {"שבועת הירח", "בליל הירח המלא נשבעה לחכות לנסיך שלא חזר. עשר שנים אחר כך דפק זר בשער הטירה."},
    {"Лунные клятвы", "В ночь полнолуния она поклялась ждать принца, который так и не вернулся."},
    {"चाँदनी की कसम", "पूर्णिमा की रात उसने एक राजकुमार की प्रतीक्षा करने की कसम खाई जो कभी नहीं लौटा।"},
    {"นิทานแสงจันทร์", "ในคืนพระจันทร์เต็มดวง เธอสาบานว่าจะรอเจ้าชายที่ไม่เคยกลับมา"},
    {"🌙 Moonlit Vows 💍",
     "A promise under the moon 🌕, a ring 💍 and a stranger at the gate 🏰. Will you trust him? 🤔"},
    {"龍の花嫁 Dragon's Bride",
     "The dragon 龍 chooses a bride every hundred years. この秋、選ばれたのはあなたです。"},
    {"Lantern عهد 灯笼 🏮", "Lanterns 灯笼 over the river, a promise عهد in the dark, and one last light 🏮."},
};
constexpr int kScriptCount = 12;

// The padding sets a minimum width, not a maximum: 7 gives "story007", while 1000 would give nine
// characters. kMaxStories keeps every code at eight.
std::string code(int number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "story%03d", number);
    return buf;
}

// Ordinary two-word names, each pair once for the first 256 stories.
std::string ordinaryName(int number) {
    // The second word moves on by one more after each round of 16, which keeps the pairs distinct:
    // story 1 is "Amber Vows", story 2 "Silver Tides", story 17 "Amber Tides". Story 257 starts
    // over as "Amber Vows II".
    const int i = (number - 1) % (kWords * kWords);
    std::string name = std::string(kFirstWords[i % kWords]) + " " + kSecondWords[(i / kWords + i) % kWords];
    if (number > kWords * kWords) name += " II";
    return name;
}

// The two sentences lie three apart in a table of eight, so they differ for every story; story 1
// takes entries 0 and 3.
std::string ordinaryDescription(int number, int count) {
    return "Story " + std::to_string(number) + " of " + std::to_string(count) + ". " +
           kSentences[(number - 1) % kSentenceCount] + " " + kSentences[(number + 2) % kSentenceCount];
}

// About `bytes` bytes of sentences in paragraphs; story 8 of the long
// catalogue runs without a single space.
std::string longDescription(int number, int bytes) {
    if (bytes == 0) return kSentences[(number - 1) % kSentenceCount];
    // One unbroken word as long as the whole text, which gives line wrapping no space to break at.
    if (number == 8) return std::string(static_cast<size_t>(bytes), 'w');
    std::string out;
    int sentence = number;
    // Whole sentences are added until the size is reached, so the text can run past `bytes` by up
    // to one sentence and its separator.
    while (static_cast<int>(out.size()) < bytes) {
        // A new paragraph starts at each table index divisible by four; the other sentences follow
        // after a space.
        if (!out.empty()) out += (sentence % 4 == 0) ? "\n\n" : " ";
        out += kSentences[sentence % kSentenceCount];
        ++sentence;
    }
    return out;
}

std::string rating(int number) {
    char buf[32];
    // From 3.0 to 5.0 stars, and counts of three to five digits.
    const int tenths = 30 + (number * 7) % 21;
    // Built from integers, so the decimal point does not depend on the locale. Story 1 has 37
    // tenths and a count of 100 + 7919, which gives "3.7,8019".
    std::snprintf(buf, sizeof buf, "%d.%d,%d", tenths / 10, tenths % 10, 100 + (number * 7919) % 40000);
    return buf;
}

Story baseStory(int number, int featured) {
    Story s;
    s.number = number;
    s.code = code(number);
    // The first test wins where both hold: story 7 is "new" although 7 % 5 is 2. Story 2 is
    // "updata" and story 3 has no badge.
    s.type = number % 3 == 1 ? "new" : number % 5 == 2 ? "updata" : "";
    s.contentType = number % 2 ? "JP" : "WS";
    s.ratings = rating(number);
    s.featured = number <= featured;
    return s;
}

// Reads a kind as a story count, with 0 for anything that is not one. "0" and "007" are refused
// for their leading zero, and the limit of three characters means atoi cannot overflow.
int storyCount(const std::string& kind) {
    if (kind.empty() || kind.size() > 3 || kind[0] == '0') return 0;
    for (char c : kind)
        if (c < '0' || c > '9') return 0;
    return std::atoi(kind.c_str());
}

// Writes one text member with a comma after it, so it cannot be the last of its object. The text
// is escaped but `name` is not: pass plain keys.
void member(std::string& out, const char* name, const std::string& text) {
    out += "    \"";
    out += name;
    out += "\": ";
    engine::appendJsonString(out, text);
    out += ",\n";
}

// `target` is the existing file and `at` the new name. A name that is already there is an error,
// so a base pack with its own story001_cover.png cannot be used for a generated one.
bool hardLink(const fs::path& target, const fs::path& at, std::string& error) {
    std::error_code ec;
    fs::create_hard_link(target, at, ec);
    if (ec) error = "cannot link " + at.string() + " to " + target.string() + ": " + ec.message();
    return !ec;
}

bool writeFile(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffered text, so a write that fails at the very end, as on a full disk,
    // is seen by the test below.
    out.close();
    if (!out) error = "cannot write " + path.string();
    return static_cast<bool>(out);
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length is compared first because the subtraction would wrap around for a text shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The base pack's stories' picture names ("moonvows" for moonvows_cover.png),
// each with its picture of every kind in both layouts: in the order its
// content file names them, then any others sorted.
std::vector<std::string> pictureStems(const fs::path& base) {
    const fs::path ui = base / "kiv/res/common/ui";
    const fs::path pad = base / "kiv/res/common/ui_pad";
    std::vector<std::string> found;
    std::error_code ec;
    // With `ec` given, a missing folder yields an empty range instead of an exception; the list
    // stays empty and writePack reports that there are no pictures.
    for (const fs::directory_entry& e : fs::directory_iterator(ui, ec)) {
        const std::string name = e.path().filename().string();
        // 10 is the length of "_cover.png".
        if (endsWith(name, "_cover.png")) found.push_back(name.substr(0, name.size() - 10));
    }
    // The binary search below needs sorted names, and the stems missing from the content file are
    // appended in this order.
    std::sort(found.begin(), found.end());
    std::vector<std::string> stems;
    // If the content file cannot be opened the text is empty, and the sorted order alone remains.
    std::ifstream content(base / "kiv/Source.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(content)), std::istreambuf_iterator<char>());
    // The file is searched as plain text rather than parsed; the closing quote in the pattern
    // makes sure that the file name ends there.
    for (size_t at = text.find("_cover.png\""); at != std::string::npos;
         at = text.find("_cover.png\"", at + 1)) {
        // Going back from the underscore finds the quote that opens the value: in
        // "moonvows_cover.png" the stem between them is moonvows.
        const size_t open = text.rfind('"', at);
        const std::string stem = text.substr(open + 1, at - open - 1);
        // A stem counts once, at its first mention, and needs a cover in the ui folder.
        if (std::binary_search(found.begin(), found.end(), stem) &&
            std::find(stems.begin(), stems.end(), stem) == stems.end())
            stems.push_back(stem);
    }
    for (const std::string& stem : found)
        if (std::find(stems.begin(), stems.end(), stem) == stems.end()) stems.push_back(stem);
    // Drops stems lacking one of the six other pictures, three in each layout. writePack links
    // exactly these and the cover, so a stem kept here has every link target.
    std::vector<std::string> complete;
    for (const std::string& stem : stems) {
        bool all = true;
        for (const char* kind : {"_feature.png", "_intro.png", "_icon.png"})
            all = all && fs::exists(ui / (stem + kind)) && fs::exists(pad / (stem + kind));
        if (all) complete.push_back(stem);
    }
    return complete;
}

}  // namespace

// Builds the stories and looks whether there are any, so the rules for a valid kind stay in one
// place.
bool isKind(const std::string& kind) { return !stories(kind).empty(); }

const std::vector<std::string>& monkeyKinds() {
    static const std::vector<std::string> kinds = {"1", "2", "7", "48", "300", "long", "scripts"};
    return kinds;
}

// Nothing here is random, so a kind gives the same list on each call. writePack needs that: it
// links the pictures from one call while contentFile names them from another.
std::vector<Story> stories(const std::string& kind) {
    std::vector<Story> out;
    if (kind == "long") {
        for (int k = 1; k <= kLongCount; ++k) {
            Story s = baseStory(k, kFeatured);
            s.name = kLongNames[k - 1];
            s.description = longDescription(k, kLongDescriptions[k - 1]);
            out.push_back(s);
        }
        return out;
    }
    if (kind == "scripts") {
        for (int k = 1; k <= kScriptCount; ++k) {
            Story s = baseStory(k, kFeatured);
            s.name = kScriptStories[k - 1].name;
            s.description = kScriptStories[k - 1].description;
            out.push_back(s);
        }
        return out;
    }
    const int count = storyCount(kind);
    // Also the way out for an unknown kind, since storyCount gives 0 for it.
    if (count < 1 || count > kMaxStories) return out;
    for (int k = 1; k <= count; ++k) {
        Story s = baseStory(k, std::min(count, kFeatured));
        s.name = ordinaryName(k);
        s.description = ordinaryDescription(k, count);
        out.push_back(s);
    }
    return out;
}

// The four picture names written here have to match the links writePack makes, code plus suffix.
// An empty list gives a valid empty array.
std::string contentFile(const std::string& kind) {
    const std::vector<Story> list = stories(kind);
    std::string out = "[\n";
    int featured = 0;
    for (const Story& s : list) {
        out += "  {\n";
        out += "    \"appid\": " + std::to_string(20000 + s.number) + ",\n";
        member(out, "bundleid_android", "com.morvel.generated." + s.code);
        member(out, "bundleid_ios", "com.morvel.ios.generated." + s.code);
        member(out, "description", s.description);
        member(out, "feature_pic", s.code + "_feature.png");
        member(out, "cover_pic", s.code + "_cover.png");
        member(out, "intro_pic", s.code + "_intro.png");
        member(out, "icon", s.code + "_icon.png");
        member(out, "Content Typle", s.contentType);
        out += "    \"order_normal\": " + std::to_string(s.number) + ",\n";
        // Featured stories are numbered 1, 2, 3 and so on without gaps, whatever their own
        // numbers; the others get a bare null, not a text.
        out += "    \"order_feature\": " + (s.featured ? std::to_string(++featured) : std::string("null")) +
               ",\n";
        member(out, "type", s.type);
        member(out, "name", s.name);
        member(out, "ratings_ios", s.ratings);
        member(out, "ratings_android", s.ratings);
        // Written without member() because the last member of an object must not be followed by a
        // comma.
        out += "    \"share\": ";
        engine::appendJsonString(out, "I'm reading " + s.name + " on Morvel. Come and read it with me!");
        out += "\n  }";
        // `s` refers to the element inside `list`, so comparing addresses recognises the last
        // story, which gets no comma.
        out += &s == &list.back() ? "\n" : ",\n";
    }
    return out + "]\n";
}

// Kind, pictures and target folder are checked before anything is written. Then come the copy, the
// links into it and the content file, in that order. A failure after the copy leaves the folder
// partly made, and a further call with it stops at the test for kiv.
bool writePack(const std::string& kind, const std::string& basePack, const std::string& folder,
               std::string& error) {
    if (!isKind(kind)) {
        error = "no catalogue kind '" + kind + "' (a story count from 1 to 999, long or scripts)";
        return false;
    }
    std::error_code ec;
    // The build tree's pack is a link to the source's: copy what it leads to.
    const fs::path base = fs::canonical(basePack, ec);
    const fs::path out(folder);
    const std::vector<std::string> stems = pictureStems(base);
    if (stems.empty()) {
        // `base` is empty when the path could not be resolved; the message then shows it as the
        // caller gave it.
        error = "the base pack " + (base.empty() ? basePack : base.string()) +
                " has no story pictures in kiv/res/common/ui/";
        return false;
    }
    if (fs::exists(out / "kiv", ec)) {
        error = "the folder " + out.string() + " holds a pack already";
        return false;
    }
    // The app reads only what lies inside a pack: the base pack is copied
    // once, and each story's pictures are hard links to the copies.
    fs::create_directories(out, ec);
    // Without an overwrite option, a file of the same name already in the folder makes the copy
    // fail instead of being replaced.
    if (!ec) fs::copy(base, out, fs::copy_options::recursive, ec);
    if (ec) {
        error = "cannot copy " + base.string() + " to " + out.string() + ": " + ec.message();
        return false;
    }
    const fs::path common = out / "kiv/res/common";
    for (const Story& s : stories(kind)) {
        // Stems are reused in turn: with three of them, story 4 takes the first again. The test
        // for an empty list above keeps the modulus from being zero.
        const std::string& stem = stems[static_cast<size_t>(s.number - 1) % stems.size()];
        // The cover is linked in ui alone, the other three pictures in both layouts: seven links
        // for each story.
        if (!hardLink(common / "ui" / (stem + "_cover.png"), common / "ui" / (s.code + "_cover.png"), error))
            return false;
        for (const char* layout : {"ui", "ui_pad"})
            for (const char* picture : {"_feature.png", "_intro.png", "_icon.png"})
                if (!hardLink(common / layout / (stem + picture), common / layout / (s.code + picture),
                              error))
                    return false;
    }
    // Replaces the Source.json that came with the copy; being a copy and not a link, it leaves the
    // base pack's own file as it was.
    return writeFile(out / "kiv/Source.json", contentFile(kind), error);
}

}  // namespace generatedCatalogue
}  // namespace desktop
