// The state store: persisted keys, the like list, the rating cache and the
// in-memory flags.
#include "app/support/AppFixture.h"
#include "engine/Log.h"

using apptest::jsonArray;
using apptest::storyJson;

namespace {

// The tests look at each value from two sides: through the store, as the screens would, and
// through storedString or storedInt, as the settings file holds it. The two differ when a list is
// padded on reading but not written back.
class StorageTest : public apptest::AppFixture {
protected:
    // Catalogue of stories with the given appids, in file order.
    void catalogue(const std::vector<std::string>& appids) {
        // Only the appid is overridden, so position and appid vary independently:
        // catalogue({"1005", "1004"}) makes story 1 carry appid 1005 and story 2 carry 1004.
        std::vector<std::string> stories;
        for (size_t i = 0; i < appids.size(); ++i)
            stories.push_back(storyJson(int(i) + 1, {{"appid", appids[i]}}));
        writeContentFile(jsonArray(stories));
        // The catalogue read earlier is dropped, so that the next access sees the file just
        // written.
        FileManagement::resetForTests();
    }
    // What a fresh process would read back from the settings file.
    static std::string storedString(const std::string& key) {
        // Dropping the instance forces a read from the file; a value set but never flushed would
        // otherwise be answered from memory. "<absent>" tells a key never written from one stored
        // as an empty string.
        engine::UserDefault::destroyInstance();
        return engine::UserDefault::getInstance()->getStringForKey(key, "<absent>");
    }
    static int storedInt(const std::string& key) {
        engine::UserDefault::destroyInstance();
        // The default is a number that no test stores, so a missing key cannot pass for a stored
        // 0.
        return engine::UserDefault::getInstance()->getIntegerForKey(key, -12345);
    }
    StorageCenter* store() { return StorageCenter::GetInstance(); }
};

TEST_F(StorageTest, FreshInstallReadsDefaults) {
    EXPECT_EQ(store()->getGitItStatus(), 0);
    EXPECT_EQ(store()->getNotiStatus(), 0);
    EXPECT_EQ(store()->getIntoAppAfaterChooseLater(), 0);
    EXPECT_EQ(store()->getiosShareLink(), "");
    // "9999" belongs to no story in the catalogue; it reads like a known story without data.
    for (const char* id : {"1001", "1002", "1003", "9999"}) {
        EXPECT_FALSE(store()->getLikeStatus(id)) << id;
        EXPECT_EQ(store()->getRateData(id), "") << id;
    }
    // Reads store nothing.
    EXPECT_EQ(storedString("storage_like"), "<absent>");
    EXPECT_EQ(storedString("storage_rate"), "<absent>");
}

TEST_F(StorageTest, PersistedValuesAreFlushedAtEverySet) {
    store()->setGitItStatus(100);
    // Each read-back after a set discards the settings instance, so it succeeds only if that very
    // setter flushed.
    EXPECT_EQ(storedInt("storage_get_it"), 100);
    store()->setNotiStatus(100);
    EXPECT_EQ(storedInt("storage_noti"), 100);
    store()->setIntoAppAfaterChooseLater(103);
    EXPECT_EQ(storedInt("storage_later_times"), 103);
    store()->setiosShareLink("http://example.invalid/s");
    EXPECT_EQ(storedString("storage_share_link"), "http://example.invalid/s");

    // Getters read the settings store anew, not a cached field.
    engine::UserDefault::getInstance()->setIntegerForKey("storage_get_it", 50);
    EXPECT_EQ(store()->getGitItStatus(), 50);
    StorageCenter::resetForTests();
    EXPECT_EQ(store()->getNotiStatus(), 100);
    EXPECT_EQ(store()->getIntoAppAfaterChooseLater(), 103);
}

TEST_F(StorageTest, LikeListKeepsFlagsWhenStoriesAreAddedInFront) {
    catalogue({"1001", "1002", "1003"});
    store()->setLikeStatus(true, "1003");
    // One character per story in file order: the third of three stories is liked, giving "001".
    EXPECT_EQ(storedString("storage_like"), "001");
    EXPECT_TRUE(store()->getLikeStatus("1003"));
    EXPECT_FALSE(store()->getLikeStatus("1001"));

    // Two stories now stand in front of the old three. The stored "001" is read as "00001", so the
    // new stories get 0 and the flag stays with 1003, now in fifth place.
    catalogue({"1005", "1004", "1001", "1002", "1003"});
    EXPECT_TRUE(store()->getLikeStatus("1003"));
    EXPECT_FALSE(store()->getLikeStatus("1005"));
    EXPECT_EQ(storedString("storage_like"), "001");  // padding on read is not stored
    store()->setLikeStatus(true, "1005");
    // A set writes the padded list: "00001" with the first flag raised becomes "10001".
    EXPECT_EQ(storedString("storage_like"), "10001");
}

TEST_F(StorageTest, LikeThenUnlikeLeavesZeros) {
    store()->setLikeStatus(true, "1002");
    EXPECT_EQ(storedString("storage_like"), "010");
    store()->setLikeStatus(false, "1002");
    EXPECT_EQ(storedString("storage_like"), "000");
    EXPECT_FALSE(store()->getLikeStatus("1002"));
}

TEST_F(StorageTest, ShortStoredLikeListIsPaddedInFront) {
    // One flag for three stories is read as "001", so it belongs to the last story, not the first.
    engine::UserDefault::getInstance()->setStringForKey("storage_like", "1");
    EXPECT_FALSE(store()->getLikeStatus("1001"));
    EXPECT_FALSE(store()->getLikeStatus("1002"));
    EXPECT_TRUE(store()->getLikeStatus("1003"));
}

TEST_F(StorageTest, UnknownStoryIsNotLikedButTheLikeListIsStillPadded) {
    store()->setLikeStatus(true, "9999");
    // The id matches no position, so no flag is raised, yet the list is written with one zero per
    // story.
    EXPECT_EQ(storedString("storage_like"), "000");
    EXPECT_FALSE(store()->getLikeStatus("9999"));
}

TEST_F(StorageTest, RatingCacheExample) {
    store()->setRateData("4.5#120", "1002");
    // Each entry ends with ';', the empty ones too. Three stories therefore give three separators,
    // here around "", "4.5#120" and "".
    EXPECT_EQ(storedString("storage_rate"), ";4.5#120;;");
    store()->setRateData("4.0#8", "1001");
    EXPECT_EQ(storedString("storage_rate"), "4.0#8;4.5#120;;");
    EXPECT_EQ(store()->getRateData("1002"), "4.5#120");
    EXPECT_EQ(store()->getRateData("1001"), "4.0#8");
    EXPECT_EQ(store()->getRateData("1003"), "");
    EXPECT_EQ(store()->getRateData("9999"), "");
}

TEST_F(StorageTest, RatingCacheIsDiscardedWhenTheCatalogueGrows) {
    store()->setRateData("4.0#8", "1001");
    catalogue({"1001", "1002", "1003", "1004"});
    // Three entries are too few for four stories. Unlike the like list, the cache is not padded
    // but treated as holding nothing, since ratings can be fetched into it again.
    EXPECT_EQ(store()->getRateData("1001"), "");
    EXPECT_EQ(storedString("storage_rate"), "4.0#8;;;");  // a read stores nothing
    store()->setRateData("3.5#2", "1004");
    // The set starts from four empty entries, so the old rating of 1001 is gone from the file as
    // well.
    EXPECT_EQ(storedString("storage_rate"), ";;;3.5#2;");
}

TEST_F(StorageTest, RatingCacheWithExtraEntriesIsUsedAsIs) {
    engine::UserDefault::getInstance()->setStringForKey("storage_rate", "a;b;c;d;e;tail");
    EXPECT_EQ(store()->getRateData("1003"), "c");
    store()->setRateData("x", "1001");
    // Five terminated entries are more than the three stories need, so "d" and "e" are kept.
    // "tail" has no ';' after it, does not count as an entry and is lost in the rewrite.
    EXPECT_EQ(storedString("storage_rate"), "x;b;c;d;e;");
}

TEST_F(StorageTest, UnknownStoryLeavesAShortRatingCacheAlone) {
    engine::UserDefault::getInstance()->setStringForKey("storage_rate", "4.0#8;");
    // Flushed here because storedString drops the instance, and the call under test is expected to
    // write nothing itself.
    engine::UserDefault::getInstance()->flush();
    store()->setRateData("1.0#1", "9999");
    EXPECT_EQ(storedString("storage_rate"), "4.0#8;");
}

TEST_F(StorageTest, RatingWithASeparatorIsNotCached) {
    store()->setRateData("4.0#8", "1001");
    engine::LogCapture log;
    // The ';' inside the value would split it into two entries and push 1003's entry out of place.
    // The value is refused with one log line naming the story.
    store()->setRateData("4.5;#120", "1002");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.countContaining("1002"), 1u);
    EXPECT_EQ(storedString("storage_rate"), "4.0#8;;;");
    EXPECT_EQ(store()->getRateData("1002"), "");
    EXPECT_EQ(store()->getRateData("1003"), "");
}

