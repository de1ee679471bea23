// bench_picture_diff: compares pictures by their decoded pixels, not their
// bytes (two encoders may write the same pixels differently).
//
//   bench_picture_diff A.png B.png        one pair
//   bench_picture_diff DIR_A DIR_B        every PNG of DIR_A against DIR_B's
//
// Prints one line per picture that differs (or is missing) with the number
// of pixels that differ and the largest difference of a channel; exit
// status 0 when every pair is the same, 1 when one differs, 2 on misuse.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/detail/ImageDecode.h"

namespace {

namespace fs = std::filesystem;

bool load(const fs::path& path, engine::detail::DecodedImage& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (bytes.empty() || !engine::detail::decodeImage(bytes.data(), bytes.size(), out, error)) {
        std::printf("%s: cannot decode %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// True when the two files hold the same pixels.
bool same(const fs::path& a, const fs::path& b) {
    engine::detail::DecodedImage ia, ib;
    if (!load(a, ia) || !load(b, ib)) return false;
    if (ia.width != ib.width || ia.height != ib.height) {
        std::printf("%s: %dx%d against %dx%d\n", a.filename().c_str(), ia.width, ia.height, ib.width,
                    ib.height);
        return false;
    }
    long pixels = 0;
    int worst = 0;
    for (size_t i = 0; i < ia.rgba.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(int(ia.rgba[i + c]) - int(ib.rgba[i + c])));
        if (d) ++pixels, worst = std::max(worst, d);
    }
    if (pixels) std::printf("%s: %ld pixels differ, by up to %d\n", a.filename().c_str(), pixels, worst);
    return pixels == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_picture_diff A.png B.png | DIR_A DIR_B\n");
        return 2;
    }
    const fs::path a = argv[1], b = argv[2];
    if (!fs::is_directory(a)) return same(a, b) ? 0 : 1;
    std::vector<fs::path> names;
    for (const fs::directory_entry& e : fs::directory_iterator(a))
        if (e.path().extension() == ".png") names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    int differ = 0;
    for (const fs::path& n : names) {
        if (!fs::exists(b / n)) {
            std::printf("%s: missing from %s\n", n.c_str(), b.c_str());
            ++differ;
        } else if (!same(a / n, b / n)) {
            ++differ;
        }
    }
    std::printf("%zu pictures, %d differ\n", names.size(), differ);
    return differ ? 1 : 0;
}
