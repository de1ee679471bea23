// Writing JSON text: strings quoted and escaped the one way the engine's files
// (settings, scene dumps) use.
#pragma once

#include <string>

namespace engine {

// Appends s as a quoted JSON string: quotes, backslashes and control
// characters escaped, other characters as UTF-8; invalid bytes as U+FFFD, so
// the result is always valid JSON.
void appendJsonString(std::string& out, const std::string& s);

}  // namespace engine
