// Puts a story's link text on the clipboard through the Java side.
#pragma once

#include <string>

class CopyForAndroid {
public:
    static CopyForAndroid* GetInstance();

    // Java receives (this app's bundle id, text) and composes what is copied.
    void copy(const std::string& text);

private:
    CopyForAndroid() = default;
};
