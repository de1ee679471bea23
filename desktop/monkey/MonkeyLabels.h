// MonkeyLabels: the monkey's check (j), labels stay in place, on the live
// scene. Words used:
//  - A label's *screen* is the nearest layer of the app's own around it
//    (the home, the grid, the carousel, a story page, a prompt, the share
//    sheet, the side menu, the web page view, the debug overlay).
//  - Its *frame* is the content of the nearest scroll view it lies in (the
//    whole container, wherever it is scrolled), or else what its screen
//    draws: the box around the screen's pictures (its rectangle when it
//    has none).
//  - A box is *clipped* by the view rectangles of the scroll views that hold
//    it but not the box it is compared with (a name and its cover scroll
//    together and are compared whole; the description's box clips it
//    against the get-it button).
// A shown label with text fails when its box reaches more than half a point
// outside its frame, or when its clipped box (less the leading above its
// first line, which holds no ink) overlaps, by more than half a point both
// ways, the clipped box of a shown picture of the same screen
// that is not one of its ancestors and does not hold the label's whole box
// (a panel or background it is written on).
#pragma once

#include <string>

namespace desktop {

class MonkeyLabels {
public:
    // The first misplaced label of the running scene, described; "" for
    // none. Looks again only when what is drawn changed since the last call.
    std::string check();
    // How many times it looked.
    long looks() const { return looks_; }

private:
    unsigned long long seenGeneration_ = ~0ull;
    long looks_ = 0;
};

}  // namespace desktop
