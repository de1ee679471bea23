// Likes and cached ratings follow their stories when the publisher removes,
// inserts or reorders stories: the record of which story each position held.
#include "app/support/AppFixture.h"
#include "engine/Log.h"

using apptest::jsonArray;
using apptest::storyJson;

namespace {

const char* const kRecord = "storage_story_ids";

class StorageFollowTest : public apptest::AppFixture {
protected:
    // Stories storyJson(n) for each n, in this order: story n is appid 1000 + n
    // with the bundle id "com.morvel.story<n>", wherever it stands.
    void catalogue(const std::vector<int>& ns, const std::map<int, std::string>& bundles = {}) {
        std::vector<std::string> stories;
        for (int n : ns) {
            auto b = bundles.find(n);
            stories.push_back(b == bundles.end()
                                  ? storyJson(n)
                                  : storyJson(n, {{"bundleid_android", "\"" + b->second + "\""}}));
        }
        writeContentFile(jsonArray(stories));
        FileManagement::resetForTests();
    }
    // A launch of a new process: the catalogue read, the store lined up.
    void launch() {
        StorageCenter::resetForTests();
        engine::UserDefault::destroyInstance();
        StorageCenter::GetInstance()->matchStoredStoriesToCatalogue();
    }
    static void preset(const std::map<std::string, std::string>& values) {
        for (const auto& kv : values)
            engine::UserDefault::getInstance()->setStringForKey(kv.first, kv.second);
        ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
    }
    static std::string stored(const std::string& key) {
        engine::UserDefault::destroyInstance();
        return engine::UserDefault::getInstance()->getStringForKey(key, "<absent>");
    }
    // The next case starts from a fresh install.
    void forgetSettings() {
        engine::UserDefault::destroyInstance();
        std::filesystem::remove(writable().file("settings.json"));
    }
    StorageCenter* store() { return StorageCenter::GetInstance(); }
    static std::string id(int n) { return std::to_string(1000 + n); }

