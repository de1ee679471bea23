/*
 * Fetches device strings from static Java methods. Each getter passes a method name and a fallback
 * to deviceString, then logs the result and returns it.
 */
#include "Platform/AndroidDeviceTool.h"

#include <new>

#include "Platform/JavaClasses.h"
#include "engine/JniHelper.h"
#include "engine/Log.h"

namespace {

// Asks DeviceTool for one string; the fallback stands when the method is missing.
std::string deviceString(const char* method, const char* fallback) {
    // The answer gets its own variable and replaces the fallback only after a successful call. An
    // empty string from a successful call is therefore returned as it is, not swapped for the
    // fallback.
    std::string value = fallback;
    std::string answer;
    if (engine::JniHelper::callStaticStringMethod(JavaClasses::deviceTool(), method, "()Ljava/lang/String;",
                                                  answer))
        value = answer;
    return value;
}

}  // namespace

AndroidDeviceTool* AndroidDeviceTool::GetInstance() {
    // Created on the first call and never deleted.
    static AndroidDeviceTool* instance = new (std::nothrow) AndroidDeviceTool();
    return instance;
}

std::string AndroidDeviceTool::getDeviceType() {
    std::string value = deviceString("getDeviceType", "android_device");
    engine::log("android_device:%s", value.c_str());
    return value;
}

std::string AndroidDeviceTool::getDevice_Nom() {
    // The method name and the fallback are the same text here, but they are separate arguments:
    // the first must match the Java side.
    std::string value = deviceString("android_device_on", "android_device_on");
    engine::log("android_device_on:%s", value.c_str());
    return value;
}

std::string AndroidDeviceTool::getOSVersion() {
    std::string value = deviceString("getOSVersion", "android_os");
    engine::log("android_os:%s", value.c_str());
    return value;
}
