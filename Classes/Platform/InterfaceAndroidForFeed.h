// The feedback mail: composed from the configuration and handed to Java.
#pragma once

#include <string>

class InterfaceAndroidForFeed {
public:
    static InterfaceAndroidForFeed* GetInstance();

    void sendEmail();

private:
    InterfaceAndroidForFeed() = default;
};
