// A test whose asset root is a fresh temporary folder, with an empty texture
// cache before and after, so pictures written there are read anew.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "support/TempDir.h"

class AssetRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = engine::FileUtils::getInstance()->getAssetRoot();
        engine::FileUtils::getInstance()->setAssetRoot(dir_.path());
        engine::TextureCache::getInstance()->removeAllTextures();
    }
    void TearDown() override {
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::PoolManager::drain();
        engine::FileUtils::getInstance()->setAssetRoot(savedRoot_);
    }
    engine::TextureCache* cache() { return engine::TextureCache::getInstance(); }

    TempDir dir_;
    std::string savedRoot_;
};
