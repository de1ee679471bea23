/*
 * Turns the raw strings of a story's entry into what a screen needs: picture names and paths, an
 * analytics label, the two halves of a rating. The functions keep no state between calls. Folder
 * and path both ask pictureInPhoneFolderOnly(), so a field follows one rule in either.
 */
#include "Config/CatalogueRules.h"

#include "Config/ManagementCenter.h"
#include "Config/ResourcePath.h"

namespace CatalogueRules {

std::string badgePicture(const std::string& type) {
    if (type == kBadgeNew) return PackDescription::Picture::kNew;
    if (type == kBadgeUpdate) return PackDescription::Picture::kUpdate;
    return {};
}

bool isKnownContentType(const std::string& type) {
    return type == kContentEastern || type == kContentWestern;
}

std::string contentTypeForAnalytics(const std::string& type) {
    if (type == kContentEastern) return "eastern";
    if (type == kContentWestern) return "western";
    return type;
}

bool pictureInPhoneFolderOnly(const std::string& field) {
    // An unknown field gives null and so false: it is treated like a picture with a folder per
    // layout.
    const PackDescription::StoryPicture* picture = PackDescription::storyPicture(field);
    return picture && picture->phoneFolderOnly;
}

std::string storyPictureFolder(const std::string& field, bool tablet) {
    const bool pad = tablet && !pictureInPhoneFolderOnly(field);
    return std::string(kCommonFolder) +
           (pad ? ManagementCenter::kTabletUiFolder : ManagementCenter::kPhoneUiFolder);
}

std::string storyPicturePath(const std::string& field, const std::string& name) {
    return pictureInPhoneFolderOnly(field) ? ResourcePath::commonUI(name) : ResourcePath::common(name);
}

Rating splitCatalogueRating(const std::string& text) {
    Rating r;
    // Later commas stay in the count: "4.6,12,873" gives "4.6" and "12,873".
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        r.value = text;
        r.count = text;
        return r;
    }
    r.value = text.substr(0, comma);
    r.count = text.substr(comma + 1);
    r.split = true;
    return r;
}

std::string joinCachedRating(const std::string& value, const std::string& count) {
    return value + kCachedRatingSeparator + count;
}

Rating splitCachedRating(const std::string& text) {
    Rating r;
    // Searching from the end lets a value holding "#" survive joinCachedRating() and back; the
    // count must hold none.
    const size_t at = text.rfind(kCachedRatingSeparator);
    if (at == std::string::npos) return r;
    r.value = text.substr(0, at);
    r.count = text.substr(at + 1);
    r.split = true;
    return r;
}

std::string indicatorPicture(std::size_t page) {
    static const char* const pictures[kIndicatorPages] = {
        PackDescription::Picture::kPoint1, PackDescription::Picture::kPoint2,
        PackDescription::Picture::kPoint3, PackDescription::Picture::kPoint4};
    // Page 0 has to be refused here, as page - 1 would wrap round in an unsigned type.
    if (page < 1 || page > kIndicatorPages) return {};
    return pictures[page - 1];
}

}  // namespace CatalogueRules
