// JvmHost: the desktop's Java VM, started inside this process through the
// JDK's invocation API and handed to engine::JniHelper, so the app's JNI
// calls reach the desktop Java side (java/) exactly as they would reach the
// app's own classes on a phone.
//
// Rules:
//  - A process can hold one JVM, ever (a JNI limitation): start() is
//    idempotent, and a JVM that ends is not started again. Tests call start()
//    in each fixture and change the Java side's answers between tests with
//    setSystemProperty() (the property names are listed in java/README.md).
//  - start() with another class path than the running JVM's fails with one
//    "JVM: " line; a program that needs the minimal Java side starts with it.
//  - Everything here runs on any thread; the thread is attached on demand.
//  - startInBackground() starts the JVM on a thread of its own. Until that
//    start ends, every Java call (here and through engine::JniHelper) waits
//    for it, so none comes before the properties are set.
#pragma once

#include <map>
#include <string>

namespace desktop {

class JvmHost {
public:
    // The desktop Java side's jar in hub's data folder (see InstallLayout.h);
    // "" when there is none.
    static std::string defaultClassPath();
    // The Java side whose AppActivity lacks the screen-metric methods (built
    // for the tests, not installed).
    static std::string minimalClassPath();

    // Starts the JVM with the class path (':'-separated) and then sets the
    // given system properties. Returns true when the JVM runs with that class
    // path (also when it already did); false, with one "JVM: " line, when it
    // cannot be started or runs with a different class path.
    static bool start(const std::string& classPath = defaultClassPath(),
                      const std::map<std::string, std::string>& properties = {});
    // start() on a thread of its own; returns at once. A JVM that already
    // runs, or a start that cannot have a thread, is start()ed here.
    static void startInBackground(const std::string& classPath,
                                  const std::map<std::string, std::string>& properties);
    // Waits for the last startInBackground() and returns start()'s result for
    // it, its "JVM: " lines logged here the first time; true when none was begun.
    static bool waitForStart();
    // These and the calls below wait for a start in the background first.
    static bool isStarted();
    // Class path of the running JVM ("" before start).
    static std::string classPath();

    // java.lang.System properties, as UTF-8. False (one "JVM: " line) when no
    // JVM runs or the call fails.
    static bool setSystemProperty(const std::string& name, const std::string& value);
    static bool clearSystemProperty(const std::string& name);
    // "" when unset; found tells unset from empty.
    static std::string getSystemProperty(const std::string& name, bool* found = nullptr);
};

}  // namespace desktop
