// How the screens read a story's entry of the content file. The screens and
// `hub check` both call these, so the checker reports what the app does.
#pragma once

#include <cstddef>
#include <string>

#include "Config/PackDescription.h"

namespace CatalogueRules {

// The two "type" values that show a badge.
constexpr const char* kBadgeNew = "new";
constexpr const char* kBadgeUpdate = "updata";
// The badge picture for a story's "type"; "" for every other value.
std::string badgePicture(const std::string& type);

// The two "Content Typle" values analytics rename.
constexpr const char* kContentEastern = "JP";
constexpr const char* kContentWestern = "WS";
bool isKnownContentType(const std::string& type);
// "JP" -> "eastern", "WS" -> "western", anything else unchanged.
std::string contentTypeForAnalytics(const std::string& type);

// Where a story picture lies: covers (the grid's phone-sized cells) always in
// "kiv/res/common/ui/", every other picture in the layout's common folder.
constexpr const char* kCommonFolder = PackDescription::kCommonFolder;
bool pictureInPhoneFolderOnly(const std::string& field);
// The folder `hub check` looks in for `field` in the given layout.
std::string storyPictureFolder(const std::string& field, bool tablet);
// The path the screens load `name` of `field` from, in the running layout.
std::string storyPicturePath(const std::string& field, const std::string& name);

// "ratings_android" is "rating,count", split at the first ",". Without one
// the whole text stands for both (and `split` is false).
struct Rating {
    std::string value;
    std::string count;
    bool split = false;
};
Rating splitCatalogueRating(const std::string& text);
// The store rating cached per story: "value#count"; the last "#" splits.
constexpr char kCachedRatingSeparator = '#';
std::string joinCachedRating(const std::string& value, const std::string& count);
// Both empty when the text holds no "#".
Rating splitCachedRating(const std::string& text);

// The carousel's page indicator has point1.png ... point4.png; later pages
// leave it as it was.
constexpr std::size_t kIndicatorPages = 4;
// The indicator picture for real page `page` (1-based); "" beyond the last.
std::string indicatorPicture(std::size_t page);

}  // namespace CatalogueRules
