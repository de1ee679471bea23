// At launch the stored likes and ratings are lined up with the catalogue
// before any screen reads them.
#include <gtest/gtest.h>

#include "app/support/ScreenFixture.h"
#include "engine/UserDefault.h"

using screentest::ScreenFixture;

namespace {

class LaunchStoryRecord : public ScreenFixture {};

// The sample pack after an update that removed a story which stood first:
// the stored texts still hold its like and its rating in position 0.
TEST_F(LaunchStoryRecord, AStoryRemovedByAnUpdateTakesItsLikeAndRatingAlong) {
    std::string record = "com.morvel.withdrawn;";
    size_t stories = 0;
    for (const AppRecord& r : FileManagement::GetInstance()->getAppSource()) {
        record += r.at("bundleid_android") + ";";
        ++stories;
    }
    ASSERT_GT(stories, 2u);
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("storage_story_ids", record);
    settings->setStringForKey("storage_like", "1" + std::string(stories, '0'));
    settings->setStringForKey("storage_rate", "4.6#8;" + std::string(stories, ';'));
    ASSERT_TRUE(settings->flush());
    engine::UserDefault::destroyInstance();

    ASSERT_TRUE(launch());
    StorageCenter* storage = StorageCenter::GetInstance();
    EXPECT_FALSE(storage->getLikeStatus("1001"));
    EXPECT_EQ(storage->getRateData("1001"), "");
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("storage_like", ""),
              std::string(stories, '0'));
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("storage_story_ids", ""),
              record.substr(record.find(';') + 1));
}

}  // namespace
