package com.morvel.storyhub;

/** Desktop stand-in for the device-information class. */
public final class DeviceTool {
    private static final String C = "DeviceTool";
    private static final String D = "()Ljava/lang/String;";

    private DeviceTool() {}

    public static String getDeviceType() {
        return CallLog.recordString(C, "getDeviceType", D, CallLog.stringProperty("deviceType", "Desktop JVM"));
    }

    public static String android_device_on() {
        return CallLog.recordString(C, "android_device_on", D, CallLog.stringProperty("deviceOn", "desktop"));
    }

    public static String getOSVersion() {
        return CallLog.recordString(C, "getOSVersion", D, CallLog.stringProperty("osVersion", "13"));
    }
}
