package com.morvel.storyhub.host;

import com.morvel.storyhub.HubNative;

/**
 * The desktop's stand-in for the app's activity: it creates the GL surface
 * view and its renderer, and calls the library's entry points where an
 * Android activity does, from the same lifecycle and input callbacks.
 */
final class HostActivity {
    /** The renderer of the surface view: the library draws. */
    private static final class HubRenderer implements DesktopSurfaceView.Renderer {
        @Override
        public void onSurfaceCreated() {
            HubNative.nativeOnSurfaceCreated();
        }

        @Override
        public void onSurfaceChanged(int width, int height) {
            HubNative.nativeOnSurfaceChanged(width, height);
        }

        @Override
        public boolean onDrawFrame() {
            return HubNative.nativeOnDrawFrame();
        }
    }

    private final DesktopSurfaceView view;
    private boolean resumed;
    private boolean finished;

    /**
     * Activity.onCreate: loads the library, hands it the archive and the
     * writable folder, and makes the surface view. With virtualTime the app
     * runs on frames of exactly 1/60 s (scripts).
     */
    HostActivity(String assets, String writable, int width, int height, boolean virtualTime) {
        System.loadLibrary("storyhub");
        view = new DesktopSurfaceView(new HubRenderer(), width, height);
        view.queueEvent(() -> {
            if (virtualTime) HubNative.nativeUseVirtualTime();
            HubNative.nativeSetPaths(assets, writable);
        });
        onResume();
    }

    DesktopSurfaceView view() {
        return view;
    }

    void onResume() {
        if (resumed) return;
        resumed = true;
        view.onResume();
        view.queueEvent(HubNative::nativeOnResume);
    }

    void onPause() {
        if (!resumed) return;
        resumed = false;
        view.queueEvent(HubNative::nativeOnPause);
        view.onPause();
    }

    /** Activity.onDestroy: the app ends, then the GL thread. */
    void onDestroy() {
        view.queueEvent(HubNative::nativeOnDestroy);
        view.stop();
    }

    /** One frame; false once the app has ended itself, as Activity.finish() follows. */
    boolean frame() {
        if (finished) return false;
        if (!view.renderFrame()) finished = true;
        return !finished;
    }

    boolean isFinished() {
        return finished;
    }

    // onTouchEvent, by MotionEvent action; positions in window pixels.

    void touchDown(int id, float x, float y) {
        view.queueEvent(() -> HubNative.nativeTouchesBegin(id, x, y));
    }

    void touchMove(int id, float x, float y) {
        int[] ids = {id};
        float[] xs = {x};
        float[] ys = {y};
        view.queueEvent(() -> HubNative.nativeTouchesMove(ids, xs, ys));
    }

    void touchUp(int id, float x, float y) {
        view.queueEvent(() -> HubNative.nativeTouchesEnd(id, x, y));
    }

    /** onKeyDown / onKeyUp with an Android key code. */
    void key(int keyCode, boolean down) {
        view.queueEvent(() -> HubNative.nativeKeyEvent(keyCode, down));
    }
}
