// Fuzzes the content file: the input is "kiv/Source.json" of an otherwise
// empty asset folder, read by the catalogue (FileManagement) exactly as at
// launch, then every list is asked for the way the screens ask.
#include <cstddef>
#include <cstdint>

#include "Config/FileManagement.h"
#include "FuzzSupport.h"
#include "engine/FileUtils.h"

namespace {
std::string s_contentFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    const std::string root = fuzz::scratchDir() + "assets/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->createDirectory(root + "kiv");
    files->setAssetRoot(root);
    files->setWritablePath(fuzz::scratchDir() + "writable/");
    s_contentFile = root + "kiv/Source.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::writeFile(s_contentFile, data, size)) return 0;
    FileManagement::resetForTests();
    FileManagement* catalogue = FileManagement::GetInstance();
    FUZZ_CHECK(catalogue != nullptr);

    const AppList all = catalogue->getAppSource();
    const AppList grid = catalogue->getDisplayAreaSource();
    const AppList featured = catalogue->getFeaturedSource();
    FUZZ_CHECK(catalogue->getappidSource().size() == all.size());
    FUZZ_CHECK(grid.size() <= all.size() && featured.size() <= all.size());
    FUZZ_CHECK(catalogue->getDisplayAreaPicSource().size() == grid.size());
    const size_t pictures = catalogue->getFeaturedPicSource().size();
    FUZZ_CHECK(featured.empty() ? pictures == 0 : pictures == featured.size() + 4);
    for (const AppRecord& record : all) FUZZ_CHECK(record.size() == 16);

    // Every code a screen can pass, and a few it never does.
    for (int code : {-1, 0, 100, 101, 102, 103, 150, 199, 200, 201, 202, 250, 1 << 30}) {
        const AppRecord record = catalogue->getCurrentAppDataByFileManagement(code);
        FUZZ_CHECK(record.empty() || record.size() == 16);
    }
    return 0;
}
