/*
 * Turns a story code into an open story page: the record is looked up once, then feeds the
 * current-story storage and the analytics call before the page is built and slid in. Share calls
 * in AndroidThirdPartyManager later read that stored record.
 */
#include "Home/StoryOpening.h"

#include "Config/CatalogueRules.h"
#include "Config/PackDescription.h"
#include "Config/PlayBackgurounMusic.h"
#include "Dialogs/IntroduceLayer.h"
#include "Platform/AndroidThirdPartyManager.h"
#include "Storage/StorageCenter.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace StoryOpening {

void openStory(int code, const std::string& logLine) {
    engine::log("%s", logLine.c_str());
    PlayBackgurounMusic::GetInstance()->playSoundEffects(PackDescription::Sound::kClick);

    const AppRecord record = FileManagement::GetInstance()->getCurrentAppDataByFileManagement(code);
    StorageCenter* storage = StorageCenter::GetInstance();
    storage->setCurrentAppData(record);

    AndroidThirdPartyManager::GetInstance()->select_content(AndroidThirdPartyManager::getContentType(record),
                                                            AndroidThirdPartyManager::getStoryCode(record));
    storage->setIntroduceLayerOpenStatus(true);

    engine::Director* director = engine::Director::getInstance();
    const float W = director->getWinSize().width;
    engine::Scene* running = director->getRunningScene();
    IntroduceLayer* page = IntroduceLayer::createLayer();
    if (running && page) {
        // Parked one window width to the right, so the page starts off screen and slideIn brings
        // it in.
        page->setPosition(W, 0);
        running->addChild(page, 30);
        page->slideIn();
    }
}

std::string badgePicture(const AppRecord& record) {
    // A record without a type gets no badge; find, unlike operator[], also works on a const
    // record.
    auto it = record.find("type");
    if (it == record.end()) return {};
    return CatalogueRules::badgePicture(it->second);
}

}  // namespace StoryOpening
