/*
 * Fills a new or empty folder with a starter pack. runNewPack checks the arguments and the target,
 * then writes the generated JSON, plist and notes, next the stories' placeholder pictures, and
 * last the screens' files, drawn or copied from the asset root. Folders, names and sizes come from
 * the PackDescription tables, and the notes walk the same tables as the writing loops, so a change
 * to a table reaches both. One Writer holds the root, the error text and the file count, and a
 * single ok flag stops further writing after the first failure.
 */
#include "pack/NewPack.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Config/PackDescription.h"
#include "cli/CommandLine.h"
#include "engine/FileUtils.h"
#include "engine/JsonText.h"
#include "engine/render/GLRenderer.h"

namespace desktop {

namespace {

namespace fs = std::filesystem;
using namespace PackDescription;

const char* const kUsage =
    "Usage: hub new-pack DIR\n"
    "Writes into DIR (a new or empty folder) a starting pack that passes hub check:\n"
    "placeholder stories, pictures and logo, the app's own screen files, an example\n"
    "configuration, and DIR/PUBLISHER.md, which lists what is yours to replace.\n"
    "\n";
// The notes spell this number out as "four", so the two change together. Beyond 9 stories code()
// would give more than 8 characters, as "yourst010" has 9.
constexpr int kStories = 4;

// A placeholder picture: light grey with a darker frame and a cross, so
// that on a screen it is plainly a place still to be filled.
std::vector<uint8_t> placeholder(int w, int h) {
    // Widening to size_t before multiplying keeps large sizes from overflowing int. Each pixel
    // takes four bytes.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    // A fortieth of the shorter side, but never under 2 pixels: 384 x 512 gives 9, while 60 x 60
    // would give 1 and gets 2.
    const int frame = std::max(2, std::min(w, h) / 40);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance from either diagonal, in pixels.
            const double d1 = std::abs(double(x) * h - double(y) * w) / std::hypot(w, h);
            // Mirroring the column turns the formula for the first diagonal into the one for the
            // other. In a 300 x 400 picture the point (150, 0) is 150 * 400 / 500 = 120 pixels
            // from the first.
            const double d2 = std::abs(double(w - 1 - x) * h - double(y) * w) / std::hypot(w, h);
            // The cross takes pixels nearer than half the frame plus 0.5 to a diagonal, so a frame
            // of 9 gives a band reaching just under 5 pixels to each side.
            const bool line = x < frame || y < frame || x >= w - frame || y >= h - frame ||
                              std::min(d1, d2) < frame / 2.0 + 0.5;
            const uint8_t v = line ? 150 : 216;
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return rgba;
}

// Writes files below one root and counts those that succeed. Paths are joined as plain strings, so
// the root has to end in a separator. Each write first creates the parent folders and returns
// false on failure.
class Writer {
public:
    explicit Writer(std::string root) : root_(std::move(root)) {}

