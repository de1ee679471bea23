// Opens a store page through the Java side.
#pragma once

#include <string>

class InterfaceAndroidForRateUs {
public:
    static InterfaceAndroidForRateUs* GetInstance();

    // A story's Android bundle id opens its page; "" opens this app's own.
    void openRateURl(const std::string& bundleId);

private:
    InterfaceAndroidForRateUs() = default;
};
