/*
 * Gives the engine its app name and user agent first, so both are set even when the asset folder
 * lookup finds nothing.
 */
#include "session/HubDefaults.h"

#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "install/InstallLayout.h"

namespace desktop {

const char* const kAppName = "storyhub";
const char* const kUserAgent = "storyhub/1.0";

void setEngineDefaults() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAppName(kAppName);
    engine::HttpClient::setUserAgent(kUserAgent);
    const std::string assets = installLayout::assetFolder();
    if (assets.empty()) {
        engine::log(
            "HUB: no data folder (share/storyhub) in or above hub's folder; pass --assets and "
            "--java-classpath");
        // Not fatal: the asset root stays as it was, and a later --assets can still supply one.
        return;
    }
    files->setAssetRoot(assets);
}

}  // namespace desktop
