/*
 * Forwards a bundle id to the static Java method openRateURl through JNI; the singleton holds no
 * state, so calls are independent of one another and report nothing back to the caller.
 */
#include "Platform/InterfaceAndroidForRateUs.h"

#include <new>

#include "Platform/JavaClasses.h"
#include "engine/JniHelper.h"

InterfaceAndroidForRateUs* InterfaceAndroidForRateUs::GetInstance() {
    static InterfaceAndroidForRateUs* instance = new (std::nothrow) InterfaceAndroidForRateUs();
    return instance;
}

void InterfaceAndroidForRateUs::openRateURl(const std::string& bundleId) {
    // Passed on unchanged, "" included: the Java side decides which page opens.
    engine::JniHelper::callStaticVoidMethod(JavaClasses::appActivity(), "openRateURl",
                                            "(Ljava/lang/String;)V", bundleId);
}
