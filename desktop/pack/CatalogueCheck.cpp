// The catalogue checker. Which stories the grid and the carousel hold comes
// from the app's own FileManagement, so the report always matches what the
// app shows; a parse of the same text with the catalogue's own parse supplies
// what the catalogue does not keep (member types, missing members, the
// values as written) and the reasons. What a pack must hold comes from the
// app's PackDescription; every file is read through the engine's own rules,
// limits and readers (TextureCache::readPicture, the label's font loading).
// Each step is linear in the number of stories.
#include "pack/CatalogueCheck.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "Config/CatalogueRules.h"
#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "TestReset.h"
#include "cli/Options.h"
#include "engine/AssetSource.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "pack/CheckReport.h"
#include "pack/CheckedStory.h"
#include "pack/ConfigCheck.h"
#include "pack/GlyphCheck.h"
#include "pack/MemberChecks.h"
#include "pack/PictureRules.h"

namespace desktop {

namespace {

using namespace check;
const char* const kContentFile = PackDescription::kContentFile;

void checkStory(Report& r, Pictures& pictures, const References& refs, const Story& s,
                const std::vector<Story>& stories, const Ordering& grid, const Ordering& carousel) {
    if (!s.raw->IsObject()) {
        r.problem(s.label + ": is " + kindName(*s.raw) + ", not an object: the app skips it");
        return;
    }
    if (s.appIndex < 0) {
        r.problem(s.label + ": not in the app's catalogue");
        return;
    }
    checkMembers(r, s);
    checkOrder(r, grid, s, stories);
    checkOrder(r, carousel, s, stories);

    // Pictures, badge and rating matter where the file gives the story a
    // place; a story withdrawn with null orders may have lost its pictures.
    const bool forGrid = s.stored("order_normal") != "null";
    const bool forCarousel = s.stored("order_feature") != "null";
    if (!forGrid && !forCarousel) return;
    checkBadge(r, s);
    checkContentType(r, s);
    if (forGrid) checkPicture(r, pictures, refs, s, "cover_pic");
    if (forCarousel) checkPicture(r, pictures, refs, s, "feature_pic");
    checkPicture(r, pictures, refs, s, "intro_pic");
    checkPicture(r, pictures, refs, s, "icon");
    checkRating(r, s);
    for (const std::string& line : glyphWarnings(s.label, s.record)) r.warning(line);

    auto page = carousel.positionOf.find(s.appIndex);
    if (page != carousel.positionOf.end() && page->second > CatalogueRules::kIndicatorPages)
        r.warning(s.label + ": carousel page " + std::to_string(page->second) +
                  " is beyond the four the page indicator can show");
}

// The encoding a file that is not UTF-8 is probably in, from its byte-order
// mark or its zero bytes; "" when it does not look like a wide encoding.
std::string wideEncoding(const std::string& t) {
    // The marks are byte strings: the UTF-32 ones hold zero bytes.
    auto starts = [&](const std::string& mark) { return t.compare(0, mark.size(), mark) == 0; };
    if (starts(std::string("\xFF\xFE\0\0", 4))) return "UTF-32, little-endian";
    if (starts(std::string("\0\0\xFE\xFF", 4))) return "UTF-32, big-endian";
    if (starts("\xFF\xFE")) return "UTF-16, little-endian";
    if (starts("\xFE\xFF")) return "UTF-16, big-endian";
    if (t.size() >= 2 && t[0] == '\0' && t[1] != '\0') return "UTF-16, big-endian";
    if (t.size() >= 2 && t[0] != '\0' && t[1] == '\0') return "UTF-16, little-endian";
    if (t.find('\0') != std::string::npos) return "a wide encoding: it holds zero bytes";
    return "";
}

std::string parseErrorLine(const std::string& json, const rapidjson::Document& document) {
    const size_t offset = std::min(document.GetErrorOffset(), json.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (json[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    std::string message = rapidjson::GetParseError_En(document.GetParseError());
    if (!message.empty() && message.back() == '.') message.pop_back();
    std::string out = std::string(kContentFile) + " line " + std::to_string(line) + " column " +
                      std::to_string(offset - lineStart + 1) + ": " + message;
    return out + ": the app logs \"error\" and shows no stories";
}

void checkContent(Report& r) {
    std::string json, why;
    if (!FileManagement::readContentFile(json, why)) {
        if (why.empty())
            r.problem(std::string(kContentFile) + ": missing" + packFolderHint() +
                      ": the app shows no stories");
        else
            r.problem(std::string(kContentFile) + ": not read (" + why + "): the app shows no stories");
        return;
    }
    // The catalogue's own parse, of a copy: it decodes the text in place.
    std::string parsed = json;
    rapidjson::Document document;
    FileManagement::parseContentText(parsed, document);
    if (document.HasParseError()) {
        const std::string encoding = wideEncoding(json);
        if (!encoding.empty())
            r.problem(std::string(kContentFile) + ": not UTF-8 (it looks like " + encoding +
                      "): the app logs \"error\" and shows no stories");
        else
            r.problem(parseErrorLine(json, document));
        return;
    }
    json.clear();
    json.shrink_to_fit();
    if (!document.IsArray()) {
        r.problem(std::string(kContentFile) + ": the root is " + kindName(document) +
                  ", not an array: the app shows no stories");
        return;
    }

    FileManagement* catalogue = FileManagement::GetInstance();
    if (!catalogue) {
        r.problem("the app's catalogue cannot be created");
        return;
    }
    std::vector<Story> stories = readStories(document, *catalogue);
    std::vector<long> storyOfApp(catalogue->storyCount(), -1);
    for (size_t i = 0; i < stories.size(); ++i)
        if (stories[i].appIndex >= 0) storyOfApp[size_t(stories[i].appIndex)] = long(i);
    const Ordering grid =
        readOrdering("order_normal", "grid", *catalogue, stories, catalogue->displayAreaPlaces());
    const Ordering carousel =
        readOrdering("order_feature", "carousel", *catalogue, stories, catalogue->featuredPlaces());
    Pictures pictures;
    // Each story's record is made while it is checked, and dropped after.
    auto withRecord = [&](Story& s, const std::function<void()>& f) {
        if (s.appIndex >= 0) s.record = catalogue->storyAt(size_t(s.appIndex));
        f();
        s.record.clear();
    };
    References refs;
    {
        auto fill = [&](const Ordering& o, size_t place) {
            if (place >= 1 && place <= o.atPosition.size()) {
                Story& s = stories[size_t(storyOfApp[size_t(o.atPosition[place - 1])])];
                s.record = catalogue->storyAt(size_t(s.appIndex));
            }
        };
        fill(grid, 1);
        const size_t n = carousel.atPosition.size();
        if (n > 0) fill(carousel, (n + n - 2) % n + 1);
        refs = references(pictures, stories, storyOfApp, grid, carousel);
    }
    for (Story& s : stories)
        withRecord(s, [&] { checkStory(r, pictures, refs, s, stories, grid, carousel); });

    // The carousel's wrap-around pages need two stories to wrap.
    const size_t featured = carousel.atPosition.size();
    if (featured < 2)
        r.problem("the carousel has " + std::to_string(featured) +
                  (featured == 1 ? " featured story" : " featured stories") +
                  ": it needs at least two (stories with an order_feature from 1 up)");
}

}  // namespace

int runCatalogueCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CheckOptions options;
    std::string usage;
    if (!parseCheckOptions(args, options, usage)) {
        err << cli::usageError("hub check", usage);
        return cli::kUsageStatus;
    }
    if (options.help) {
        out << checkUsageText();
        return 0;
    }
    std::string assets = options.assets;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string savedRoot = files->getAssetRoot();
    const std::shared_ptr<const engine::AssetSource> savedSource = files->getAssetSource();
    if (!assets.empty()) {
        // Relative to the current folder, not to the asset root.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(assets, error);
        if (!error) assets = absolute.lexically_normal().string();
        // A folder, or an app's archive with the pack under assets/.
        std::string why;
        if (!files->useAssets(assets, why)) {
            err << "hub check: " << why << '\n';
            return 2;
        }
    }
    out << "checking " << files->getAssetRoot() << '\n';

    // Read the pack afresh, and leave no trace of it for whatever runs next.
    // The app's own console lines say what the report says, numbered from 0:
    // they are kept off the terminal.
    engine::Log::setQuiet(true);
    forgetProcessState();
    Report report(out);
    if (!files->isDirectoryExist("kiv")) {
        // Not a pack at all: one line rather than one per missing file.
        report.problem("kiv/: missing" + packFolderHint() + ": the app finds none of the pack's files");
    } else {
        checkContent(report);
        checkConfig(report);
        Pictures pictures;
        ManagementCenter* config = ManagementCenter::GetInstance();
        checkScreenFiles(report, pictures, config && config->getIsDebug());
    }
    forgetProcessState();
    if (savedSource)
        files->setAssetSource(savedSource);
    else
        files->setAssetRoot(savedRoot);
    engine::Log::setQuiet(false);

    report.summary();
    return report.problems() ? 1 : 0;
}

}  // namespace desktop
