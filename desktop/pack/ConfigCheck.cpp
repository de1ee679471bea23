/*
 * Checks the pack's property list from the outside in: the file, its parse, the "Android"
 * dictionary, then each key. A failure in one of the first three ends the check, because the later
 * steps would have nothing to read.
 */
#include "pack/ConfigCheck.h"

#include <string>

#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Value.h"

namespace desktop {
namespace check {

void checkConfig(Report& r) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const char* const kConfigFile = PackDescription::kConfigFile;
    const std::string file = kConfigFile;
    if (!files->isFileExist(kConfigFile)) {
        r.problem(file + ": missing" + packFolderHint() + ": every setting is empty");
        return;
    }
    engine::ValueMap root;
    std::string readError;
    {
        // The reason for a failed parse is taken from the log, so the capture has to surround the
        // read; the first line starting with the 7 characters "PLIST: " is kept.
        engine::LogCapture capture;
        root = files->getValueMapFromFile(kConfigFile);
        for (const std::string& line : capture.lines())
            if (line.compare(0, 7, "PLIST: ") == 0 && readError.empty()) readError = line.substr(7);
    }
    // An empty map without a logged reason goes on and is reported as lacking "Android".
    if (root.empty() && !readError.empty()) {
        r.problem(file + ": not a readable property list: " + readError);
        return;
    }
    auto android = root.find("Android");
    if (android == root.end() || android->second.getType() != engine::Value::Type::MAP) {
        r.problem(file + ": no \"Android\" dictionary: every setting is empty");
        return;
    }
    const engine::ValueMap& values = android->second.asValueMap();
    for (const PackDescription::ConfigKey& key : PackDescription::configKeys()) {
        // Presence is enough here: a key with an empty value passes.
        if (values.count(key.key)) continue;
        const bool hasDefault = std::string(key.fallback) != "";
        r.problem(file + ": no key " + inQuotes(key.key) + " in the \"Android\" dictionary" +
                  (hasDefault ? ": the built-in address is used" : ": the setting is empty"));
    }
    ManagementCenter* config = ManagementCenter::GetInstance();
    if (config && config->getIsDebug()) r.warning(file + ": isDebug is \"1\": the debug button is visible");
}

}  // namespace check
}  // namespace desktop
