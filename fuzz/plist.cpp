// Fuzzes the property-list reader (FileUtils::getValueMapFromFile and
// getValueVectorFromFile): the input is the file, and every value read is
// converted the ways the app converts configuration values.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "engine/Value.h"

namespace {

std::string s_path;

void convertAll(const engine::Value& value) {
    (void)value.asString();
    (void)value.asInt();
    (void)value.asInt64();
    (void)value.asDouble();
    (void)value.asBool();
    for (const engine::Value& v : value.asValueVector()) convertAll(v);
    for (const auto& entry : value.asValueMap()) convertAll(entry.second);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    s_path = fuzz::scratchDir() + "AppConfigs.plist";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::writeFile(s_path, data, size)) return 0;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    convertAll(engine::Value(files->getValueMapFromFile(s_path)));
    convertAll(engine::Value(files->getValueVectorFromFile(s_path)));
    return 0;
}
