// Fuzzes `hub check` (desktop::runCatalogueCheck): the input is the content
// file of a pack that is otherwise the sample pack (its property list, its
// stories' pictures and fonts; its screen pictures reduced to 1 x 1). Every input gets a report that ends
// with its summary line and an exit status of 0 or 1.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "Config/PackDescription.h"
#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "engine/render/GLRenderer.h"
#include "pack/CatalogueCheck.h"

namespace {
std::string s_pack;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    s_pack = fuzz::scratchDir() + "pack";
    const std::string sample = fuzz::sampleAssets();
    std::error_code ec;
    std::filesystem::create_directories(s_pack + "/kiv", ec);
    std::filesystem::copy_file(sample + "kiv/AppConfigs.plist", s_pack + "/kiv/AppConfigs.plist", ec);
    // Copies: the app refuses links that lead out of its pack.
    const auto recursive = std::filesystem::copy_options::recursive;
    std::filesystem::copy(sample + "kiv/res", s_pack + "/kiv/res", recursive, ec);
    std::filesystem::copy(sample + "fonts", s_pack + "/fonts", recursive, ec);
    // The screens' own pictures, the same for every input, as 1 x 1 pictures:
    // decoding the full-size ones would take most of each run.
    for (const PackDescription::ScreenFile& f : PackDescription::screenFiles())
        if (f.kind == PackDescription::Kind::PICTURE)
            for (const PackDescription::Layout& layout : PackDescription::kLayouts)
                engine::writePng(s_pack + "/" + PackDescription::pathOf(f, layout), {255, 255, 255, 255}, 1,
                                 1);
    engine::FileUtils::getInstance()->setWritablePath(fuzz::scratchDir() + "writable/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::writeFile(s_pack + "/kiv/Source.json", data, size)) return 0;
    std::ostringstream report, usage;
    const int status = desktop::runCatalogueCheck({"--assets", s_pack}, report, usage);
    fuzz::quietLog();  // the checker gives the console back when it is done
    FUZZ_CHECK(status == 0 || status == 1);
    FUZZ_CHECK(usage.str().empty());
    const std::string text = report.str();
    FUZZ_CHECK(text.size() >= 2 && text.back() == '\n');
    const size_t last = text.rfind('\n', text.size() - 2);
    const std::string summary = text.substr(last == std::string::npos ? 0 : last + 1);
    FUZZ_CHECK(summary.find(" problem") != std::string::npos &&
               summary.find(" warning") != std::string::npos);
    FUZZ_CHECK((status == 0) == (summary.rfind("0 problems,", 0) == 0));
    return 0;
}
