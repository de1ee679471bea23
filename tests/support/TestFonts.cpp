/*
 * Links each font under its base name into a temporary folder and points the engine's fallback
 * search there.
 */
#include "support/TestFonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/FontFallback.h"

TestFontsFolder::TestFontsFolder(std::initializer_list<const char*> files) {
    for (const char* file : files) {
        const std::string name = std::string(file).substr(std::string(file).rfind('/') + 1);
        if (access(file, R_OK) != 0 || symlink(file, dir_.file(name).c_str()) != 0)
            ADD_FAILURE() << "font " << file << " is not installed (scripts/install-deps installs it)";
    }
    engine::FontFallback::setSystemFontsFolder(dir_.path());
}

// The body runs before dir_ is destroyed, so the engine is redirected before the folder
// disappears.
TestFontsFolder::~TestFontsFolder() { engine::FontFallback::setSystemFontsFolder(""); }