    bool picture(const std::string& rel, int w, int h) {
        return made(rel) && engine::writePng(root_ + rel, placeholder(w, h), w, h) && count();
    }
    bool text(const std::string& rel, const std::string& body) {
        if (!made(rel)) return false;
        // Binary mode keeps the line ends as "\n" on platforms that would otherwise translate
        // them.
        std::ofstream f(root_ + rel, std::ios::binary);
        f << body;
        return bool(f) && count();
    }
    bool copy(const std::string& from, const std::string& rel) {
        std::error_code ec;
        if (!made(rel)) return false;
        fs::copy_file(from, root_ + rel, fs::copy_options::overwrite_existing, ec);
        if (ec) error_ = root_ + rel + ": " + ec.message();
        return !ec && count();
    }
    // Set when creating a folder or copying fails. A failed picture or text write leaves it empty,
    // so runNewPack adds the reason only when there is one.
    const std::string& error() const { return error_; }
    int files() const { return files_; }

private:
    bool made(const std::string& rel) {
        std::error_code ec;
        // The return value is ignored because it is also false when the folder already exists;
        // only ec tells a failure.
        fs::create_directories(fs::path(root_ + rel).parent_path(), ec);
        if (ec) error_ = root_ + rel + ": " + ec.message();
        return !ec;
    }
    // Returns true so that it can end the && chains above, where it is reached only after a
    // successful write.
    bool count() {
        ++files_;
        return true;
    }
    std::string root_;
    std::string error_;
    int files_ = 0;
};

std::string code(int n) { return "yourst0" + std::to_string(n); }  // 8 characters: the analytics code

// The stories' JSON, the notes and the picture loop all take the name from here, which keeps them
// in agreement. Story 2 with "cover_pic" gives "yourst02_cover.png"; a field not listed falls
// through to "icon".
std::string pictureName(int n, const std::string& field) {
    const std::string kind = field == "cover_pic"     ? "cover"
                             : field == "feature_pic" ? "feature"
                             : field == "intro_pic"   ? "intro"
                                                      : "icon";
    return code(n) + "_" + kind + ".png";
}

std::string contentFile() {
    std::string out = "[\n";
    for (int n = 1; n <= kStories; ++n) {
        const std::string num = std::to_string(n);
        // `json` goes in as it stands, so strings must come through text(), which quotes and
        // escapes them, and numbers stay bare. The object's final member passes `last`, since JSON
        // allows no trailing comma.
        auto member = [&](const std::string& name, const std::string& json, bool last = false) {
            out += "    ";
            engine::appendJsonString(out, name);
            out += ": " + json + (last ? "\n" : ",\n");
        };
        auto text = [](const std::string& s) {
            std::string q;
            engine::appendJsonString(q, s);
            return q;
        };
        out += "  {\n";
        member("appid", std::to_string(1000 + n));
        member("bundleid_android", text("com.example.yourstory" + num));
        member("bundleid_ios", text("com.example.yourstory" + num));
        member("description", text("Replace this text with the description of your story " + num + "."));
        member("feature_pic", text(pictureName(n, "feature_pic")));
        member("cover_pic", text(pictureName(n, "cover_pic")));
        member("intro_pic", text(pictureName(n, "intro_pic")));
        member("icon", text(pictureName(n, "icon")));
        member("Content Typle", text(n % 2 ? "WS" : "JP"));
        // Both orders run from 1 to kStories with no gap and no repeat, as bare numbers rather
        // than strings.
        member("order_normal", num);
        member("order_feature", num);
        // Only the first story gets the "new" type, but the member is written for the others too,
        // because hub check wants it in each story.
        member("type", text(n == 1 ? "new" : ""));
        member("name", text("Your story " + num));
        member("ratings_ios", text("4.5,100"));
        member("ratings_android", text("4.5,100"));
        member("share", text("Replace this with the text shared for your story " + num + "."), true);
        out += n == kStories ? "  }\n" : "  },\n";
    }
    return out + "]\n";
}

std::string configFile() {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>Android</key>\n\t<dict>\n";
    // Keys and examples are inserted without XML escaping, so the table's texts must not contain
    // "&" or "<".
    for (const ConfigKey& k : configKeys())
        out += std::string("\t\t<key>") + k.key + "</key>\n\t\t<string>" + k.example + "</string>\n";
    return out + "\t</dict>\n</dict>\n</plist>\n";
}

std::string publisherNotes() {
    std::string out =
        "# Your pack\n\n"
        "Written by `hub new-pack`. It passes `hub check` as it is; these parts are yours to replace "
        "(docs/publishing.md in the hub's sources says what each file is and the sizes):\n\n"
        "- `" +
        std::string(kContentFile) +
        "`: the four placeholder stories (\"Your story 1\" ...): their "
        "names, descriptions, share texts, store ids and orders.\n"
        "- The stories' pictures, grey with a cross:\n";
    for (int n = 1; n <= kStories; ++n)
        for (const StoryPicture& p : storyPictures()) {
            std::string where;
            std::string previous;
            for (const Layout& layout : kLayouts) {
                const std::string folder = storyPictureFolder(p, layout);
                // A folder shared by neighbouring layouts is named once, matching the loop in
                // runNewPack that writes such a picture once.
                if (folder == previous) continue;
                previous = folder;
                where += (where.empty() ? "`" : ", `") + folder + pictureName(n, p.field) + "`";
            }
            out += "  - " + where + "\n";
        }
    out += "- The brand, grey with a cross:\n";
    for (const ScreenFile& f : screenFiles())
        if (f.publisher)
            for (const Layout& layout : kLayouts) out += "  - `" + pathOf(f, layout) + "`: " + f.note + "\n";
    out +=
        "- `" + std::string(kConfigFile) +
        "`: every value (the examples are example.com's); `isDebug` stays "
        "`0` in a pack you ship.\n\n"
        "Every other file is the app's own screen pictures, fonts and sounds: they may stay as they are, or "
        "be restyled at the same names and sizes.\n";
    return out;
}

}  // namespace

int runNewPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool help = false;
    const std::vector<cli::Option> options = {
        {"help", 'h', "", "this text", [&](const std::string&, std::string&) {
             help = true;
             return true;
         }}};
    std::vector<std::string> operands;
    std::string error;
    if (!cli::parse(options, args, operands, error)) {
        err << cli::usageError("hub new-pack", error);
        return cli::kUsageStatus;
    }
    // Tested before the operands are counted, so that --help works without a DIR.
    if (help) {
        out << kUsage << cli::describe(options);
        return 0;
    }
    if (operands.size() != 1 || operands[0].empty()) {
        err << cli::usageError("hub new-pack",
                               operands.empty() ? "which folder?" : "one folder, and nothing else");
        return cli::kUsageStatus;
    }
    std::error_code ec;
    const fs::path dir = fs::absolute(operands[0], ec).lexically_normal();
    // A path that does not exist yet passes, and the Writer's first write creates it. An existing
    // one must be a directory with nothing in it; otherwise the run ends with 2 before anything is
    // written.
    if (fs::exists(dir, ec) && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec))) {
        err << "hub new-pack: " << dir.string()
            << " is not an empty folder; a new pack goes into a new one\n";
        return 2;
    }
    std::string root = dir.string();
    // The normalised path keeps a slash the user typed, so one is added only when it is not there;
    // the Writer relies on it.
    if (root.back() != '/') root += '/';
    const std::string source = engine::FileUtils::getInstance()->getAssetRoot();

    Writer w(root);
    bool ok = w.text(kContentFile, contentFile()) && w.text(kConfigFile, configFile()) &&
              w.text("PUBLISHER.md", publisherNotes());
    for (int n = 1; ok && n <= kStories; ++n)
        for (const StoryPicture& p : storyPictures()) {
            std::string previous;
            for (const Layout& layout : kLayouts) {
                const std::string folder = storyPictureFolder(p, layout);
                if (!ok || folder == previous) continue;
                previous = folder;
                // The address comparison works because `layout` is a reference into kLayouts; a
                // copy would never match. The first layout counts as the phone, and
                // phoneFolderOnly pictures take the phone size whatever the layout.
                const bool phone = &layout == &kLayouts[0] || p.phoneFolderOnly;
                ok = w.picture(folder + pictureName(n, p.field), phone ? p.phoneWidth : p.tabletWidth,
                               phone ? p.phoneHeight : p.tabletHeight);
            }
        }
    for (const ScreenFile& f : screenFiles()) {
        std::string previous;
        for (const Layout& layout : kLayouts) {
            const std::string rel = pathOf(f, layout);
            // The !ok test matters: without it a later success would overwrite an earlier failure
            // in ok.
            if (!ok || rel == previous) continue;
            previous = rel;
            const bool phone = &layout == &kLayouts[0];
            // The publisher's own files are drawn as placeholders at the layout's size; the rest
            // are copied from the same relative path under the asset root.
            if (f.publisher)
                ok = w.picture(rel, phone ? f.phoneWidth : f.tabletWidth,
                               phone ? f.phoneHeight : f.tabletHeight);
            else
                ok = w.copy(source + rel, rel);
        }
    }
    // Files written before the failure stay, and the next run refuses a folder that has anything
    // in it.
    if (!ok) {
        err << "hub new-pack: cannot write the pack" << (w.error().empty() ? std::string() : ": " + w.error())
            << '\n';
        return 1;
    }
    out << "hub new-pack: wrote " << w.files() << " files to " << root << "\n"
        << "  yours to replace: " << root << "PUBLISHER.md lists them\n"
        << "  check it: hub check --assets " << root << "\n";
    return 0;
}

}  // namespace desktop
