// The desktop sound-effect player: checks, logs and records each request.
#include <gtest/gtest.h>

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "support/TempDir.h"

using engine::AudioEngine;
using engine::FileUtils;
using engine::LogCapture;

// Sends AudioEngine five requests: one file by relative and by absolute path, a missing file, a
// folder and an empty path. The first two get different valid ids and the other three
// INVALID_AUDIO_ID, but all five are logged and recorded in call order. The asset root and the
// request list are shared beyond this test, so the root is put back and the list cleared.
TEST(AudioEngineTest, PlaysExistingFilesAndRefusesMissingOnes) {
    TempDir dir;
    // Three bytes and no sound data: a valid id for this file shows that play2d does not need
    // decodable audio.
    dir.writeText("kiv/res/common/music/click.mp3", "ID3");
    dir.makeDir("kiv/res/common/music/folder.mp3");
    FileUtils* fu = FileUtils::getInstance();
    const std::string oldRoot = fu->getAssetRoot();
    fu->setAssetRoot(dir.path());
    AudioEngine::clearRequests();

    LogCapture log;
    const int a = AudioEngine::play2d("kiv/res/common/music/click.mp3", false, 0.0f);
    const int b = AudioEngine::play2d(dir.file("kiv/res/common/music/click.mp3"), true, 0.5f);
    const int missing = AudioEngine::play2d("kiv/res/common/music/popup-open.mp3", false, 0.0f);
    const int folder = AudioEngine::play2d("kiv/res/common/music/folder.mp3");
    const int empty = AudioEngine::play2d("");
    // Put back before the checks, since the ASSERT below leaves the test at once when it fails.
    fu->setAssetRoot(oldRoot);

    EXPECT_NE(a, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NE(b, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NE(a, b);
    EXPECT_EQ(missing, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(folder, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(empty, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(log.contains("AUDIO: play kiv/res/common/music/click.mp3 loop=0 volume=0"));
    EXPECT_TRUE(
        log.contains("AUDIO: play " + dir.file("kiv/res/common/music/click.mp3") + " loop=1 volume=0.5"));
    EXPECT_EQ(log.countContaining("AUDIO: "), 5u);

    const auto& r = AudioEngine::requests();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].path, "kiv/res/common/music/click.mp3");
    EXPECT_FALSE(r[0].loop);
    EXPECT_EQ(r[0].volume, 0.0f);
    EXPECT_EQ(r[0].id, a);
    EXPECT_TRUE(r[1].loop);
    // A refused request keeps its place in the list, with the invalid id.
    EXPECT_EQ(r[2].id, AudioEngine::INVALID_AUDIO_ID);
    AudioEngine::clearRequests();
    EXPECT_TRUE(AudioEngine::requests().empty());
}
