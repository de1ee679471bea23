// Whether something covers the home scene's content: a story page (or the
// debug overlay, which borrows its flag), the side menu, the privacy page, a
// prompt raised from the home or the side menu, or a dialog of a story page.
// While covered, the grid and the carousel take no touch and hold still
// (only the carousel's own auto slide moves).
#pragma once

class HomeCover {
public:
    static bool isCovered();
};
