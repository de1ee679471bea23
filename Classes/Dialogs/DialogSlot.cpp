#include "Dialogs/DialogSlot.h"

#include "Dialogs/PopupLayer.h"
#include "Storage/StorageCenter.h"
#include "engine/Node.h"

PopupLayer* DialogSlot::raise(engine::Node* parent, const char* type, Opener opener) {
    StorageCenter* storage = StorageCenter::GetInstance();
    storage->setPopupType(type);
    switch (opener) {
        case Opener::kHome:
            storage->setPopupInHomeStatus(PromptStatus::kPending);
            break;
        case Opener::kSideMenu:
            storage->setSidePullBntStatus(true);
            break;
        case Opener::kStoryPage:
            storage->setIntroduceLayerPopupStatus(true);
            break;
    }
    PopupLayer* popup = PopupLayer::createLayer();
    if (parent && popup) {
        popup->setOpener(opener);
        parent->addChild(popup, 30);
    }
    return popup;
}
