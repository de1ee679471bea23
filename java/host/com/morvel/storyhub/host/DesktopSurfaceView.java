package com.morvel.storyhub.host;

import java.util.concurrent.BlockingQueue;
import java.util.concurrent.Callable;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.LinkedBlockingQueue;

/**
 * The desktop's stand-in for Android's GLSurfaceView: a GL thread of its own
 * that calls its renderer and runs the events queued onto it, in order.
 *
 * <p>As on a phone: the renderer hears of a surface (onSurfaceCreated, then
 * onSurfaceChanged with its size) when the view is shown, and again at every
 * onResume, before any frame; no frame is drawn while paused;
 * queued events run on the GL thread, paused or not. Frames are drawn when
 * asked for ({@link #renderFrame}, as with RENDERMODE_WHEN_DIRTY), which a
 * frame loop or a script does. There is no EGL here: the library makes its
 * own context on this thread when it finds none current.
 */
final class DesktopSurfaceView {
    /** GLSurfaceView.Renderer, without the GL10 arguments nobody uses. */
    interface Renderer {
        void onSurfaceCreated();

        void onSurfaceChanged(int width, int height);

        /** False once the app has ended. */
        boolean onDrawFrame();
    }

    private final Renderer renderer;
    private final int width;
    private final int height;
    private final BlockingQueue<Runnable> tasks = new LinkedBlockingQueue<>();
    private final Thread glThread;
    // GL thread only.
    private boolean paused;
    private boolean needSurface = true;
    private boolean stopped;

    DesktopSurfaceView(Renderer renderer, int width, int height) {
        this.renderer = renderer;
        this.width = width;
        this.height = height;
        glThread = new Thread(this::loop, "GLThread");
        glThread.start();
    }

    private void loop() {
        while (!stopped) {
            try {
                tasks.take().run();
            } catch (InterruptedException e) {
                return;
            }
        }
    }

    /** Runs r on the GL thread after everything queued before it. */
    void queueEvent(Runnable r) {
        tasks.add(r);
    }

    /** Runs call on the GL thread and waits for its result. */
    <T> T callOnGlThread(Callable<T> call) {
        CompletableFuture<T> done = new CompletableFuture<>();
        tasks.add(() -> {
            try {
                done.complete(call.call());
            } catch (Exception | Error e) {
                done.completeExceptionally(e);
            }
        });
        try {
            return done.get();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException("interrupted while waiting for the GL thread", e);
        } catch (ExecutionException e) {
            throw new IllegalStateException("the GL thread failed: " + e.getCause(), e.getCause());
        }
    }

    /** One frame (none while paused), after the queued events; false once the app has ended. */
    boolean renderFrame() {
        return callOnGlThread(() -> {
            if (paused) return true;
            makeSurface();
            return renderer.onDrawFrame();
        });
    }

    // The surface is there as soon as the view is shown, before any frame.
    private void makeSurface() {
        if (!needSurface) return;
        needSurface = false;
        renderer.onSurfaceCreated();
        renderer.onSurfaceChanged(width, height);
    }

    /** GLSurfaceView.onPause: no frames until onResume, which comes with a new surface. */
    void onPause() {
        queueEvent(() -> paused = true);
    }

    void onResume() {
        queueEvent(() -> {
            paused = false;
            needSurface = true;
            makeSurface();
        });
    }

    /** Ends the GL thread once everything queued has run. */
    void stop() {
        queueEvent(() -> stopped = true);
        try {
            glThread.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
