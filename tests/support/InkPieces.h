// Pieces of ink in a picture: inked pixels that touch (side by side or
// diagonally) make one piece. Joined letters are one piece where letters
// drawn apart are several.
#pragma once

#include <cstdint>
#include <vector>

// `inked` holds w x h flags, rows top-down.
int inkPieces(const std::vector<uint8_t>& inked, int w, int h);
