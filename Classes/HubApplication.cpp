#include "HubApplication.h"

#include <limits>

#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Dialogs/DialogSlot.h"
#include "Dialogs/PopupLayer.h"
#include "Dialogs/ScreenStack.h"
#include "Main.h"
#include "Storage/DebugMessage.h"
#include "Storage/StorageCenter.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"

namespace {

const engine::Size kPhoneDesignSize(PackDescription::kPhone.width, PackDescription::kPhone.height);
const engine::Size kTabletDesignSize(PackDescription::kTablet.width, PackDescription::kTablet.height);

// Start-up value; a tablet-shaped window overwrites it at launch.
engine::Size designResolutionSize = kPhoneDesignSize;

}  // namespace

HubApplication::HubApplication() {}

HubApplication::~HubApplication() {}

engine::Size HubApplication::getDesignResolutionSize() { return designResolutionSize; }

void HubApplication::resetForTests() { designResolutionSize = kPhoneDesignSize; }

void HubApplication::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

bool HubApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* glview = director->getOpenGLView();
    // No design size is set yet, so this is the surface size.
    engine::Size winSize = director->getWinSize();

    // The quotient is taken in single precision and compared in double: a
    // 1000 x 1400 window (1.39999998f) is therefore a tablet. A zero-sized
    // surface gives NaN and falls through to the phone layout.
    float ratio = winSize.height / winSize.width;
    if (static_cast<double>(ratio) < 1.4) {
        designResolutionSize = kTabletDesignSize;
        ManagementCenter::GetInstance()->setUiPath(ManagementCenter::kTabletUiFolder);
        engine::log("ipad+++++++++++++++++++++++++++++++++++++");
    } else if (static_cast<double>(ratio) < 1.8) {
        designResolutionSize = kPhoneDesignSize;
        ManagementCenter::GetInstance()->setUiPath(ManagementCenter::kPhoneUiFolder);
        engine::log("iphone+++++++++++++++++++++++++++++++++++");
    }
    // Taller windows keep the start-up design size and the default "ui/".

    // Reads and orders the content file before any screen is built (and
    // copies no record: a copy of every one would cost 2 KB a story).
    FileManagement::GetInstance();

    // Likes and ratings are kept by position: line them up with this catalogue.
    StorageCenter* storage = StorageCenter::GetInstance();
    storage->matchStoredStoriesToCatalogue();

    // Once "later" was chosen (100), every launch counts towards the second
    // rate prompt; the value is written back even when unchanged. The count
    // stops at the largest int rather than wrapping to a negative one (any
    // value from 105 up raises the prompt alike).
    int laterTimes = storage->getIntoAppAfaterChooseLater();
    if (laterTimes >= PromptStatus::kLaterChosen && laterTimes < std::numeric_limits<int>::max()) {
        laterTimes += 1;
    }
    storage->setIntoAppAfaterChooseLater(laterTimes);

    if (!glview) {
        glview = engine::GLView::create("fern");
        director->setOpenGLView(glview);
    }

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    glview->setDesignResolutionSize(designResolutionSize.width, designResolutionSize.height,
                                    engine::ResolutionPolicy::EXACT_FIT);

    DebugMessage* debugMessage = DebugMessage::GetInstance();
    debugMessage->createFolder("kiv");
    debugMessage->createFile("DebugInfoFire");
    debugMessage->createFile("DebugInfoAd");

    engine::Scene* scene = Main::createScene();
    director->runWithScene(scene);
    return true;
}

void HubApplication::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void HubApplication::applicationWillEnterForeground() {
    engine::Director* director = engine::Director::getInstance();
    director->startAnimation();

    StorageCenter* storage = StorageCenter::GetInstance();
    // Back from the store after a get-it: the first rate prompt is owed (it
    // waits for the screens up to go, and is shown once).
    if (storage->getGitItStatus() == PromptStatus::kPending) {
        engine::Scene* running = director->getRunningScene();
        ScreenStack::openWhenClear(running, "rateUs1WhenFree", [storage, running] {
            if (storage->getGitItStatus() != PromptStatus::kPending) {
                return;
            }
            storage->setGitItStatus(PromptStatus::kAcknowledged);
            DialogSlot::raise(running, PopupType::kRateUs1, DialogSlot::Opener::kHome);
        });
    }
    // Releases the story page that waits for the return from the store.
    if (storage->getGotoStoreAndBackHomeStatus() == PromptStatus::kPending) {
        storage->setGotoStoreAndBackHomeStatus(PromptStatus::kAcknowledged);
    }
}
