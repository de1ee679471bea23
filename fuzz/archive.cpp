// Fuzzes the app-archive reader (AssetArchive): the input is the archive.
// Every archive it accepts has its files read whole, each within its
// header's size; whatever it refuses is refused with one line naming it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/AssetArchive.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto archive =
        engine::AssetArchive::openBytes(std::vector<uint8_t>(data, data + size), "fuzz.zip", error);
    if (!archive) {
        FUZZ_CHECK(error.rfind("fuzz.zip: ", 0) == 0);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    for (const std::string& name : archive->fileNames()) {
        uint64_t declared = 0;
        FUZZ_CHECK(archive->lookUp(name, &declared) == engine::AssetSource::Kind::FILE);
        std::vector<uint8_t> bytes;
        if (archive->read(name, bytes, error)) {
            FUZZ_CHECK(bytes.size() == declared);
        } else {
            FUZZ_CHECK(bytes.empty());
            FUZZ_CHECK(error.rfind("fuzz.zip!/assets/" + name + ": ", 0) == 0);
        }
    }
    return 0;
}
