// Building the story catalogue from content files of 10 to 100,000 stories:
// the time per story should stay flat as the file grows.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Config/FileManagement.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

template <typename... Parts>
void append(std::string& to, const Parts&... parts) {
    ((to += parts), ...);
}

// Stories in file order with shuffled grid positions, every tenth one featured.
std::string contentFile(int stories) {
    std::vector<int> order(stories);
    for (int i = 0; i < stories; ++i) order[i] = i + 1;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    std::string json = "[";
    for (int i = 0; i < stories; ++i) {
        const std::string n = std::to_string(i + 1);
        if (i) json += ",\n";
        append(json, "{\"appid\":", std::to_string(100000 + i), ",\"bundleid_android\":\"com.morvel.story", n,
               "\",\"bundleid_ios\":\"ios.story", n, "\",\"description\":\"The description of story ", n,
               ", a few words long like the real ones.\",\"feature_pic\":\"feature", n,
               ".png\",\"cover_pic\":\"cover", n, ".png\",\"intro_pic\":\"intro", n, ".png\",\"icon\":\"KIV",
               std::to_string(10000 + i % 90000),
               "_icon.png\",\"Content Typle\":\"JP\",\"order_normal\":", std::to_string(order[i]),
               ",\"order_feature\":", i % 10 == 0 ? std::to_string(i / 10 + 1) : std::string("null"),
               ",\"type\":\"new\",\"name\":\"Story ", n,
               "\",\"ratings_ios\":\"4.5,10\",\"ratings_android\":\"4.0,20\",\"share\":\"Read story ", n,
               "\"}");
    }
    return json + "]";
}

class AssetFolder {
public:
    AssetFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "storyhub-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern + "/";
    }
    ~AssetFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void BM_BuildCatalogue(benchmark::State& state) {
    const int stories = static_cast<int>(state.range(0));
    AssetFolder assets;
    std::filesystem::create_directories(assets.path() + "kiv");
    std::ofstream(assets.path() + "kiv/Source.json") << contentFile(stories);
    engine::FileUtils::getInstance()->setAssetRoot(assets.path());
    engine::FileUtils::getInstance()->setWritablePath(assets.path() + "writable");

    for ([[maybe_unused]] auto _ : state) {
        FileManagement::resetForTests();
        FileManagement* catalogue = FileManagement::GetInstance();
        benchmark::DoNotOptimize(catalogue);
    }
    const size_t grid = FileManagement::GetInstance()->getDisplayAreaSource().size();
    FileManagement::resetForTests();
    if (grid != static_cast<size_t>(stories)) state.SkipWithError("the grid does not hold every story");
    state.SetItemsProcessed(state.iterations() * stories);
    state.counters["per_story"] =
        benchmark::Counter(static_cast<double>(stories),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BuildCatalogue)->Arg(10)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