TEST_F(StorageTest, ClearStorageResetsOnlyTheScreenFlags) {
    StorageCenter* s = store();
    s->setIntroduceLayerOpenStatus(true);
    s->setRemoveFeatureDraggingStatus(true);
    s->setRemoveDisplayDraggingStatus(true);
    s->setSidePullBntStatus(true);
    s->setSidePullOpenStatus(true);
    s->setWebStatus(true);
    s->setProvicyPolicyCloseStatus(true);
    s->setIntroduceLayerPopupStatus(true);
    s->setPopupType("rate_us1");
    s->setDispalyRatepopupInHome2(100);
    s->setCurrentAppData({{"appid", "1001"}});
    s->setDisplayscrollViewContentOff(-420);
    s->setPopupInHomeStatus(100);
    s->setGotoStoreAndBackHomeStatus(100);
    s->setGitItStatus(100);

    // Everything above was set to a value other than its default, so a reset shows. Eight on/off
    // flags fall back to false; the popup type, the counters, the current story, the scroll offset
    // and the persisted value stay.
    s->clearStorage();

    EXPECT_FALSE(s->getIntroduceLayerOpenStatus());
    EXPECT_FALSE(s->getRemoveFeatureDraggingStatus());
    EXPECT_FALSE(s->getRemoveDisplayDraggingStatus());
    EXPECT_FALSE(s->getSidePullBntStatus());
    EXPECT_FALSE(s->getSidePullOpenStatus());
    EXPECT_FALSE(s->getWebStatus());
    EXPECT_FALSE(s->getProvicyPolicyCloseStatus());
    EXPECT_FALSE(s->getIntroduceLayerPopupStatus());
    EXPECT_EQ(s->getPopupType(), "rate_us1");
    EXPECT_EQ(s->getDispalyRatepopupInHome2(), 100);
    EXPECT_EQ(s->getCurrentAppData().at("appid"), "1001");
    EXPECT_EQ(s->getDisplayscrollViewContentOff(), -420);
    EXPECT_EQ(s->getPopupInHomeStatus(), 100);
    EXPECT_EQ(s->getGotoStoreAndBackHomeStatus(), 100);
    EXPECT_EQ(s->getGitItStatus(), 100);
}

