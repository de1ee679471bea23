// FileUtils::useAssets: the pack from a folder or from an app's archive.
#include <sys/stat.h>

#include "engine/AssetArchive.h"
#include "engine/FileUtils.h"

namespace engine {

// Picks where assets are read from by what stat() finds at the path: a directory becomes the asset
// root, and anything else that exists is opened as an archive. On failure it sets neither and
// explains why in error.
bool FileUtils::useAssets(const std::string& path, std::string& error) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        error = "the assets folder " + path + " does not exist";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        setAssetRoot(path);
        return true;
    }
    std::shared_ptr<AssetArchive> archive = AssetArchive::open(path, error);
    if (!archive) {
        error = "the assets archive " + error;
        return false;
    }
    setAssetSource(std::move(archive));
    return true;
}

}  // namespace engine
