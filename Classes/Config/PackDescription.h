// The one description of a publisher's pack: where its files are, the
// members of the content file, the keys of the property list, the two
// layouts, and every picture, font and sound the screens load.
//
// Everything that needs to know a pack reads it here: the catalogue takes
// its members, the launch its layouts, the screens their file names (the
// constants below), `hub check` the list of files it checks and how, `hub
// new-pack` what it writes, and the publishers' guide its file list
// (guideText(), kept in docs/publishing.md and tested against it).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace PackDescription {

// --- folders and files of the pack (relative to the asset root) -----------

constexpr const char* kContentFile = "kiv/Source.json";
constexpr const char* kConfigFile = "kiv/AppConfigs.plist";
constexpr const char* kLanguageFolder = "kiv/res/language/english/";
constexpr const char* kCommonFolder = "kiv/res/common/";
constexpr const char* kMusicFolder = "kiv/res/common/music/";
constexpr const char* kFontsFolder = "fonts/";
// The app reads larger content files not at all: far above any real
// catalogue (100,000 stories take about 70 MB).
constexpr size_t kMaxContentBytes = size_t(128) << 20;

// --- layouts ----------------------------------------------------------------

struct Layout {
    const char* name;      // "phone", "tablet"
    const char* uiFolder;  // "ui/", "ui_pad/"
    int width, height;     // design size
};
constexpr Layout kPhone{"phone", "ui/", 750, 1334};
constexpr Layout kTablet{"tablet", "ui_pad/", 1536, 2048};
constexpr Layout kLayouts[] = {kPhone, kTablet};

// --- the content file's members ---------------------------------------------

// What a member must hold for the screens to use it.
enum class MemberKind {
    TEXT,   // a JSON string
    ID,     // a string or a whole number of 32 bits
    ORDER,  // a position, 1 up, or null
    BADGE,  // a string or null
};
struct Member {
    const char* member;  // as written in the file
    const char* field;   // as kept in the catalogue's record
    MemberKind kind;
    const char* guide;  // what to put there, for the guide
};
// The sixteen members, in the order records are filled.
const std::vector<Member>& members();

// --- the property list's keys -----------------------------------------------

struct ConfigKey {
    const char* key;       // in the "Android" dictionary
    const char* fallback;  // used when the key is missing or empty; "" = none
    const char* example;   // what new-pack writes
    const char* guide;
};
const std::vector<ConfigKey>& configKeys();
// The fallback of `key` ("" for a key without one or not described).
std::string configFallback(const std::string& key);

// --- the screens' files ------------------------------------------------------

// File names as the screens ask for them.
namespace Picture {
constexpr const char* kAndroidNav = "android_nav.png";
constexpr const char* kBack = "back.png";
constexpr const char* kBackground = "bg.png";
constexpr const char* kBlock = "block.png";
constexpr const char* kCancel = "cancel_btn.png";
constexpr const char* kClose = "close.png";
constexpr const char* kCopyLink = "copy_link.png";
constexpr const char* kDebug = "story_debug.png";
constexpr const char* kDim = "touming_bg.png";
constexpr const char* kFacebook = "facebook.png";
constexpr const char* kFacebookIcon = "facebook_icon.png";
constexpr const char* kFree = "free.png";
constexpr const char* kGetIt = "getit_btn.png";
constexpr const char* kGray = "gray.png";
constexpr const char* kGrayStar = "graystar.png";
constexpr const char* kHalfStar = "half_yellow.png";
constexpr const char* kLater = "later_btn.png";
constexpr const char* kLine = "home_line.png";
constexpr const char* kLinkCopied = "link_copied.png";
constexpr const char* kLoading = "Introduction_close.png";
constexpr const char* kLogo = "logo.png";
constexpr const char* kMailIcon = "mail_icon.png";
constexpr const char* kMenu = "menu.png";
constexpr const char* kMenuBackground = "menu_bg.png";
constexpr const char* kMenuClick = "menu_click.png";
constexpr const char* kMessage = "message.png";
constexpr const char* kMore = "more.png";
constexpr const char* kNav = "nav.png";
constexpr const char* kNew = "new.png";
constexpr const char* kNo = "no_btn.png";
constexpr const char* kPinkStar = "pinkstar.png";
constexpr const char* kPoint1 = "point1.png";
constexpr const char* kPoint2 = "point2.png";
constexpr const char* kPoint3 = "point3.png";
constexpr const char* kPoint4 = "point4.png";
constexpr const char* kPopup = "popup.png";
constexpr const char* kPreviewIcon = "preview_icon.png";
constexpr const char* kRateUsIcon = "rateus_icon.png";
constexpr const char* kShare = "share.png";
constexpr const char* kSharePopup = "share_popup.png";
constexpr const char* kSplash = "starup.png";
constexpr const char* kTestCover = "vorl11_cover.jpg";
constexpr const char* kTwitter = "twitter.png";
constexpr const char* kUpdate = "update.png";
constexpr const char* kWhite = "white.jpg";
constexpr const char* kYellowStar = "yellow.png";
constexpr const char* kYes = "yes_btn.png";
// In the common folder.
constexpr const char* kCoverShadow = "img_shadow.png";
constexpr const char* kPullDown = "roll1.png";
constexpr const char* kCarouselShadow = "roll_shadow.png";
}  // namespace Picture

