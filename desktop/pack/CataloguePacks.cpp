// CataloguePacks: generated packs in a temporary folder.
#include "pack/CataloguePacks.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cli/Options.h"
#include "pack/GeneratedCatalogue.h"
#include "session/HostSession.h"

namespace desktop {

namespace {

// Turns a catalogue option into pack folders under one fresh temporary root, which goes when the
// object does; the command instead writes a single pack to a folder its caller names and leaves it
// there. Both check the kind first and leave the writing to the generator.
const char* const kMixed = "mixed";

}  // namespace

CataloguePacks::~CataloguePacks() {
    if (root_.empty()) return;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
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
    // An empty TMPDIR counts as unset and falls back to /tmp.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hub-catalogue-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs the string's own buffer, and pattern then
    // holds the real path.
    if (!mkdtemp(&pattern[0])) {
        error = "no temporary folder for the generated catalogue can be made";
        return false;
    }
    // Set before any pack is written, so that the destructor also removes what a failed write
    // leaves behind.
    root_ = pattern;
    for (const std::string& kind : kinds_) {
        const std::string folder = root_ + "/" + kind + "/";
        if (!generatedCatalogue::writePack(kind, basePack, folder, error)) return false;
        // folders_ grows in step with kinds_, so equal indexes match; after a failure it holds
        // just the packs already written.
        folders_.push_back(folder);
    }
    return true;
}

int runCatalogueCommand(const std::vector<std::string>& args, const std::string& defaultBase) {
    CatalogueOptions o;
    std::string error;
    if (!parseCatalogueOptions(args, o, error)) {
        std::fputs(cli::usageError("hub catalogue", error).c_str(), stderr);
        return cli::kUsageStatus;
    }
    if (o.help) {
        std::fputs(catalogueUsageText().c_str(), stdout);
        return 0;
    }
    // Asks isKind rather than isOption: "mixed" stands for several packs, and this command fills
    // one folder.
    if (!generatedCatalogue::isKind(o.kind)) {
        std::fputs(cli::usageError("hub catalogue", "no catalogue kind '" + o.kind +
                                                        "' (a story count from 1 to 999, long or scripts)")
                       .c_str(),
                   stderr);
        return cli::kUsageStatus;
    }
    const std::string base = o.assets.empty() ? defaultBase : absoluteToCurrentFolder(o.assets);
    if (!generatedCatalogue::writePack(o.kind, base, absoluteToCurrentFolder(o.folder), error)) {
        std::fprintf(stderr, "hub catalogue: %s\n", error.c_str());
        return 1;
    }
    std::printf("hub: wrote the catalogue '%s' (%zu stories) to %s\n", o.kind.c_str(),
                generatedCatalogue::stories(o.kind).size(), o.folder.c_str());
    return 0;
}

}  // namespace desktop
