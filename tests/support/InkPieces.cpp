/*
 * Counts groups of touching flags by scanning for an inked pixel not yet seen and flood filling
 * its whole piece before the scan goes on.
 */
#include "support/InkPieces.h"

#include <cstddef>
#include <utility>

int inkPieces(const std::vector<uint8_t>& inked, int w, int h) {
    std::vector<uint8_t> seen(inked.size(), 0);
    std::vector<std::pair<int, int>> stack;
    auto index = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inked[index(x, y)] || seen[index(x, y)]) continue;
            ++n;
            seen[index(x, y)] = 1;
            stack.assign(1, {x, y});
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        // The bounds come first because index() is valid only inside the picture.
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !inked[index(nx, ny)] ||
                            seen[index(nx, ny)])
                            continue;
                        // Marked when pushed, not when popped, so a pixel enters the stack only
                        // once.
                        seen[index(nx, ny)] = 1;
                        stack.push_back({nx, ny});
                    }
            }
        }
    return n;
}
