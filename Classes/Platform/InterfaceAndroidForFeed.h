// The feedback mail: composed from the configuration and handed to Java.
#pragma once

#include <string>

class InterfaceAndroidForFeed {
public:
    static InterfaceAndroidForFeed* GetInstance();

    void sendEmail();

    // The mail body as sendEmail builds it (tests and the debug overlay).
    static std::string composeBody(const std::string& appName, const std::string& version,
                                   const std::string& deviceType, const std::string& osVersion);

private:
    InterfaceAndroidForFeed() = default;
};
