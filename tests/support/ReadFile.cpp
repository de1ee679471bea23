/*
 * Reads a file in binary mode through a string stream into one string.
 */
#include "support/ReadFile.h"

#include <fstream>
#include <sstream>

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
