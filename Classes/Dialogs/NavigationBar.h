// The bar across the top of the home and of the story page: its picture
// hangs from the top centre of the window and carries the app's title.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace NavigationBar {

// Builds the bar from `picture` (a full path), adds it to `parent` with z
// `z` and puts the title on it; the caller adds its own buttons. Null when
// the picture does not load (then nothing is added).
engine::Sprite* build(engine::Node* parent, int z, const std::string& picture, bool androidVesion);

}  // namespace NavigationBar
