// The whole of a file as bytes; "" when it is missing or unreadable.
#pragma once

#include <string>

std::string readFile(const std::string& path);
