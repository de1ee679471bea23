// The part of `hub check` that looks at a story's shown texts through the
// engine's font chain, the one the app's labels draw with.
#pragma once

#include <string>
#include <vector>

#include "Config/FileManagement.h"

namespace desktop {

// One line for each shown field of the story (its name, its description)
// holding characters that no font of the chain can draw, naming each as
// U+XXXX with the character; empty when everything can be drawn. `label`
// names the story ("story 3 \"Jade Palace\"").
std::vector<std::string> glyphWarnings(const std::string& label, const AppRecord& record);

}  // namespace desktop
