/*
 * Brings the process back to its launch state in one pass: first the app's singletons, then the
 * globals, then the engine's settings store, sound requests and textures.
 */
#include "TestReset.h"

#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "Config/PlayBackgurounMusic.h"
#include "Debug/DebugLayer.h"
#include "Dialogs/ScreenStack.h"
#include "Home/DisplayAreaLayer.h"
#include "Home/FeaturedLayer.h"
#include "HubApplication.h"
#include "Platform/NetworkTool.h"
#include "Storage/DebugMessage.h"
#include "Storage/StorageCenter.h"
#include "engine/AudioEngine.h"
#include "engine/Texture.h"
#include "engine/UserDefault.h"

void forgetProcessState() {
    FileManagement::resetForTests();
    ManagementCenter::resetForTests();
    PlayBackgurounMusic::resetForTests();
    StorageCenter::resetForTests();
    DebugMessage::resetForTests();
    NetworkTool::resetForTests();
    HubApplication::resetForTests();
    ScreenStack::reset();

    _sequenceNum = 0;
    // These pointers are only set to null; the layers behind them are not released here, so
    // whatever owns them must have let go already.
    scrollLayer = nullptr;
    disScrollLayer = nullptr;
    f_scrollLayer = nullptr;

    engine::UserDefault::destroyInstance();
    engine::AudioEngine::clearRequests();
    engine::TextureCache::getInstance()->removeAllTextures();
}
