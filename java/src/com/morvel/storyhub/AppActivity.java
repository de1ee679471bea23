package com.morvel.storyhub;

/** Desktop stand-in for the host activity: answers like a phone would. */
public final class AppActivity extends AppActivityCommon {
    private AppActivity() {}

    public static int getAndroidVesion() {
        return CallLog.recordInt(CLASS, "getAndroidVesion", "()I", CallLog.intProperty("androidVersion", 1));
    }

    /** Top status-bar height as a fraction of the window height, times 10000. */
    public static int getstatusBarHeightInHome() {
        return CallLog.recordInt(
                CLASS, "getstatusBarHeightInHome", "()I", CallLog.intProperty("statusBarHeightInHome", 0));
    }

    /** Bottom bar height as a fraction of the window height, times 10000. */
    public static int getBottomStatusHeight() {
        return CallLog.recordInt(
                CLASS, "getBottomStatusHeight", "()I", CallLog.intProperty("bottomStatusHeight", 0));
    }
}
