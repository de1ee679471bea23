// Class paths of the app's Java side. The package lives in one place so that
// moving the Java classes means changing one line.
#pragma once

#include <string>

namespace JavaClasses {

// JNI form of the app's Java package, with the trailing "/".
inline constexpr const char* kPackage = "com/morvel/storyhub/";

inline const char* appActivity() {
    static const std::string path = std::string(kPackage) + "AppActivity";
    return path.c_str();
}

inline const char* gAnalytics() {
    static const std::string path = std::string(kPackage) + "GAnalytics";
    return path.c_str();
}

inline const char* deviceTool() {
    static const std::string path = std::string(kPackage) + "DeviceTool";
    return path.c_str();
}

}  // namespace JavaClasses