TEST_F(StorageTest, LikeListWithTextOtherThanFlagsSurvivesARestartUnshifted) {
    // A hand-edited file: "é" is two bytes, each not '0', so each reads as liked.
    catalogue({"1001", "1002", "1003", "1004", "1005", "1006"});
    // Four bytes for six stories are padded to the flags 0,0,1,1,1,1. Unliking 1004 clears the
    // fourth and liking 1001 raises the first, which gives 1,0,1,0,1,1.
    engine::UserDefault::getInstance()->setStringForKey("storage_like", "\xc3\xa9\xc3\xa9");
    engine::UserDefault::getInstance()->flush();
    engine::LogCapture log;
    store()->setLikeStatus(false, "1004");
    store()->setLikeStatus(true, "1001");
    const std::vector<std::string> ids = {"1001", "1002", "1003", "1004", "1005", "1006"};
    std::vector<bool> before;
    for (const std::string& id : ids) before.push_back(store()->getLikeStatus(id));
    EXPECT_EQ(before, (std::vector<bool>{true, false, true, false, true, true}));
    EXPECT_EQ(storedString("storage_like"), "101011");  // plain flags, so the file keeps them
    StorageCenter::resetForTests();
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(store()->getLikeStatus(ids[i]), before[i]) << ids[i];
    // Reported a single time over both sets, all reads and the restart.
    EXPECT_EQ(log.countContaining("STORAGE: \"storage_like\" held text other than flags"), 1u);
}

TEST_F(StorageTest, InMemoryValuesStartEmptyAndDoNotSurviveARestart) {
    store()->setPopupType("exit_for_android");
    store()->setGotoStoreAndBackHomeStatus(100);
    store()->setWebStatus(true);
    StorageCenter::resetForTests();
    StorageCenter* s = store();
    EXPECT_EQ(s->getPopupType(), "");
    EXPECT_EQ(s->getGotoStoreAndBackHomeStatus(), 0);
    EXPECT_FALSE(s->getWebStatus());
    EXPECT_TRUE(s->getCurrentAppData().empty());
    EXPECT_EQ(s->getDisplayscrollViewContentOff(), 0);
}

TEST_F(StorageTest, CurrentStoryIsACopy) {
    // Changing the record after handing it in checks the copy on the way in; changing the returned
    // one checks the copy on the way out.
    AppRecord r = FileManagement::GetInstance()->getCurrentAppDataByFileManagement(201);
    store()->setCurrentAppData(r);
    r["name"] = "changed";
    AppRecord got = store()->getCurrentAppData();
    got["name"] = "changed too";
    EXPECT_EQ(store()->getCurrentAppData().at("name"), "Story 1");
}

}  // namespace
