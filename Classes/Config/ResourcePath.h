// The path builders every screen uses: folder + UI folder + file name, with a
// copy in the writable folder taking precedence. Each screen's own
// FielManagementPath & co. is a one-line call to one of these.
#pragma once

#include <string>

namespace ResourcePath {

// Language folder + UI folder + name (FielManagementPath).
std::string screen(const std::string& name);
// "kiv/res/common/" + UI folder + name (FielManagementCommonPath, FielManagementConmmonPath).
std::string common(const std::string& name);
// "kiv/res/common/ui/" + name, whatever the layout (FielManagementCommonUIPath).
std::string commonUI(const std::string& name);
// "kiv/res/language/english/" + UI folder + name (enFielManagementPath).
std::string english(const std::string& name);

// Writable folder + path when that is a readable regular file, else path
// unchanged (any failure to open means no override).
std::string writableOverride(const std::string& path);

}  // namespace ResourcePath
