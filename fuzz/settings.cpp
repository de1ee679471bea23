// Fuzzes the settings store's load (UserDefault): the input is settings.json
// of the writable folder at launch. Whatever the store kept must survive a
// flush and a second launch unchanged (text that is UTF-8; other text is
// saved with U+FFFD by design), and a file the store wrote itself is
// never moved aside as unusable.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace {

std::string s_folder;

const char* const kAppKeys[] = {"storage_noti", "storage_get_it", "storage_later_times",
                                "storage_like", "storage_rate",   "storage_share_link"};

bool anyMovedAside() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(s_folder, ec))
        if (entry.path().filename().string().rfind("settings.json.corrupt-", 0) == 0) return true;
    return false;
}

// The keys the file names at its top level (iterative parse: no recursion).
std::vector<std::string> keysOf(const uint8_t* data, size_t size) {
    std::vector<std::string> keys;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
    if (doc.HasParseError() || !doc.IsObject()) return keys;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it)
        keys.emplace_back(it->name.GetString(), it->name.GetStringLength());
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    s_folder = fuzz::scratchDir() + "writable/";
    engine::FileUtils::getInstance()->setWritablePath(s_folder);
    engine::FileUtils::getInstance()->getWritablePath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::clearFolder(s_folder);
    if (!fuzz::writeFile(s_folder + "settings.json", data, size)) return 0;
    engine::UserDefault::destroyInstance();
    engine::UserDefault* store = engine::UserDefault::getInstance();

    std::vector<std::string> keys = keysOf(data, size);
    for (const char* k : kAppKeys) keys.emplace_back(k);
    std::map<std::string, std::string> kept;
    for (const std::string& key : keys) {
        (void)store->getIntegerForKey(key, -7);
        if (store->hasKey(key)) kept[key] = store->getStringForKey(key);
    }
    // A value of any bytes written beside them (the writer's escaping); it
    // may come back changed, the others may not.
    kept.erase("fuzz_text");
    store->setStringForKey("fuzz_text", std::string(reinterpret_cast<const char*>(data), size));

    fuzz::clearFolder(s_folder);
    if (!store->flush()) return 0;
    engine::UserDefault::destroyInstance();
    store = engine::UserDefault::getInstance();
    FUZZ_CHECK(!anyMovedAside());
    for (const auto& entry : kept) {
        if (!fuzz::isUtf8(entry.first)) continue;
        FUZZ_CHECK(store->hasKey(entry.first));
        // Text that is not UTF-8 is written with U+FFFD in its place, as the
        // store documents; everything else comes back as it was.
        if (fuzz::isUtf8(entry.second)) FUZZ_CHECK(store->getStringForKey(entry.first) == entry.second);
    }
    return 0;
}
