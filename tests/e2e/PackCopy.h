// A copy of the sample pack whose configuration says something else: the
// pictures, fonts and content file are hard-linked, the property list rewritten.
#pragma once

#include <string>

#include "support/TempDir.h"

// Makes dir/<folder>/ from the packaged assets with the string value of `key`
// in kiv/AppConfigs.plist replaced by `value`; returns the folder ("" and a
// test failure when the key is missing).
std::string packWithConfig(const TempDir& dir, const std::string& folder, const std::string& key,
                           const std::string& value);

// A port on 127.0.0.1 that nothing listens on.
int closedPort();
