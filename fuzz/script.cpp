// Fuzzes the scenario script checker (desktop::ScriptRunner::loadText and
// checkRendering): the input is a script file's text. Nothing is played: a
// script may name files to write, and the checker is what reads the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "script/ScriptRunner.h"
#include "session/FrameDriver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    desktop::FrameDriver driver;
    desktop::ScriptRunner runner(driver);
    const bool loaded = runner.loadText(text, "fuzz.txt");
    // A refusal names the file and the line; an accepted script has no error.
    FUZZ_CHECK(loaded == runner.error().empty());
    FUZZ_CHECK(loaded || runner.error().rfind("fuzz.txt:", 0) == 0);
    if (!loaded) return 0;
    const bool playable = runner.checkRendering(false);
    FUZZ_CHECK(playable == runner.error().empty());
    FUZZ_CHECK(runner.checkRendering(true));
    return 0;
}
