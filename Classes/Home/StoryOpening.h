// What a tap on a story does, for the grid and the carousel alike, and the
// badge a story's cell shows in both.
#pragma once

#include <string>

#include "Config/FileManagement.h"

namespace StoryOpening {

// Opens a tapped story: log line, click sound, current story, analytics,
// story-page flag, and the story page sliding in from the right. The grid's
// codes start at 201, the carousel's at 101.
void openStory(int code, const std::string& logLine);

// Badge picture for a story's "type": "new" and "updata" have one, every
// other value (even "update") none ("").
std::string badgePicture(const AppRecord& record);

}  // namespace StoryOpening