namespace Font {
constexpr const char* kText = "fonts/Roboto-Light.ttf";
constexpr const char* kTitle = "fonts/BALONEY_.TTF";
}  // namespace Font

namespace Sound {
constexpr const char* kClick = "click.mp3";
constexpr const char* kPopupOpen = "popup-open.mp3";
constexpr const char* kPopupClose = "popup-close.mp3";
}  // namespace Sound

// Where a file lies, by the path builder that finds it.
enum class Folder {
    SCREEN,  // language folder + layout's UI folder (the English one, whichever builder)
    COMMON,  // common folder + layout's UI folder
    MUSIC,   // music folder, both layouts
    FONTS,   // the name is the path from the asset root, both layouts
};
enum class Kind { PICTURE, FONT, SOUND };
// What the layout needs of a picture's size.
enum class SizeRule {
    FREE,           // any size; the screens measure it
    COVERS_SCREEN,  // at least the layout's design size: a full-screen background shown at scale 1
};
// When the app loads a file.
enum class Need {
    ALWAYS,     // a screen every user sees
    DEBUG,      // only while isDebug is "1" (the debug button)
    NEVER_RUN,  // a developer screen nothing opens (the splash, the test layer)
};
struct ScreenFile {
    const char* name;
    Folder folder;
    Kind kind;
    const char* shownOn;                                     // for the guide
    int phoneWidth, phoneHeight, tabletWidth, tabletHeight;  // the sizes the screens are laid out for; 0: any
    SizeRule rule;
    Need need;
    bool publisher;    // the publisher's own (branding), not the app's
    const char* note;  // for the guide; may be ""
};
// Every file the screens load, in the guide's order.
const std::vector<ScreenFile>& screenFiles();
// The path of `file` in `layout`, relative to the asset root.
std::string pathOf(const ScreenFile& file, const Layout& layout);
// The folders `file` lies in, one per layout that has its own ("" folders
// shared by both layouts are given once).
std::vector<std::string> foldersOf(const ScreenFile& file);

// --- the stories' pictures ----------------------------------------------------

struct StoryPicture {
    const char* field;     // the member naming it
    bool phoneFolderOnly;  // read from common/ui/ in both layouts
    int phoneWidth, phoneHeight, tabletWidth, tabletHeight;
    const char* guide;
};
const std::vector<StoryPicture>& storyPictures();
// The folder of a story picture in a layout ("kiv/res/common/ui/").
std::string storyPictureFolder(const StoryPicture& picture, const Layout& layout);
// The description of a story picture's field, or null.
const StoryPicture* storyPicture(const std::string& field);

// --- the guide ----------------------------------------------------------------

// The part of docs/publishing.md made from this description, markdown.
std::string guideText();

}  // namespace PackDescription
