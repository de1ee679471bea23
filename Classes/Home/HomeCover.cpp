#include "Home/HomeCover.h"

#include "Dialogs/DialogSlot.h"
#include "Storage/StorageCenter.h"

bool HomeCover::isCovered() {
    StorageCenter* storage = StorageCenter::GetInstance();
    return storage->getIntroduceLayerOpenStatus() || storage->getSidePullOpenStatus() ||
           storage->getWebStatus() || storage->getPopupInHomeStatus() == PromptStatus::kPending ||
           storage->getSidePullBntStatus() || storage->getIntroduceLayerPopupStatus();
}
