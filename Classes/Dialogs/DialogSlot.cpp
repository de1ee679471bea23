/*
 * Decides from three stored flags whether a dialog is up, and runs an opener at once or from a
 * polling timer on its owner.
 */
#include "Dialogs/DialogSlot.h"

#include "Storage/StorageCenter.h"
#include "engine/Node.h"

bool DialogSlot::isTaken() {
    StorageCenter* storage = StorageCenter::GetInstance();
    return storage->getPopupInHomeStatus() == 100 || storage->getSidePullBntStatus() ||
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
            // The timer repeats forever, so it has to be stopped here or the dialog would open
            // again.
            owner->unschedule(key);
            open();
        },
        key, 0.1f, engine::Node::REPEAT_FOREVER, 0.1f);
}
