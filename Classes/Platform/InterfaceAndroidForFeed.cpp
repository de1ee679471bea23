/*
 * Builds a feedback mail and passes it to the Java activity. sendEmail reads the app and device
 * details from ManagementCenter, composeBody turns them into the text, and one static JNI call
 * carries subject, recipient and body across. Nothing is kept between calls, so a mail reflects
 * the configuration at that moment.
 */
#include "Platform/InterfaceAndroidForFeed.h"

#include <new>

#include "Config/ManagementCenter.h"
#include "Platform/JavaClasses.h"
#include "engine/JniHelper.h"
#include "engine/Log.h"

namespace {

std::string composeBody(const std::string& appName, const std::string& version, const std::string& deviceType,
                        const std::string& osVersion) {
    // The blank lines leave room above the details for the user's own text.
    std::string body(13, '\n');
    body += appName;
    body += "\n";
    body += "App Version:" + version;
    body += "\n";
    body += "Device:" + deviceType;
    body += "\n";
    body += "Android Version:" + osVersion;
    return body;
}

}  // namespace

InterfaceAndroidForFeed* InterfaceAndroidForFeed::GetInstance() {
    static InterfaceAndroidForFeed* instance = new (std::nothrow) InterfaceAndroidForFeed();
    return instance;
}

void InterfaceAndroidForFeed::sendEmail() {
    ManagementCenter* config = ManagementCenter::GetInstance();
    const std::string appName = config->getAppName();
    const std::string version = config->getVersion();
    const std::string deviceType = config->getDeviceType();
    const std::string osVersion = config->getOSVersion();
    const std::string recipient = config->getEmailAddress();
    const std::string subject = "Feedback";
    const std::string body = composeBody(appName, version, deviceType, osVersion);

    // All three arguments are Java strings, so the signature cannot catch a wrong order: subject
    // comes before recipient.
    engine::JniHelper::callStaticVoidMethod(JavaClasses::appActivity(), "sendEmail",
                                            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                                            subject, recipient, body);
    // Written once the JNI call returns; it does not show that a mail was sent.
    engine::log("sendEmail1");
}
