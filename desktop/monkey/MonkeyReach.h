// MonkeyReach: what the monkey's recovery may tap. A control counts only when
// a finger on its centre reaches it: no modal layer drawn above it (a screen
// on top) covers that point. The recovery also lets the screens that are
// still opening finish first, since their controls take nothing meanwhile.
#pragma once

#include <string>
#include <vector>

namespace engine {
class MenuItem;
}  // namespace engine

namespace desktop {

// The topmost pressable menu item showing one of the pictures inside a layer
// of class `within` ("" = anywhere) that a finger on its centre reaches, or null.
engine::MenuItem* reachableControl(const std::vector<std::string>& pictures, const std::string& within);

// True while a screen of the app is still opening (its slide or its pop).
bool aScreenIsOpening();

}  // namespace desktop
