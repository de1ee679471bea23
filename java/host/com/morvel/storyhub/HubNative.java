package com.morvel.storyhub;

/**
 * The entry points of libstoryhub.so, as the app's activity calls them.
 *
 * <p>Every method runs on the GL thread: the renderer's three from the GL
 * surface view itself, the others queued onto it with
 * {@code GLSurfaceView.queueEvent}. Load the library first
 * ({@code System.loadLibrary("storyhub")}).
 */
public final class HubNative {
    private HubNative() {}

    /** Activity.onCreate: the app's archive (or an asset folder) and its writable folder. */
    public static native void nativeSetPaths(String assets, String writable);

    /** Renderer.onSurfaceCreated: a new GL context (every earlier GL object is gone). */
    public static native void nativeOnSurfaceCreated();

    /** Renderer.onSurfaceChanged: the surface's size in pixels; the first one launches the app. */
    public static native void nativeOnSurfaceChanged(int width, int height);

    /** Renderer.onDrawFrame: one frame; false once the app has ended itself (finish the activity). */
    public static native boolean nativeOnDrawFrame();

    /** A finger down (ACTION_DOWN, ACTION_POINTER_DOWN): its pointer id and position in pixels. */
    public static native void nativeTouchesBegin(int id, float x, float y);

    /** ACTION_MOVE: every pointer of the event. */
    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);

    /** A finger up (ACTION_UP, ACTION_POINTER_UP). */
    public static native void nativeTouchesEnd(int id, float x, float y);

    /** ACTION_CANCEL: every pointer of the event. */
    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    /** onKeyDown / onKeyUp with the KeyEvent's key code; true when the app uses the key. */
    public static native boolean nativeKeyEvent(int keyCode, boolean pressed);

    /** Activity.onPause, before the surface view's own onPause. */
    public static native void nativeOnPause();

    /** Activity.onResume, after the surface view's own onResume. */
    public static native void nativeOnResume();

    /** Activity.onDestroy: the app ends in order. */
    public static native void nativeOnDestroy();

    // For tests on the desktop.

    /** Frames of exactly 1/60 s, HTTP waited for before each: scripted runs repeat. Before the first size. */
    public static native void nativeUseVirtualTime();

    /** Draws the current state and writes it as a PNG; null, or why not. */
    public static native String nativeScreenshot(String path);

    /** Writes the scene dump (JSON); null, or why not. */
    public static native String nativeDumpScene(String path);

    /** The window pixel {x, y} of a design point; null before the launch. */
    public static native float[] nativePixelFor(float x, float y);

    /** The centre {x, y}, in design points, of the topmost shown node showing the picture or text; null when none. */
    public static native float[] nativeFindNode(String name, boolean byText);
}
