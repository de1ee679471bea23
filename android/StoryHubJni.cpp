// The library's JNI entry points: the static native methods of the Java
// class com.morvel.storyhub.HubNative, which the activity, its GL surface
// view and its renderer call (java/host/com/morvel/storyhub/HubNative.java
// says who calls each, and when). Each one hands over to ActivityHost on the
// calling thread, the GL thread. No C++ exception crosses into the VM.
#include <jni.h>

#include <exception>
#include <string>
#include <vector>

#include "ActivityHost.h"
#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "scene/SceneQuery.h"

namespace {

using phone::ActivityHost;

// Callers run this inside a guarded body, so an exception thrown while the string is converted or
// allocated is caught there.
std::string text(JNIEnv* env, jstring s) { return engine::JniHelper::jstring2string(env, s); }

// The pointers of a move or cancel; empty (with one line) when the arrays disagree.
std::vector<ActivityHost::Pointer> pointers(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys) {
    std::vector<ActivityHost::Pointer> out;
    // A null array gives an empty list with no log line. The test has to come first because
    // GetArrayLength must not be given null.
    if (!ids || !xs || !ys) return out;
    const jsize n = env->GetArrayLength(ids);
    // One length n bounds all three copies below. With 2 ids and 1 x, copying 2 floats would run
    // past the Java array and leave an exception pending in the VM, so unequal lengths end here.
    if (env->GetArrayLength(xs) != n || env->GetArrayLength(ys) != n) {
        engine::log("JNI: touches with %d ids but %d and %d positions", int(n), int(env->GetArrayLength(xs)),
                    int(env->GetArrayLength(ys)));
        return out;
    }
    const size_t count = n > 0 ? size_t(n) : 0;
    std::vector<jint> id(count);
    std::vector<jfloat> x(count), y(count);
    // The region calls copy into native vectors, so there are no pinned array elements to release
    // on any path out. With n of 0 they copy nothing.
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    // Index i ties the three arrays together: ids {4, 7}, xs {10, 20}, ys {30, 40} become {4, 10,
    // 30} and {7, 20, 40}. The brace order must match the fields of Pointer.
    for (size_t i = 0; i < count; ++i) out.push_back({id[i], x[i], y[i]});
    return out;
}

// Returns {x, y} as a new two-element Java array. Null stands for not found, and p is then not
// read.
jfloatArray pointArray(JNIEnv* env, bool found, engine::Vec2 p) {
    if (!found) return nullptr;
    jfloatArray out = env->NewFloatArray(2);
    // A failed allocation leaves an OutOfMemoryError pending, and SetFloatArrayRegion may not be
    // called in that state or on a null array.
    if (!out) return nullptr;
    const jfloat xy[2] = {p.x, p.y};
    env->SetFloatArrayRegion(out, 0, 2, xy);
    return out;
}

// Turns the host's convention, where an empty string is success, into Java's null; a non-empty
// message becomes a Java string.
jstring errorOrNull(JNIEnv* env, const std::string& error) {
    return error.empty() ? nullptr : engine::JniHelper::newStringUTF8(env, error);
}

// Runs an entry point's body; an exception ends as one line, never in the VM.
template <class F>
auto guarded(const char* entry, F body, decltype(body()) fallback) -> decltype(body()) {
    // The fallback's type is taken from what body returns, so the body alone fixes the result
    // type: a bool body takes false, a std::string body needs a string. Java exceptions are not
    // C++ ones and are not caught here.
    try {
        return body();
    } catch (const std::exception& e) {
        engine::log("JNI: %s: %s", entry, e.what());
    } catch (...) {
        engine::log("JNI: %s: an unknown exception", entry);
    }
    // Reached after either handler has logged, so the caller gets a value it must be able to tell
    // from, or treat like, a real answer.
    return fallback;
}

// guarded needs a value to return, so the body is wrapped in one that yields true, and the result
// is dropped. Capturing by reference is sound because the body runs before this returns.
template <class F>
void guardedVoid(const char* entry, F body) {
    guarded(
        entry,
        [&] {
            body();
            return true;
        },
        false);
}

}  // namespace