    // Stories 1, 2, 3: 1 and 3 liked, 2 and 3 rated; the record written.
    void likedAndRated() {
        catalogue({1, 2, 3});
        launch();
        store()->setLikeStatus(true, id(1));
        store()->setLikeStatus(true, id(3));
        store()->setRateData("4.5#120", id(2));
        store()->setRateData("3.9#8", id(3));
        ASSERT_EQ(stored("storage_like"), "101");
        ASSERT_EQ(stored("storage_rate"), ";4.5#120;3.9#8;");
    }
};

TEST_F(StorageFollowTest, AnInstallWithoutARecordKeepsItsPositionsAndGetsOne) {
    catalogue({1, 2, 3});
    preset({{"storage_like", "1"}, {"storage_rate", "a;b;c;"}});
    engine::LogCapture log;
    launch();
    EXPECT_EQ(stored(kRecord), "com.morvel.story1;com.morvel.story2;com.morvel.story3;");
    EXPECT_EQ(stored("storage_like"), "1");
    EXPECT_EQ(stored("storage_rate"), "a;b;c;");
    EXPECT_TRUE(store()->getLikeStatus(id(3)));
    EXPECT_EQ(store()->getRateData(id(2)), "b");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(StorageFollowTest, EachLikeAndRatingMovesWithItsStory) {
    struct Case {
        const char* name;
        std::vector<int> next;
        std::string like;
        std::string rate;
    };
    const std::vector<Case> cases = {
        {"first removed", {2, 3}, "01", "4.5#120;3.9#8;"},
        {"middle removed", {1, 3}, "11", ";3.9#8;"},
        {"inserted in the middle", {1, 4, 2, 3}, "1001", ";;4.5#120;3.9#8;"},
        {"inserted first", {4, 1, 2, 3}, "0101", ";;4.5#120;3.9#8;"},
        {"reordered", {3, 1, 2}, "110", "3.9#8;;4.5#120;"},
        {"all replaced", {4, 5}, "00", ";;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        likedAndRated();
        catalogue(c.next);
        engine::LogCapture log;
        launch();
        EXPECT_EQ(stored("storage_like"), c.like);
        EXPECT_EQ(stored("storage_rate"), c.rate);
        EXPECT_EQ(log.countContaining("STORAGE: the catalogue's stories changed"), 1u);
        // The screens read the moved values by appid.
        for (int n : c.next) {
            EXPECT_EQ(store()->getLikeStatus(id(n)), n == 1 || n == 3) << n;
            EXPECT_EQ(store()->getRateData(id(n)), n == 2 ? "4.5#120" : n == 3 ? "3.9#8" : "") << n;
        }
        // Lined up once: the next launch moves nothing.
        launch();
        EXPECT_EQ(stored("storage_like"), c.like);
        EXPECT_EQ(log.countContaining("STORAGE:"), 1u);
        forgetSettings();
    }
}

// The issue's own example: with story 1001 gone, "Lantern Tides" (1002)
// showed 1001's like and count.
TEST_F(StorageFollowTest, ARemovedStorysLikeDoesNotPassToItsNeighbour) {
    catalogue({1, 2, 3});
    launch();
    store()->setLikeStatus(true, id(1));
    store()->setRateData("4.6#8", id(1));
    catalogue({2, 3});
    launch();
    EXPECT_FALSE(store()->getLikeStatus(id(2)));
    EXPECT_EQ(store()->getRateData(id(2)), "");
}

TEST_F(StorageFollowTest, RepeatedIdentitiesPairInFileOrder) {
    // Stories 1 and 2 share a bundle id; the first liked, the second rated.
    const std::map<int, std::string> same = {{1, "com.same"}, {2, "com.same"}};
    catalogue({1, 2, 3}, same);
    launch();
    EXPECT_EQ(stored(kRecord), "com.same;com.same;com.morvel.story3;");
    store()->setLikeStatus(true, id(1));
    store()->setRateData("4#2", id(2));
    catalogue({3, 1, 2}, same);
    launch();
    EXPECT_EQ(stored("storage_like"), "010");
    EXPECT_EQ(stored("storage_rate"), ";;4#2;");
}

TEST_F(StorageFollowTest, AnyIdentityTextSurvivesTheRecord) {
    const std::map<int, std::string> odd = {{1, "a;b%c\\u00e9 d"}, {2, ""}};
    catalogue({1, 2, 3}, odd);
    launch();
    EXPECT_EQ(stored(kRecord), "a%3Bb%25c%C3%A9%20d;;com.morvel.story3;");
    store()->setLikeStatus(true, id(1));
    catalogue({2, 1, 3}, odd);
    launch();
    EXPECT_EQ(stored("storage_like"), "010");
}

TEST_F(StorageFollowTest, AnEmptyCatalogueChangesNothing) {
    likedAndRated();
    writeContentFile("[");  // a broken update: no stories at all
    FileManagement::resetForTests();
    launch();
    EXPECT_EQ(stored("storage_like"), "101");
    EXPECT_EQ(stored("storage_rate"), ";4.5#120;3.9#8;");
    EXPECT_EQ(stored(kRecord), "com.morvel.story1;com.morvel.story2;com.morvel.story3;");
    // The stories come back with theirs.
    catalogue({1, 2, 3});
    launch();
    EXPECT_TRUE(store()->getLikeStatus(id(3)));
}

TEST_F(StorageFollowTest, ADamagedRecordKeepsPositionsWithOneLine) {
    for (const char* damaged : {"com.morvel.story1;com.morvel.story2", "com%2;", "com story;", "\xC3\xA9;"}) {
        SCOPED_TRACE(damaged);
        catalogue({1, 2, 3});
        preset({{"storage_like", "101"}, {"storage_rate", ";4.5#120;;"}, {kRecord, damaged}});
        catalogue({2, 3});
        engine::LogCapture log;
        launch();
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.countContaining("STORAGE: storage_story_ids is damaged"), 1u);
        EXPECT_EQ(stored("storage_like"), "101");
        EXPECT_EQ(stored("storage_rate"), ";4.5#120;;");
        EXPECT_EQ(stored(kRecord), "com.morvel.story2;com.morvel.story3;");
        forgetSettings();
    }
}

TEST_F(StorageFollowTest, ACacheAlreadyTooShortStaysEmpty) {
    catalogue({1, 2, 3});
    launch();
    preset({{"storage_rate", "4#1;"}});  // one entry for three stories: unusable
    catalogue({1, 2});
    launch();
    EXPECT_EQ(stored("storage_rate"), "");
    EXPECT_EQ(store()->getRateData(id(1)), "");
}

}  // namespace
