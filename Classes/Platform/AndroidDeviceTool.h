// Device strings from the Java side's DeviceTool, with fixed fallbacks when
// a method is missing. Nothing is cached: every call asks Java again.
#pragma once

#include <string>

class AndroidDeviceTool {
public:
    static AndroidDeviceTool* GetInstance();

    // "android_device" when DeviceTool.getDeviceType is missing.
    std::string getDeviceType();
    // "android_device_on" when DeviceTool.android_device_on is missing.
    std::string getDevice_Nom();
    // "android_os" when DeviceTool.getOSVersion is missing.
    std::string getOSVersion();

private:
    AndroidDeviceTool() = default;
};
