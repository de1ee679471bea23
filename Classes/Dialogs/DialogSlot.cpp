#include "Dialogs/DialogSlot.h"

#include "Dialogs/PopupLayer.h"
#include "Storage/StorageCenter.h"
#include "engine/Node.h"

bool DialogSlot::isTaken() {
    StorageCenter* storage = StorageCenter::GetInstance();
    return storage->getPopupInHomeStatus() == PromptStatus::kPending || storage->getSidePullBntStatus() ||
           storage->getIntroduceLayerPopupStatus();
}

void DialogSlot::openWhenFree(engine::Node* owner, const std::string& key,
                              const std::function<void()>& open) {
    if (!isTaken()) {
        open();
        return;
    }
    if (!owner) {
        return;
    }
    owner->schedule(
        [owner, key, open](float) {
            if (isTaken()) {
                return;
            }
            owner->unschedule(key);
            open();
        },
        key, 0.1f, engine::Node::REPEAT_FOREVER, 0.1f);
}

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
        parent->addChild(popup, 30);
    }
    return popup;
}
