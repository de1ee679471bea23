/*
 * Passes a text, together with this app's bundle id read from ManagementCenter at each call, to
 * the static Java method mycopy; nothing is kept here and no result comes back.
 */
#include "Platform/CopyForAndroid.h"

#include <new>

#include "Config/ManagementCenter.h"
#include "Platform/JavaClasses.h"
#include "engine/JniHelper.h"

CopyForAndroid* CopyForAndroid::GetInstance() {
    static CopyForAndroid* instance = new (std::nothrow) CopyForAndroid();
    return instance;
}

void CopyForAndroid::copy(const std::string& text) {
    const std::string bundleId = ManagementCenter::GetInstance()->getBundleId();
    engine::JniHelper::callStaticVoidMethod(JavaClasses::appActivity(), "mycopy",
                                            "(Ljava/lang/String;Ljava/lang/String;)V", bundleId, text);
}
