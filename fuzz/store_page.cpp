// Fuzzes the store page extraction (NetworkTool::extractRating): the input
// is the body of the rating page. What it cuts out has the lengths the
// rating cache and the story page expect.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Platform/NetworkTool.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    std::string value = "unset";
    std::string count = "unset";
    if (!NetworkTool::extractRating(page, value, count)) {
        // Nothing is filed from a page it refuses.
        FUZZ_CHECK(value == "unset" && count == "unset");
        return 0;
    }
    FUZZ_CHECK(value.size() == 4);
    FUZZ_CHECK(count.empty() || count.size() == 4);
    FUZZ_CHECK(page.find(value) != std::string::npos);
    return 0;
}
