// CataloguePacks: the generated packs of `--catalogue KIND`, written from the
// base pack into a temporary folder that goes away with the object.
//
// KIND is one of the generator's kinds (GeneratedCatalogue.h) or "mixed", the
// monkey's walk over all of them in turn.
#pragma once

#include <string>
#include <vector>

namespace desktop {

class CataloguePacks {
public:
    CataloguePacks() = default;
    ~CataloguePacks();
    CataloguePacks(const CataloguePacks&) = delete;
    CataloguePacks& operator=(const CataloguePacks&) = delete;

    // True for a kind of the generator or "mixed".
    static bool isOption(const std::string& option);
    // Writes the packs `option` names from `basePack`. False with a one-line
    // reason in `error`.
    bool make(const std::string& option, const std::string& basePack, std::string& error);

    // One pack folder per kind, in the order they are walked, and the kinds.
    const std::vector<std::string>& folders() const { return folders_; }
    const std::vector<std::string>& kinds() const { return kinds_; }

private:
    std::string root_;
    std::vector<std::string> folders_;
    std::vector<std::string> kinds_;
};

// `hub catalogue [--assets BASE] KIND FOLDER`: writes one pack to look at or
// check. Returns 0 when it was written, 1 when it could not be, 2 on a
// usage error (printed on stderr as every verb prints it).
int runCatalogueCommand(const std::vector<std::string>& args, const std::string& defaultBase);

}  // namespace desktop
