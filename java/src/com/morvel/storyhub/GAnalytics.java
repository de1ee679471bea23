package com.morvel.storyhub;

/** Desktop stand-in for the analytics class: one static method per event. */
public final class GAnalytics {
    private static final String C = "GAnalytics";
    private static final String S = "Ljava/lang/String;";

    private GAnalytics() {}

    private static void event(String name) {
        CallLog.record(C, name, "()V");
    }

    public static void view_menu() { event("view_menu"); }

    public static void menu_rate_us() { event("menu_rate_us"); }

    public static void menu_contact_us() { event("menu_contact_us"); }

    public static void menu_contact_us_yes() { event("menu_contact_us_yes"); }

    public static void menu_facebook() { event("menu_facebook"); }

    public static void rate_us_popup1_yes() { event("rate_us_popup1_yes"); }

    public static void rate_us_popup1_later() { event("rate_us_popup1_later"); }

    public static void rate_us_popup2_yes() { event("rate_us_popup2_yes"); }

    public static void rate_us_popup2_no() { event("rate_us_popup2_no"); }

    public static void push_notification_popup() { event("push_notification_popup"); }

    public static void push_notification_popup_allow() { event("push_notification_popup_allow"); }

    public static void select_content(String contentType, String storyCode) {
        CallLog.record(C, "select_content", "(" + S + S + ")V", contentType, storyCode);
    }

    public static void like_item(String storyCode) {
        CallLog.record(C, "like_item", "(" + S + ")V", storyCode);
    }

    public static void share(String storyCode) {
        CallLog.record(C, "share", "(" + S + ")V", storyCode);
    }

    public static void StoryGitIt(String storyCodeGetIt) {
        CallLog.record(C, "StoryGitIt", "(" + S + ")V", storyCodeGetIt);
    }
}
