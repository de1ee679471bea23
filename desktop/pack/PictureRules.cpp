#include "pack/PictureRules.h"

#include <set>

#include "Config/PackDescription.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace desktop {
namespace check {

const Picture& Pictures::read(const std::string& path) {
    auto it = cache_.find(path);
    if (it != cache_.end()) return it->second;
    Picture p;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string why;
    const engine::FileUtils::Access access = files->access(path, &why);
    p.present = access == engine::FileUtils::Access::READABLE;
    if (access == engine::FileUtils::Access::REFUSED) p.fault = why;
    if (p.present) decode(path, p);
    return cache_.emplace(path, p).first->second;
}

void Pictures::decode(const std::string& path, Picture& p) {
    // The texture is autoreleased; when nothing else waits in the pool it
    // goes at once, so a pack's pictures are never all held together.
    const bool poolWasEmpty = engine::PoolManager::pendingCount() == 0;
    std::string why;
    engine::Texture2D* texture = engine::TextureCache::readPicture(path, why);
    // The header alone says the size; the app decodes the pixels at first
    // draw, so a damaged body is only found by decoding it here.
    std::vector<uint8_t> rgba;
    if (texture) {
        engine::LogCapture capture;
        if (texture->decodePixels(rgba)) {
            p.decodes = true;
            p.width = texture->getPixelsWide();
            p.height = texture->getPixelsHigh();
        } else {
            why = capture.lines().empty() ? "no picture" : capture.lines().front();
        }
    }
    if (texture && poolWasEmpty) engine::PoolManager::drain();
    if (!p.decodes) {
        // "cannot decode PATH: reason" keeps only the reason.
        const size_t at = why.find(engine::FileUtils::getInstance()->fullPathForFilename(path) + ": ");
        p.fault = at != std::string::npos ? why.substr(why.find(": ", at + 1) + 2) : why;
        if (p.fault.empty()) p.fault = "no picture";
    }
}

namespace {

std::string sizeText(const Picture& p) { return std::to_string(p.width) + " x " + std::to_string(p.height); }

// The picture sizes the layout depends on; every other size is free (icons,
// heights of featured and introduction pictures: the layout measures them):
// the grid's covers all the size of its first one, which is at most 384
// wide (3 phone cells at 0.646 in 750, 4 tablet cells in 1536); featured
// pictures as wide as the carousel's first page (the pages are spaced by
// it); introduction pictures at least as wide as the page (shown centred at
// scale 1); full-screen backgrounds at least the layout's size.
constexpr int kMaxCoverWidth = 384;

Reference referenceOf(Pictures& pictures, const Story* s, const char* name, const std::string& folder) {
    Reference ref;
    const rapidjson::Value* v = s ? textMember(*s, name) : nullptr;
    if (!v) return ref;
    const Picture& p = pictures.read(folder + text(*v));
    if (!p.present) return ref;
    ref.label = s->label;
    ref.picture = p;
    return ref;
}

// What a screen shows without one of its files, for the line that says so.
std::string withoutIt(const PackDescription::ScreenFile& f) {
    switch (f.kind) {
        case PackDescription::Kind::PICTURE:
            return std::string("nothing is shown in its place (") + f.shownOn + ")";
        case PackDescription::Kind::FONT:
            return "its texts are drawn in the engine's default font";
        case PackDescription::Kind::SOUND:
            return "the app plays nothing for it";
    }
    return "";
}

// Whether `path` is a font the labels can use: a label made with it
// resolves to it rather than to the default font. `why` gets the reason.
bool usableFont(const std::string& path, std::string& why) {
    engine::LogCapture capture;
    const bool poolWasEmpty = engine::PoolManager::pendingCount() == 0;
    engine::Label* label = engine::Label::createWithTTF("Ag", path, 20);
    const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(path);
    const bool ok = label && label->getResolvedFontFile() == full;
    if (label && poolWasEmpty) engine::PoolManager::drain();
    for (const std::string& line : capture.lines())
        if (line.rfind("FONT: cannot use ", 0) == 0 && line.find(" (") != std::string::npos)
            why = line.substr(line.find(" (") + 2, line.find("), ") - line.find(" (") - 2);
    if (!ok && why.empty()) why = "not a usable font";
    return ok;
}

}  // namespace

References references(Pictures& pictures, const std::vector<Story>& stories,
                      const std::vector<long>& storyOfApp, const Ordering& grid, const Ordering& carousel) {
    auto storyAtPlace = [&](const Ordering& o, size_t place) -> const Story* {
        if (place < 1 || place > o.atPosition.size()) return nullptr;
        const long app = o.atPosition[place - 1];
        return app >= 0 && size_t(app) < storyOfApp.size() ? &stories[size_t(storyOfApp[size_t(app)])]
                                                           : nullptr;
    };
    References refs;
    const PackDescription::StoryPicture* cover = PackDescription::storyPicture("cover_pic");
    const PackDescription::StoryPicture* feature = PackDescription::storyPicture("feature_pic");
    refs.cover = referenceOf(pictures, storyAtPlace(grid, 1), "cover_pic",
                             PackDescription::storyPictureFolder(*cover, PackDescription::kPhone));
    // The carousel's page 0 is the last featured story but one (its wrap-around).
    const size_t n = carousel.atPosition.size();
    if (n > 0) {
        const Story* first = storyAtPlace(carousel, (n + n - 2) % n + 1);
        for (const PackDescription::Layout& layout : PackDescription::kLayouts) {
            const std::string folder = PackDescription::storyPictureFolder(*feature, layout);
            refs.page[folder] = referenceOf(pictures, first, "feature_pic", folder);
        }
    }
    return refs;
}

// "in kiv/res/common/ui/": a picture the file rules refuse (it leads out of
// the pack, it is no regular file) is named with the reason.
void checkPicture(Report& r, Pictures& pictures, const References& refs, const Story& s, const char* name) {
    const rapidjson::Value* v = textMember(s, name);
    const PackDescription::StoryPicture* described = PackDescription::storyPicture(name);
    if (!v || !described) return;
    const std::string picture = text(*v);
    std::vector<std::string> missing;
    std::string previous;
    for (const PackDescription::Layout& layout : PackDescription::kLayouts) {
        const std::string folder = PackDescription::storyPictureFolder(*described, layout);
        // A picture both layouts take from one folder is checked once.
        if (folder == previous) continue;
        previous = folder;
        const Picture& p = pictures.read(folder + picture);
        const std::string head = s.label + ": " + name + " " + inQuotes(picture) + " in " + folder;
        if (picture.empty() || (!p.present && p.fault.empty())) {
            missing.push_back(folder);
            continue;
        }
        if (!p.present) {
            r.problem(head + " is refused (" + p.fault + "): the app shows nothing in its place");
            continue;
        }
        const std::string field = name;
        if (!p.decodes) {
            // The layout measures these two: without them it measures 0.
            std::string also;
            if (field == "cover_pic" && refs.cover.label == s.label)
                also = ", and the grid's cells, sized from this first cover, are 0 x 0";
            auto page = refs.page.find(folder);
            if (field == "feature_pic" && page != refs.page.end() && page->second.label == s.label)
                also =
                    ", and the carousel's pages, spaced by this first page's width, all lie on one another";
            r.problem(head + " does not decode (" + p.fault + "): the app shows nothing in its place" + also);
            continue;
        }
        if (field == "cover_pic" && refs.cover.picture.decodes && refs.cover.label != s.label &&
            (p.width != refs.cover.picture.width || p.height != refs.cover.picture.height))
            r.problem(head + " is " + sizeText(p) + ", not " + sizeText(refs.cover.picture) +
                      " as the grid's first cover (" + refs.cover.label +
                      "): the grid's cells and taps are that size");
        if (field == "cover_pic" && refs.cover.label == s.label && p.width > kMaxCoverWidth)
            r.problem(head + " is " + std::to_string(p.width) + " wide: grid cells from covers wider than " +
                      std::to_string(kMaxCoverWidth) + " do not fit across the screen");
        if (field == "feature_pic") {
            auto ref = refs.page.find(folder);
            if (ref != refs.page.end() && ref->second.picture.decodes && ref->second.label != s.label &&
                p.width != ref->second.picture.width)
                r.problem(head + " is " + std::to_string(p.width) + " wide, not " +
                          std::to_string(ref->second.picture.width) + " as the carousel's first page (" +
                          ref->second.label + "): the pages are spaced by that width");
        }
        if (field == "intro_pic" && p.width < layout.width)
            r.problem(head + " is " + std::to_string(p.width) + " wide, narrower than the " + layout.name +
                      " page (" + std::to_string(layout.width) + "): the background shows beside it");
    }
    if (missing.empty()) return;
    std::string where = missing[0];
    if (missing.size() > 1) where += " and " + missing[1];
    r.problem(s.label + ": " + name + " " + inQuotes(picture) + " is missing from " + where);
}

void checkScreenFiles(Report& r, Pictures& pictures, bool debug) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::set<std::string> missingFolders;
    for (const PackDescription::ScreenFile& f : PackDescription::screenFiles()) {
        if (f.need == PackDescription::Need::DEBUG && !debug) continue;
        std::string previous;
        for (const PackDescription::Layout& layout : PackDescription::kLayouts) {
            const std::string path = PackDescription::pathOf(f, layout);
            if (path == previous) continue;
            previous = path;
            const std::string folder = path.substr(0, path.find_last_of('/') + 1);
            std::string why;
            const engine::FileUtils::Access access = files->access(path, &why);
            if (access == engine::FileUtils::Access::MISSING) {
                if (f.need == PackDescription::Need::NEVER_RUN) continue;
                // A folder that is missing whole is said once.
                if (!files->isDirectoryExist(folder)) {
                    if (missingFolders.insert(folder).second)
                        r.problem(folder + ": missing: the screens' files in it are not there (" + path +
                                  " and the others)");
                    continue;
                }
                r.problem(path + ": missing: " + withoutIt(f));
                continue;
            }
            if (access == engine::FileUtils::Access::REFUSED) {
                r.problem(path + ": refused (" + why + "): " + withoutIt(f));
                continue;
            }
            if (f.kind == PackDescription::Kind::FONT) {
                if (!usableFont(path, why)) r.problem(path + ": " + why + ": " + withoutIt(f));
                continue;
            }
            if (f.kind != PackDescription::Kind::PICTURE) continue;
            const Picture& p = pictures.read(path);
            if (!p.decodes)
                r.problem(path + ": does not decode (" + p.fault + "): the app shows nothing in its place");
            else if (f.rule == PackDescription::SizeRule::COVERS_SCREEN &&
                     (p.width < layout.width || p.height < layout.height))
                r.problem(path + ": is " + sizeText(p) + ", smaller than the " + layout.name + " screen (" +
                          std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                          "): it does not cover it");
        }
    }
}

}  // namespace check
}  // namespace desktop
