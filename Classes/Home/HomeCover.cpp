/*
 * Combines six StorageCenter flags into one answer, read afresh at each call; the popup status
 * counts only at exactly 100.
 */
#include "Home/HomeCover.h"

#include "Storage/StorageCenter.h"

bool HomeCover::isCovered() {
    StorageCenter* storage = StorageCenter::GetInstance();
    return storage->getIntroduceLayerOpenStatus() || storage->getSidePullOpenStatus() ||
           storage->getWebStatus() || storage->getPopupInHomeStatus() == 100 ||
           storage->getSidePullBntStatus() || storage->getIntroduceLayerPopupStatus();
}