extern "C" {

// The VM calls this while loading the library, before any native method below can run, so the
// helper has its VM by the time strings are converted.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // The app's Java calls go through the VM that loaded the library.
    engine::JniHelper::setJavaVM(vm);
    // The JNI version the library asks for; a VM that does not support it refuses to load the
    // library.
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeSetPaths(JNIEnv* env, jclass, jstring assets,
                                                                         jstring writable) {
    // Both strings are converted before setPaths is entered, so if either conversion throws, the
    // host keeps the paths it had.
    guardedVoid("nativeSetPaths",
                [&] { ActivityHost::instance().setPaths(text(env, assets), text(env, writable)); });
}

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeOnSurfaceCreated(JNIEnv*, jclass) {
    guardedVoid("nativeOnSurfaceCreated", [] { ActivityHost::instance().surfaceCreated(); });
}

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeOnSurfaceChanged(JNIEnv*, jclass, jint width,
                                                                                 jint height) {
    guardedVoid("nativeOnSurfaceChanged", [&] { ActivityHost::instance().surfaceChanged(width, height); });
}

JNIEXPORT jboolean JNICALL Java_com_morvel_storyhub_HubNative_nativeOnDrawFrame(JNIEnv*, jclass) {
    // The fallback equals the answer for an app that has ended: an exception in a frame therefore
    // makes the activity finish rather than go on drawing.
    return guarded(
               "nativeOnDrawFrame", [] { return ActivityHost::instance().drawFrame(); }, false)
               ? JNI_TRUE
               : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                             jfloat x, jfloat y) {
    guardedVoid("nativeTouchesBegin", [&] { ActivityHost::instance().touchesBegin(id, x, y); });
}

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeTouchesMove(JNIEnv* env, jclass,
                                                                            jintArray ids, jfloatArray xs,
                                                                            jfloatArray ys) {
    // Arrays that are null or disagree still reach the host, as a move with no pointers.
    guardedVoid("nativeTouchesMove",
                [&] { ActivityHost::instance().touchesMove(pointers(env, ids, xs, ys)); });
}

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x,
                                                                           jfloat y) {
    guardedVoid("nativeTouchesEnd", [&] { ActivityHost::instance().touchesEnd(id, x, y); });
}

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeTouchesCancel(JNIEnv* env, jclass,
                                                                              jintArray ids, jfloatArray xs,
                                                                              jfloatArray ys) {
    guardedVoid("nativeTouchesCancel",
                [&] { ActivityHost::instance().touchesCancel(pointers(env, ids, xs, ys)); });
}

JNIEXPORT jboolean JNICALL Java_com_morvel_storyhub_HubNative_nativeKeyEvent(JNIEnv*, jclass, jint keyCode,
                                                                             jboolean pressed) {
    // After an exception the key counts as not used, so the activity leaves it to the system.
    return guarded(
               "nativeKeyEvent",
               [&] { return ActivityHost::instance().keyEvent(keyCode, pressed == JNI_TRUE); }, false)
               ? JNI_TRUE
               : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeOnPause(JNIEnv*, jclass) {
    guardedVoid("nativeOnPause", [] { ActivityHost::instance().pause(); });
}

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeOnResume(JNIEnv*, jclass) {
    guardedVoid("nativeOnResume", [] { ActivityHost::instance().resume(); });
}

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeOnDestroy(JNIEnv*, jclass) {
    guardedVoid("nativeOnDestroy", [] { ActivityHost::instance().destroy(); });
}

// --- for tests on the desktop ---------------------------------------------

JNIEXPORT void JNICALL Java_com_morvel_storyhub_HubNative_nativeUseVirtualTime(JNIEnv*, jclass) {
    guardedVoid("nativeUseVirtualTime", [] { ActivityHost::instance().useVirtualTime(); });
}

JNIEXPORT jstring JNICALL Java_com_morvel_storyhub_HubNative_nativeScreenshot(JNIEnv* env, jclass,
                                                                              jstring path) {
    // The fallback must not be empty, or errorOrNull would report an exception as success. The
    // path is converted inside the guard too.
    const std::string error = guarded(
        "nativeScreenshot", [&] { return ActivityHost::instance().screenshot(text(env, path)); },
        std::string("screenshot failed"));
    return errorOrNull(env, error);
}

JNIEXPORT jstring JNICALL Java_com_morvel_storyhub_HubNative_nativeDumpScene(JNIEnv* env, jclass,
                                                                             jstring path) {
    const std::string error = guarded(
        "nativeDumpScene", [&] { return ActivityHost::instance().dumpScene(text(env, path)); },
        std::string("dump failed"));
    return errorOrNull(env, error);
}

JNIEXPORT jfloatArray JNICALL Java_com_morvel_storyhub_HubNative_nativePixelFor(JNIEnv* env, jclass, jfloat x,
                                                                                jfloat y) {
    // Declared outside the body, which fills it by reference, so that it outlives the guarded
    // call; it is used only when found is true.
    engine::Vec2 pixel;
    const bool found = guarded(
        "nativePixelFor", [&] { return ActivityHost::instance().pixelFor(engine::Vec2(x, y), pixel); },
        false);
    return pointArray(env, found, pixel);
}

JNIEXPORT jfloatArray JNICALL Java_com_morvel_storyhub_HubNative_nativeFindNode(JNIEnv* env, jclass,
                                                                                jstring name,
                                                                                jboolean byText) {
    engine::Vec2 centre;
    // The aim is built inside the guard because converting the name can throw; an exception then
    // looks the same to Java as a node that was not found.
    const bool found = guarded(
        "nativeFindNode",
        [&] {
            desktop::NodeAim aim;
            aim.byText = byText == JNI_TRUE;
            aim.name = text(env, name);
            return ActivityHost::instance().findNode(aim, centre);
        },
        false);
    // The centre is in design points, so a test passes it through nativePixelFor before using it
    // as a touch position.
    return pointArray(env, found, centre);
}

}  // extern "C"
