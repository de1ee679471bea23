// Catalogue fixture: the grid fixture on a catalogue of the generator
// (GeneratedCatalogue.h: "1" to "999" stories, "long", "scripts") or on the
// sample pack (""), and the names of what a tap opened.
//
//   useCatalogueKind("300");
//   launch(screentest::kTablet);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/support/GridFixture.h"
#include "engine/FileUtils.h"
#include "pack/GeneratedCatalogue.h"
#include "support/TempDir.h"

namespace cataloguetest {

class CatalogueFixture : public gridtest::GridFixture {
protected:
    // Points the asset root at a new pack of the kind, written from the
    // sample pack; "" keeps the sample pack. Before the launch.
    void useCatalogueKind(const std::string& kind) {
        if (kind.empty()) return;
        pack_ = std::make_unique<TempDir>();
        const std::string folder = pack_->path() + "pack/";
        std::string error;
        ASSERT_TRUE(desktop::generatedCatalogue::writePack(kind, STORYHUB_ASSETS_DIR, folder, error))
            << error;
        engine::FileUtils::getInstance()->setAssetRoot(folder);
        FileManagement::resetForTests();
        ManagementCenter::resetForTests();
    }

    // The name of grid story n (1-based) and of the featured story of real
    // carousel page p (2 ..), "" for 0.
    static std::string gridName(int n) {
        return nameIn(FileManagement::GetInstance()->getDisplayAreaSource(), n);
    }
    static std::string featuredName(int page) {
        return page < 2 ? "" : nameIn(FileManagement::GetInstance()->getFeaturedSource(), page - 1);
    }

    // Taps at p; the name of the story page it opened ("" for none). Closes
    // the page again and lets the grid come to rest.
    std::string tapOpens(const engine::Vec2& p) {
        StorageCenter::GetInstance()->setCurrentAppData(AppRecord());
        const size_t pages = byClass("IntroduceLayer").size();
        tap(p);
        const bool opened = byClass("IntroduceLayer").size() > pages;
        const AppRecord record = StorageCenter::GetInstance()->getCurrentAppData();
        if (opened) closeStoryPages();
        step(0.5);
        if (!opened) return "";
        auto it = record.find("name");
        return it == record.end() ? "(a record without a name)" : it->second;
    }

private:
    static std::string nameIn(const AppList& list, int n) {
        if (n < 1 || n > static_cast<int>(list.size())) return "";
        auto it = list[size_t(n - 1)].find("name");
        return it == list[size_t(n - 1)].end() ? "" : it->second;
    }
    std::unique_ptr<TempDir> pack_;
};

}  // namespace cataloguetest
