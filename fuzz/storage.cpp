// Fuzzes what the app makes of stored values (StorageCenter over the settings
// store): the input is settings.json at launch, the catalogue is the sample
// pack's. After the launch's lining-up of likes and ratings with the
// catalogue, a like and a rating set for a story read back as set, and still
// do after a second launch with the same catalogue.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Config/FileManagement.h"
#include "FuzzSupport.h"
#include "Storage/StorageCenter.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace {

std::string s_folder;

StorageCenter* launch() {
    engine::UserDefault::destroyInstance();
    StorageCenter::resetForTests();
    StorageCenter* storage = StorageCenter::GetInstance();
    storage->matchStoredStoriesToCatalogue();
    return storage;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    s_folder = fuzz::scratchDir() + "writable/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot(fuzz::sampleAssets());
    files->setWritablePath(s_folder);
    files->getWritablePath();
    FileManagement::GetInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::clearFolder(s_folder);
    if (!fuzz::writeFile(s_folder + "settings.json", data, size)) return 0;
    StorageCenter* storage = launch();

    const std::vector<std::string> ids = FileManagement::GetInstance()->getappidSource();
    FUZZ_CHECK(!ids.empty());
    for (const std::string& id : ids) {
        (void)storage->getLikeStatus(id);
        (void)storage->getRateData(id);
    }
    (void)storage->getIntoAppAfaterChooseLater();
    (void)storage->getGitItStatus();
    (void)storage->getNotiStatus();

    // The story is picked by the input, so every position gets its turn.
    const std::string& id = ids[size % ids.size()];
    const std::string& other = ids[(size + 1) % ids.size()];
    storage->setLikeStatus(true, id);
    FUZZ_CHECK(storage->getLikeStatus(id));
    storage->setLikeStatus(false, other);
    FUZZ_CHECK(!storage->getLikeStatus(other));
    storage->setRateData("4.5#12", id);
    FUZZ_CHECK(storage->getRateData(id) == "4.5#12");
    const bool otherLiked = storage->getLikeStatus(other);
    const std::string otherRate = storage->getRateData(other);

    storage = launch();
    FUZZ_CHECK(storage->getLikeStatus(id) == (id != other));
    FUZZ_CHECK(storage->getLikeStatus(other) == otherLiked);
    FUZZ_CHECK(storage->getRateData(id) == "4.5#12");
    FUZZ_CHECK(storage->getRateData(other) == otherRate);
    return 0;
}
