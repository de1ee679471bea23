#include "Dialogs/DialogSlot.h"

#include "Storage/StorageCenter.h"
#include "engine/Node.h"

bool DialogSlot::isHomeBusy() {
    StorageCenter* storage = StorageCenter::GetInstance();
    return storage->getPopupInHomeStatus() == 100 || storage->getSidePullBntStatus();
}

bool DialogSlot::isPageBusy() { return StorageCenter::GetInstance()->getIntroduceLayerPopupStatus(); }

void DialogSlot::openWhenHomeIsFree(engine::Node* owner, const std::string& key,
                                    const std::function<void()>& open) {
    if (!isHomeBusy()) {
        open();
        return;
    }
    if (!owner) {
        return;
    }
    owner->schedule(
        [owner, key, open](float) {
            if (isHomeBusy()) {
                return;
            }
            owner->unschedule(key);
            open();
        },
        key, 0.1f, engine::Node::REPEAT_FOREVER, 0.1f);
}
