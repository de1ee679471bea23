// CataloguePacks: generated packs in a temporary folder.
#include "CataloguePacks.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "GeneratedCatalogue.h"
#include "HostSession.h"

namespace desktop {

namespace {

// Writes generated story packs, either for a run that needs them only for a while or for a user
// who wants to keep one. CataloguePacks::make turns its option into a list of kinds, creates a
// fresh temporary folder and writes one pack per kind into it; the destructor deletes that folder,
// so the pack paths are valid only while the object lives. runCatalogueCommand does not use the
// class: it writes a single pack into a folder named on the command line and leaves it there.
const char* const kMixed = "mixed";
const char* const kUsage =
    "usage: hub catalogue KIND FOLDER [--assets BASE]   (KIND: 1 to 999, long, scripts)\n";

}  // namespace

CataloguePacks::~CataloguePacks() {
    if (root_.empty()) return;
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(root_, ec);
}

bool CataloguePacks::isOption(const std::string& option) {
    return option == kMixed || generatedCatalogue::isKind(option);
}

bool CataloguePacks::make(const std::string& option, const std::string& basePack, std::string& error) {
    if (!isOption(option)) {
        error = "--catalogue wants a story count from 1 to 999, long, scripts or mixed, not '" + option + "'";
        return false;
    }
    kinds_ = option == kMixed ? generatedCatalogue::monkeyKinds() : std::vector<std::string>{option};
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X characters in place, so the
    // pattern has to be a writable string.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hub-catalogue-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        error = "no temporary folder for the generated catalogue can be made";
        return false;
    }
    // Set before the packs are written, so the destructor also removes a half-filled folder when
    // writePack fails. folders_ gets a folder only once its pack is written.
    root_ = pattern;
    for (const std::string& kind : kinds_) {
        const std::string folder = root_ + "/" + kind + "/";
        if (!generatedCatalogue::writePack(kind, basePack, folder, error)) return false;
        folders_.push_back(folder);
    }
    return true;
}

int runCatalogueCommand(const std::vector<std::string>& args, const std::string& defaultBase) {
    std::vector<std::string> words;
    std::string base = defaultBase;
    for (size_t i = 0; i < args.size(); ++i) {
        // An --assets with nothing after it falls through to the plain words, so "12 out --assets"
        // counts three words and ends in the usage text with status 2.
        if (args[i] == "--assets" && i + 1 < args.size()) {
            base = args[++i];
        } else if (args[i].rfind("--assets=", 0) == 0) {
            base = args[i].substr(9);
        } else if (args[i] == "-h" || args[i] == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 2 || !generatedCatalogue::isKind(words[0])) {
        std::fputs(words.size() == 2 ? ("hub: no catalogue kind '" + words[0] + "'\n").c_str() : "", stderr);
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    if (!generatedCatalogue::writePack(words[0], absoluteToCurrentFolder(base),
                                       absoluteToCurrentFolder(words[1]), error)) {
        std::fprintf(stderr, "hub: %s\n", error.c_str());
        return 1;
    }
    std::printf("hub: wrote the catalogue '%s' (%zu stories) to %s\n", words[0].c_str(),
                generatedCatalogue::stories(words[0]).size(), words[1].c_str());
    return 0;
}

}  // namespace desktop
