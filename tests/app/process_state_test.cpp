// forgetProcessState() leaves what a new process would find: the launch's
// layout decision, the screens' flags, the carousel's page and the scroll
// containers forgotten.
#include "Config/ManagementCenter.h"
#include "Debug/DebugLayer.h"
#include "Home/DisplayAreaLayer.h"
#include "Home/FeaturedLayer.h"
#include "Storage/StorageCenter.h"
#include "TestReset.h"
#include "app/support/AppFixture.h"
#include "engine/Ref.h"

namespace {

using ProcessStateTest = apptest::AppFixture;

TEST_F(ProcessStateTest, EverySingletonAndGlobalStartsAgain) {
    ManagementCenter::GetInstance()->setUiPath(ManagementCenter::kTabletUiFolder);
    StorageCenter::GetInstance()->setPopupInHomeStatus(100);
    StorageCenter::GetInstance()->setIntroduceLayerOpenStatus(true);
    engine::Layer* stale = engine::Layer::create();
    _sequenceNum = 7;
    scrollLayer = stale;
    disScrollLayer = stale;
    f_scrollLayer = stale;

    forgetProcessState();

    EXPECT_FALSE(ManagementCenter::GetInstance()->isTabletLayout());
    EXPECT_EQ(StorageCenter::GetInstance()->getPopupInHomeStatus(), 0);
    EXPECT_FALSE(StorageCenter::GetInstance()->getIntroduceLayerOpenStatus());
    EXPECT_EQ(_sequenceNum, 0);
    EXPECT_EQ(scrollLayer, nullptr);
    EXPECT_EQ(disScrollLayer, nullptr);
    EXPECT_EQ(f_scrollLayer, nullptr);
    engine::PoolManager::drain();
}

}  // namespace
