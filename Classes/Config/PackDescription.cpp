/*
 * Holds the tables that describe the content pack: the story members, the configuration keys, the
 * screens' files and the story pictures. Each table is built on its first use and then shared as a
 * const reference. Small lookups turn a row into a path, a folder or a fallback, and guideText()
 * walks all four tables to print them as Markdown, so an edited row changes the lookups and the
 * guide together. Rows are printed in table order, and the catalogue stores a story's values by a
 * member's place in members().
 */
#include "Config/PackDescription.h"

#include <set>

namespace PackDescription {

// FileManagement uses a row's index as the slot in a story's array of sixteen values and as a bit
// in a 32-bit mask, so the number of rows has to match its kFields. Rows may be reordered, as it
// finds the slots it needs by name. The first string is the spelling in the content file, the
// second the key in the records: "Content Typle" is read and "content_type" is handed out.
const std::vector<Member>& members() {
    // A function-local static is built when control first gets here, so it is ready even for a
    // caller that runs during static initialisation. Other threads arriving meanwhile wait for it.
    static const std::vector<Member> list = {
        {"appid", "appid", MemberKind::ID,
         "the story's id, a whole number or a string, unique in the file (likes and ratings are kept by it)"},
        {"bundleid_android", "bundleid_android", MemberKind::TEXT,
         "the Android package name of the story's app: get it opens its store page"},
        {"bundleid_ios", "bundleid_ios", MemberKind::TEXT, "kept for the iOS build; not read on Android"},
        {"description", "description", MemberKind::TEXT, "the text of the story page"},
        {"feature_pic", "feature_pic", MemberKind::TEXT, "the file name of the story's featured picture"},
        {"cover_pic", "cover_pic", MemberKind::TEXT, "the file name of the story's cover"},
        {"intro_pic", "intro_pic", MemberKind::TEXT, "the file name of the story page's header picture"},
        {"icon", "icon", MemberKind::TEXT,
         "the file name of the story's icon; its first eight characters are the story's code in analytics, "
         "so keep them unique and stable"},
        {"Content Typle", "content_type", MemberKind::TEXT,
         "`\"JP\"` (sent to analytics as \"eastern\") or `\"WS\"` (\"western\"); the member name is spelt "
         "this way"},
        {"order_normal", "order_normal", MemberKind::ORDER,
         "the story's position in the grid: `1`, `2`, ... with no gaps; `null` keeps it out of the grid"},
        {"order_feature", "order_feature", MemberKind::ORDER,
         "its position in the featured carousel, the same way; `null` keeps it out"},
        {"type", "type", MemberKind::BADGE,
         "`\"new\"` or `\"updata\"` for a badge on the cover and the featured picture; anything else shows "
         "none (`\"update\"` included)"},
        {"name", "name", MemberKind::TEXT, "the title under the cover and on the story page"},
        {"ratings_ios", "ratings_ios", MemberKind::TEXT, "kept for the iOS build; not read on Android"},
        {"ratings_android", "ratings_android", MemberKind::TEXT,
         "the rating shown until the store's own is fetched: `\"4.6,12873\"` (score from 0 to 5, a comma, "
         "the number of reviews)"},
        {"share", "share", MemberKind::TEXT, "the text shared for the story"},
    };
    return list;
}

// A row holds the key, its fallback, the example for the guide and the explanation. The fallback
// takes effect through ManagementCenter::configOrDefault(). getValueForConfig() on its own returns
// "" for a missing key, so a fallback added to another row changes nothing for a getter that
// relies on that call.
const std::vector<ConfigKey>& configKeys() {
    static const std::vector<ConfigKey> list = {
        {"AppId", "", "1000", "the hub's own app id; not read on Android"},
        {"AppName", "", "Your Publisher", "the hub's name, in the subject of the feedback mail (Contact Us)"},
        {"EmailAddress", "", "support@example.com", "where the feedback mail (Contact Us) goes"},
        {"BundleId", "", "com.example.storyhub",
         "the hub's own Android package name: Rate Us opens its store page, and shared links name it"},
        {"Version", "", "1.0.0", "the hub's version, in the feedback mail"},
        {"flurryID", "", "YOUR-FLURRY-ID", "kept for other builds; not read on Android"},
        {"isDebug", "", "0",
         "`1` shows the debug button (the analytics log) on the home screen; anything else hides it: ship "
         "`0`"},
        {"FacebookPage", "https://www.facebook.com/morvelstories", "https://www.facebook.com/yourpage",
         "the page the side menu's Go to Facebook opens"},
        {"PrivacyPolicy", "https://www.morvelstories.com/privacy", "https://www.example.com/privacy",
         "the privacy policy the side menu shows in the app (an https address)"},
        {"StoreHost", "play.google.com", "play.google.com",
         "the store's web host, for the stories' ratings and the store links"},
    };
    return list;
}

// Matches the exact spelling, case included: "flurryID" is a key and "FlurryID" is not. An unknown
// key and a row without a fallback both give "", so the result does not tell whether the key
// exists.
std::string configFallback(const std::string& key) {
    for (const ConfigKey& k : configKeys())
        if (key == k.key) return k.fallback;
    return "";
}

namespace {

using namespace Picture;
// Abbreviations for the rows of screenFiles(), where the size rule stands before the need: "F, A"
// is a file of free size that is needed at all times. The needs DEBUG and NEVER_RUN are spelt out
// there.
constexpr Need A = Need::ALWAYS;
constexpr SizeRule F = SizeRule::FREE;
constexpr SizeRule C = SizeRule::COVERS_SCREEN;

}  // namespace

// The four numbers of a row are the phone's width and height, then the tablet's: kNav is 750 × 128
// on phones and 1536 × 196 on tablets. Fonts and sounds carry zeros. The flag before the note
// marks the publisher's own art, such as kLogo.
const std::vector<ScreenFile>& screenFiles() {
    // kWhite, kDim and kBackground carry the COVERS_SCREEN rule, which adds a remark to their
    // notes in the guide; kSplash has the same sizes but is FREE and gets none. The badges and
    // page dots are named by the constants CatalogueRules returns, so a changed constant reaches
    // both places.
    static const std::vector<ScreenFile> list = {
        // The home screen.
        {kNav, Folder::SCREEN, Kind::PICTURE, "home, story page", 750, 128, 1536, 196, F, A, false,
         "the navigation bar; its top 40 points are the status bar's strip"},
        {kAndroidNav, Folder::SCREEN, Kind::PICTURE, "home, story page", 750, 100, 1536, 150, F, A, false,
         "the navigation bar on systems without a status bar strip"},
        {kMenu, Folder::SCREEN, Kind::PICTURE, "home", 56, 56, 84, 84, F, A, false, "the side menu's button"},
        {kDebug, Folder::SCREEN, Kind::PICTURE, "home", 64, 64, 96, 96, F, Need::DEBUG, false,
         "the debug button"},
        {kPullDown, Folder::COMMON, Kind::PICTURE, "home", 750, 400, 1536, 600, F, A, false,
         "measured only: its height sets the margin the grid can be pulled down by"},
        {kCarouselShadow, Folder::COMMON, Kind::PICTURE, "home", 710, 290, 1410, 520, F, A, false,
         "behind each featured picture; its height sets the carousel's band"},
        {kPoint1, Folder::SCREEN, Kind::PICTURE, "home", 80, 16, 120, 24, F, A, false,
         "the carousel's page dots, first page lit"},
        {kPoint2, Folder::SCREEN, Kind::PICTURE, "home", 80, 16, 120, 24, F, A, false, "second page lit"},
        {kPoint3, Folder::SCREEN, Kind::PICTURE, "home", 80, 16, 120, 24, F, A, false, "third page lit"},
        {kPoint4, Folder::SCREEN, Kind::PICTURE, "home", 80, 16, 120, 24, F, A, false,
         "fourth page lit (and every later page)"},
        {kBlock, Folder::SCREEN, Kind::PICTURE, "home", 8, 34, 12, 50, F, A, false,
         "the mark left of the grid's title"},
        {kLine, Folder::SCREEN, Kind::PICTURE, "home, share sheet", 690, 2, 1436, 3, F, A, false,
         "a thin rule"},
        {kCoverShadow, Folder::COMMON, Kind::PICTURE, "home", 316, 416, 316, 416, F, A, false,
         "behind each cover, scaled as the covers are"},
        {kNew, Folder::SCREEN, Kind::PICTURE, "home", 90, 90, 90, 90, F, A, false,
         "the badge of a story whose type is `\"new\"`, on its cover's top left corner"},
        {kUpdate, Folder::SCREEN, Kind::PICTURE, "home", 90, 90, 90, 90, F, A, false,
         "the badge of type `\"updata\"`"},
        {kWhite, Folder::SCREEN, Kind::PICTURE, "home, story page, side menu, privacy page, debug log", 750,
         1334, 1536, 2048, C, A, false, "the white background"},
        {kDim, Folder::SCREEN, Kind::PICTURE, "home, story page, prompts, side menu", 750, 1334, 1536, 2048,
         C, A, false, "the veil over a covered screen: black at about 50 % opacity"},
        // The story page.
        {kBack, Folder::SCREEN, Kind::PICTURE, "story page", 56, 56, 84, 84, F, A, false, "back to the home"},
        {kGray, Folder::SCREEN, Kind::PICTURE, "story page", 56, 56, 84, 84, F, A, false,
         "the like button, not liked"},
        {kPinkStar, Folder::SCREEN, Kind::PICTURE, "story page", 56, 56, 84, 84, F, A, false,
         "the like button, liked"},
        {kShare, Folder::SCREEN, Kind::PICTURE, "story page", 56, 56, 84, 84, F, A, false,
         "the share button"},
        {kYellowStar, Folder::SCREEN, Kind::PICTURE, "story page", 36, 36, 54, 54, F, A, false,
         "a whole star of the rating"},
        {kHalfStar, Folder::SCREEN, Kind::PICTURE, "story page", 36, 36, 54, 54, F, A, false, "a half star"},
        {kGrayStar, Folder::SCREEN, Kind::PICTURE, "story page", 36, 36, 54, 54, F, A, false,
         "an empty star"},
        {kFree, Folder::SCREEN, Kind::PICTURE, "story page", 84, 36, 126, 54, F, A, false,
         "the price tag beside the stars"},
        {kGetIt, Folder::SCREEN, Kind::PICTURE, "story page", 600, 96, 1000, 140, F, A, false,
         "the get it button"},
        // Prompts.
        {kPopup, Folder::SCREEN, Kind::PICTURE, "prompts", 600, 360, 1100, 640, F, A, false,
         "the prompt's panel; title at 0.8 of its height, message at 0.51"},
        {kYes, Folder::SCREEN, Kind::PICTURE, "prompts", 300, 90, 550, 150, F, A, false,
         "half the panel's width, its bottom left corner"},
        {kNo, Folder::SCREEN, Kind::PICTURE, "prompts", 300, 90, 550, 150, F, A, false,
         "its bottom right corner"},
        {kLater, Folder::SCREEN, Kind::PICTURE, "prompts", 300, 90, 550, 150, F, A, false,
         "in place of no on the first rate prompt"},
        // The share sheet.
        {kSharePopup, Folder::SCREEN, Kind::PICTURE, "share sheet, story page", 750, 520, 1536, 760, F, A,
         false, "the share sheet's panel"},
        {kFacebook, Folder::SCREEN, Kind::PICTURE, "share sheet", 100, 100, 160, 160, F, A, false, ""},
        {kTwitter, Folder::SCREEN, Kind::PICTURE, "share sheet", 100, 100, 160, 160, F, A, false, ""},
        {kMessage, Folder::SCREEN, Kind::PICTURE, "share sheet", 100, 100, 160, 160, F, A, false, ""},
        {kCopyLink, Folder::SCREEN, Kind::PICTURE, "share sheet", 100, 100, 160, 160, F, A, false, ""},
        {kMore, Folder::SCREEN, Kind::PICTURE, "share sheet", 100, 100, 160, 160, F, A, false, ""},
        {kCancel, Folder::SCREEN, Kind::PICTURE, "share sheet", 750, 90, 1536, 130, F, A, false, ""},
        {kLinkCopied, Folder::SCREEN, Kind::PICTURE, "share sheet", 360, 96, 540, 144, F, A, false,
         "shown a moment after Copy Link"},
        // The side menu.
        {kMenuBackground, Folder::SCREEN, Kind::PICTURE, "side menu, home", 560, 100, 1000, 150, F, A, false,
         "an entry's background; the side panel is as wide as this picture"},
        {kMenuClick, Folder::SCREEN, Kind::PICTURE, "side menu", 560, 100, 1000, 150, F, A, false,
         "an entry while pressed"},
        {kRateUsIcon, Folder::SCREEN, Kind::PICTURE, "side menu", 56, 56, 84, 84, F, A, false, ""},
        {kMailIcon, Folder::SCREEN, Kind::PICTURE, "side menu", 56, 56, 84, 84, F, A, false, ""},
        {kFacebookIcon, Folder::SCREEN, Kind::PICTURE, "side menu", 56, 56, 84, 84, F, A, false, ""},
        {kPreviewIcon, Folder::SCREEN, Kind::PICTURE, "side menu", 56, 56, 84, 84, F, A, false, ""},
        {kLogo, Folder::SCREEN, Kind::PICTURE, "side menu", 320, 200, 480, 300, F, A, true,
         "the publisher's logo at the top of the side menu"},
        // The privacy page.
        {kBackground, Folder::SCREEN, Kind::PICTURE, "privacy page", 750, 1334, 1536, 2048, C, A, false,
         "the page's background"},
        {kClose, Folder::SCREEN, Kind::PICTURE, "privacy page", 64, 64, 96, 96, F, A, false, ""},
        {kLoading, Folder::SCREEN, Kind::PICTURE, "privacy page", 96, 96, 144, 144, F, A, false,
         "turns while the page loads"},
        // Screens nothing opens on this platform.
        {kSplash, Folder::SCREEN, Kind::PICTURE, "splash (not shown at launch)", 750, 1334, 1536, 2048, F,
         Need::NEVER_RUN, true, "a splash screen the launch does not use"},
        {kTestCover, Folder::SCREEN, Kind::PICTURE, "test layer (never shown)", 300, 400, 300, 400, F,
         Need::NEVER_RUN, false, "a developer's screen"},
        // Fonts and sounds.
        {Font::kText, Folder::FONTS, Kind::FONT, "every screen", 0, 0, 0, 0, F, A, false,
         "every text but the bar's title"},
        {Font::kTitle, Folder::FONTS, Kind::FONT, "home, story page", 0, 0, 0, 0, F, A, false,
         "the title on the navigation bar"},
        {Sound::kClick, Folder::MUSIC, Kind::SOUND, "every screen", 0, 0, 0, 0, F, A, false,
         "button and story taps"},
        {Sound::kPopupOpen, Folder::MUSIC, Kind::SOUND, "prompts", 0, 0, 0, 0, F, A, false, "a prompt opens"},
        {Sound::kPopupClose, Folder::MUSIC, Kind::SOUND, "prompts", 0, 0, 0, 0, F, A, false,
         "a prompt closes"},
    };
    return list;
}

// Only SCREEN and COMMON files depend on the layout: the first lie under the language folder, the
// second under the common one, each followed by the layout's UI folder. A sound has the same path
// in every layout. The pieces are joined as they stand, so the folder constants must bring their
// own trailing slash.
std::string pathOf(const ScreenFile& file, const Layout& layout) {
    switch (file.folder) {
        case Folder::SCREEN:
            return std::string(kLanguageFolder) + layout.uiFolder + file.name;
        case Folder::COMMON:
            return std::string(kCommonFolder) + layout.uiFolder + file.name;
        case Folder::MUSIC:
            return std::string(kMusicFolder) + file.name;
        // The name is used whole with nothing put before it, so a font's folder has to be part of
        // its name.
        case Folder::FONTS:
            return file.name;
    }
    // The four cases above return; this line serves any other value and gives the function a
    // result on every path.
    return file.name;
}

std::vector<std::string> foldersOf(const ScreenFile& file) {
    std::vector<std::string> out;
    for (const Layout& layout : kLayouts) {
        const std::string path = pathOf(file, layout);
        // The cut keeps the trailing slash: "a/b/x.png" gives "a/b/". Without a slash
        // find_last_of() returns npos, which plus 1 wraps to 0, and the folder is "".
        const std::string folder = path.substr(0, path.find_last_of('/') + 1);
        // Comparing with the last entry drops a repeat as long as layouts that share a folder
        // follow each other. A sound yields one folder, a SCREEN picture a folder per UI folder.
        // The empty test comes first because back() needs an element.
        if (out.empty() || out.back() != folder) out.push_back(folder);
    }
    return out;
}

// The flag after the name is phoneFolderOnly, set for cover_pic alone. storyPictureFolder() below
// and the functions in CatalogueRules both go by it, so changing it moves the folder that is
// checked and the path that is loaded together.
const std::vector<StoryPicture>& storyPictures() {
    static const std::vector<StoryPicture> list = {
        {"cover_pic", true, 300, 400, 300, 400,
         "the cover in the grid, read from `ui/` in both layouts (scaled 0.646 × 0.66 on phones); every "
         "cover the size of the grid's first, at most 384 wide"},
        {"feature_pic", false, 690, 280, 1380, 500,
         "the featured picture in the carousel; all as wide as the carousel's first page"},
        {"intro_pic", false, 750, 335, 1536, 515,
         "the story page's header, at least as wide as the screen (750 / 1536)"},
        {"icon", false, 150, 150, 230, 230, "the icon beside the story's name on its page"},
    };
    return list;
}

// CatalogueRules::storyPictureFolder() makes the same choice from a field name and a tablet flag,
// so the two must stay in step. For the tablet, cover_pic still gives the phone's UI folder, while
// icon gives the tablet's.
std::string storyPictureFolder(const StoryPicture& picture, const Layout& layout) {
    return std::string(kCommonFolder) + (picture.phoneFolderOnly ? kPhone.uiFolder : layout.uiFolder);
}

// The pointer leads into the static table: it stays valid while the program runs normally and must
// not be deleted. A field that names no picture, such as "name", gives null, so callers test the
// result first.
const StoryPicture* storyPicture(const std::string& field) {
    // The loop variable has to stay a reference; with a copy, the address returned would be that
    // of a local already gone.
    for (const StoryPicture& p : storyPictures())
        if (field == p.field) return &p;
    return nullptr;
}

namespace {

// A width of 0 means no fixed size and gives "any" whatever the height; 750 and 1334 give "750 ×
// 1334".
std::string sizeText(int w, int h) {
    if (w == 0) return "any";
    return std::to_string(w) + " × " + std::to_string(h);
}

// Words for the guide's Holds column. ORDER and BADGE mention null because it has a use there: it
// keeps a story out of a list, or leaves it without a badge.
std::string kindText(MemberKind kind) {
    switch (kind) {
        case MemberKind::TEXT:
            return "text";
        case MemberKind::ID:
            return "text or whole number";
        case MemberKind::ORDER:
            return "whole number or `null`";
        case MemberKind::BADGE:
            return "text or `null`";
    }
    return "";
}

std::string folderText(const ScreenFile& f) {
    std::string out;
    // The comma goes before each folder but the first, so a single folder comes out with no stray
    // separator.
    for (const std::string& folder : foldersOf(f)) out += (out.empty() ? "`" : ", `") + folder + "`";
    return out;
}

// The publisher flag counts only under ALWAYS: kSplash has it set too, but as NEVER_RUN it is
// described as "optional".
std::string needText(const ScreenFile& f) {
    switch (f.need) {
        case Need::ALWAYS:
            return f.publisher ? "yours: replace it" : "";
        case Need::DEBUG:
            return "only while isDebug is `1`";
        case Need::NEVER_RUN:
            return "optional";
    }
    return "";
}

// The "; " appears only when both sides have text, so callers can pass empty notes without testing
// them: "optional" and "" give "optional".
std::string joinNote(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + "; " + b;
}

}  // namespace

// Builds the whole guide as one Markdown string in four sections, each with an introduction, a
// table header and a row per entry. It reads no file: the text depends only on the tables and
// constants compiled in. Adding a column means changing the header, its line of dashes and the row
// code together, or the table no longer lines up.
std::string guideText() {
    std::string out;
    out += "### The content file's members\n\n";
    // Starting from a std::string makes + join text, as two C strings cannot be added. The word
    // "sixteen" is fixed text and has to follow any change in the number of members.
    out += std::string("`") + kContentFile +
           "`, one object per story, every object with all sixteen members:\n\n";
    out += "| Member | Holds | What to put there |\n|---|---|---|\n";
    // Cell texts go in unescaped, here and in the tables below, so a "|" or a line break in a
    // row's text would split the table.
    for (const Member& m : members())
        out += std::string("| `") + m.member + "` | " + kindText(m.kind) + " | " + m.guide + " |\n";

    out += "\n### The configuration\n\n";
    out += std::string("`") + kConfigFile +
           "`, an XML property list: a root dictionary holding a dictionary under the key `Android`, and in "
           "it these string values:\n\n";
    out += "| Key | Example | What it does | When it is missing or empty |\n|---|---|---|---|\n";
    for (const ConfigKey& k : configKeys()) {
        // AppId, which has no fallback, ends in the plain word empty; StoreHost ends in its
        // fallback between backticks.
        const std::string missing =
            std::string(k.fallback).empty() ? "empty" : std::string("`") + k.fallback + "`";
        out += std::string("| `") + k.key + "` | `" + k.example + "` | " + k.guide + " | " + missing + " |\n";
    }

    out += "\n### The stories' pictures\n\n";
    out += "Named by each story's members, PNG or JPEG, in these folders:\n\n";
    out += "| Member | Folder | Phone | Tablet | What it is |\n|---|---|---|---|---|\n";
    for (const StoryPicture& p : storyPictures()) {
        std::string folders;
        // Filters repeats only: cover_pic resolves to one folder for both layouts and lists it
        // once. The text is built in folders, which keeps the order of kLayouts where the sorted
        // set would not.
        std::set<std::string> seen;
        for (const Layout& layout : kLayouts) {
            const std::string folder = storyPictureFolder(p, layout);
            if (seen.insert(folder).second) folders += (folders.empty() ? "`" : ", `") + folder + "`";
        }
        // For a picture read from the phone's folder alone, the tablet column says so instead of
        // printing the tablet numbers its row also holds.
        out += std::string("| `") + p.field + "` | " + folders + " | " +
               sizeText(p.phoneWidth, p.phoneHeight) + " | " +
               (p.phoneFolderOnly ? "(the phone's)" : sizeText(p.tabletWidth, p.tabletHeight)) + " | " +
               p.guide + " |\n";
    }

    out += "\n### The screens' files\n\n";
    // The design sizes come from kPhone and kTablet, but the folder names in this text are fixed,
    // so a renamed UI folder has to be changed here as well.
    out += std::string(
               "Every picture, font and sound the screens load, under the names the app asks for. "
               "Pictures in a `ui/` folder are for phones (design size ") +
           std::to_string(kPhone.width) + " × " + std::to_string(kPhone.height) +
           "), in `ui_pad/` for tablets (" + std::to_string(kTablet.width) + " × " +
           std::to_string(kTablet.height) +
           "); the sizes are those the screens are laid out for. A picture marked *covers the screen* must "
           "be at least the design size.\n\n";
    out += "| File | Folders | Phone | Tablet | Shown on | Notes |\n|---|---|---|---|---|---|\n";
    for (const ScreenFile& f : screenFiles()) {
        // The note is built from the back: the row's own text, then the size rule put before it,
        // then the need before both. kLogo thus begins with "yours: replace it", followed by its
        // description.
        std::string note = f.note;
        if (f.rule == SizeRule::COVERS_SCREEN) note = joinNote("*covers the screen*", note);
        note = joinNote(needText(f), note);
        // Without this test the zeros of fonts and sounds would be printed as "any"; their size
        // cells stay blank instead.
        const bool sized = f.kind == Kind::PICTURE;
        const std::string name = f.name;
        // Only the part after the last slash is shown, as the folder has its own column. A name
        // without a slash stays whole, since npos + 1 is 0.
        out += "| `" + name.substr(name.find_last_of('/') + 1) + "` | " + folderText(f) + " | " +
               (sized ? sizeText(f.phoneWidth, f.phoneHeight) : "") + " | " +
               (sized ? sizeText(f.tabletWidth, f.tabletHeight) : "") + " | " + f.shownOn + " | " + note +
               " |\n";
    }
    return out;
}

}  // namespace PackDescription
