package com.morvel.storyhub;

/**
 * The host activity's methods that both desktop class paths offer. JNI finds
 * inherited static methods, so AppActivity's callers reach these through
 * "com/morvel/storyhub/AppActivity".
 */
class AppActivityCommon {
    static final String CLASS = "AppActivity";
    private static final String S = "Ljava/lang/String;";

    AppActivityCommon() {}

    public static void showMessageOfWebView(String title, String message) {
        CallLog.record(CLASS, "showMessageOfWebView", "(" + S + S + ")V", title, message);
    }

    public static void shareFacebook() {
        CallLog.record(CLASS, "shareFacebook", "()V");
    }

    public static void shareTwitter(String icon, String text) {
        CallLog.record(CLASS, "shareTwitter", "(" + S + S + ")V", icon, text);
    }

    public static void createInstagramIntent() {
        CallLog.record(CLASS, "createInstagramIntent", "()V");
    }

    public static void shareMore(String icon, String text) {
        CallLog.record(CLASS, "shareMore", "(" + S + S + ")V", icon, text);
    }

    public static void sendSMS(String icon, String text) {
        CallLog.record(CLASS, "sendSMS", "(" + S + S + ")V", icon, text);
    }

    public static void openURl(String url) {
        CallLog.record(CLASS, "openURl", "(" + S + ")V", url);
    }

    public static void sendEmail(String subject, String recipient, String body) {
        CallLog.record(CLASS, "sendEmail", "(" + S + S + S + ")V", subject, recipient, body);
    }

    public static void openRateURl(String bundleId) {
        CallLog.record(CLASS, "openRateURl", "(" + S + ")V", bundleId);
    }

    public static void mycopy(String bundleId, String text) {
        CallLog.record(CLASS, "mycopy", "(" + S + S + ")V", bundleId, text);
    }
}
