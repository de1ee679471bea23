package com.morvel.storyhub;

/**
 * The host activity of an older Java side: it lacks the screen-metric
 * methods, to show what the app does when methods are missing.
 */
public final class AppActivity extends AppActivityCommon {
    private AppActivity() {}
}
