// PNG decoding, the fast path (libdeflate and our own unfiltering) against
// libpng's simplified API, on the sample pack's pictures: its covers (the
// first frame decodes ten of them), its RGB bar, and every PNG of the pack.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/detail/ImageDecode.h"

namespace {

using Files = std::vector<std::vector<uint8_t>>;

// The pack's PNGs whose path contains `part` (all with an empty one), in path order.
Files packPictures(const std::string& part) {
    // Directory iteration has no fixed order, so the paths are gathered and sorted before any file
    // is read.
    std::vector<std::filesystem::path> paths;
    // The whole path is searched, not just the file name, so a part may include folders.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(STORYHUB_ASSETS_DIR))
        if (entry.path().extension() == ".png" && entry.path().string().find(part) != std::string::npos)
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    Files files;
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        // Files are held in memory still encoded, which keeps disk reads out of the timings.
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Times one decoder over the whole set: an iteration decodes every file once. Fast is a template
// parameter, so the choice costs nothing inside the loop.
template <bool Fast>
void decodeAll(benchmark::State& state, const Files& files) {
    if (files.empty()) {
        state.SkipWithError("no pictures found");
        return;
    }
    size_t pixels = 0;
    for (auto _ : state) {
        for (const auto& f : files) {
            // A new image for each file, so the cost of allocating its pixels is part of the
            // result for both decoders.
            engine::detail::DecodedImage image;
            std::string error;
            const bool ok = Fast ? engine::detail::decodePngFast(f.data(), f.size(), image)
                                 : engine::detail::decodePngLibpng(f.data(), f.size(), image, error);
            // One failure ends the run with an error, as a rate over fewer pictures could not be
            // compared.
            if (!ok) {
                state.SkipWithError("a picture did not decode");
                return;
            }
            pixels += image.rgba.size() / 4;
            benchmark::DoNotOptimize(image.rgba.data());
        }
    }
    // The pixels of all iterations are summed because kIsRate divides by the elapsed time: 50
    // million pixels in 0.5 s show as 100.
    state.counters["Mpixel/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

// Read on the first call and kept, before the timed loop starts, so both decoders get the same
// bytes.
const Files& covers() {
    static const Files files = packPictures("_cover.png");
    return files;
}
const Files& bar() {
    // The folder is spelled out so that a nav.png under ui_pad does not match.
    static const Files files = packPictures("english/ui/nav.png");
    return files;
}
const Files& pack() {
    static const Files files = packPictures("");
    return files;
}

void BM_CoversFast(benchmark::State& s) { decodeAll<true>(s, covers()); }
void BM_CoversLibpng(benchmark::State& s) { decodeAll<false>(s, covers()); }
void BM_RgbBarFast(benchmark::State& s) { decodeAll<true>(s, bar()); }
void BM_RgbBarLibpng(benchmark::State& s) { decodeAll<false>(s, bar()); }
void BM_WholePackFast(benchmark::State& s) { decodeAll<true>(s, pack()); }
void BM_WholePackLibpng(benchmark::State& s) { decodeAll<false>(s, pack()); }

BENCHMARK(BM_CoversFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoversLibpng)->Unit(benchmark::kMillisecond);
// A single picture, hence the finer unit; it changes only how the time is shown.
BENCHMARK(BM_RgbBarFast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RgbBarLibpng)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholePackFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePackLibpng)->Unit(benchmark::kMillisecond);

}  // namespace
