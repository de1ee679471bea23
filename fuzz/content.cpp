// Fuzzes the content file: the input is "kiv/Source.json" of an otherwise
// empty asset folder, read by the catalogue (FileManagement) exactly as at
// launch, then every list is asked for the way the screens ask. The records
// must be those a plain document reading of the same text gives: the
// catalogue reads in one pass, in place, without a document.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>

#include "Config/FileManagement.h"
#include "Config/PackDescription.h"
#include "FuzzSupport.h"
#include "engine/FileUtils.h"

namespace {
std::string s_contentFile;

// The records of the text as a document gives them: every object of the
// root array, each member decoded as the catalogue decodes one value, a
// number wider than 32 bits as written, a missing member as "null".
bool referenceRecords(const std::string& text, AppList& out) {
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag;
    rapidjson::Document doc, raw;
    doc.Parse<kFlags>(text.c_str(), text.size());
    if (doc.HasParseError()) return false;
    raw.Parse<kFlags | rapidjson::kParseNumbersAsStringsFlag>(text.c_str(), text.size());
    if (!doc.IsArray()) return true;
    FileManagement* fm = FileManagement::GetInstance();
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        if (!doc[i].IsObject()) continue;
        AppRecord record;
        for (const PackDescription::Member& m : PackDescription::members()) {
            auto it = doc[i].FindMember(m.member);
            if (it == doc[i].MemberEnd()) {
                record[m.field] = "null";
            } else if (it->value.IsNumber() && !it->value.IsInt() && !it->value.IsUint()) {
                const rapidjson::Value& w = raw[i].FindMember(m.member)->value;
                record[m.field] = std::string(w.GetString(), w.GetStringLength());
            } else {
                record[m.field] = fm->deCodeJsonValueToString(it->value);
            }
        }
        out.push_back(record);
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    const std::string root = fuzz::scratchDir() + "assets/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->createDirectory(root + "kiv");
    files->setAssetRoot(root);
    files->setWritablePath(fuzz::scratchDir() + "writable/");
    s_contentFile = root + "kiv/Source.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::writeFile(s_contentFile, data, size)) return 0;
    FileManagement::resetForTests();
    FileManagement* catalogue = FileManagement::GetInstance();
    FUZZ_CHECK(catalogue != nullptr);

    const AppList all = catalogue->getAppSource();
    AppList expected;
    const bool parses = referenceRecords(std::string(reinterpret_cast<const char*>(data), size), expected);
    FUZZ_CHECK(parses ? all == expected : all.empty());
    const AppList grid = catalogue->getDisplayAreaSource();
    const AppList featured = catalogue->getFeaturedSource();
    FUZZ_CHECK(catalogue->getappidSource().size() == all.size());
    FUZZ_CHECK(grid.size() <= all.size() && featured.size() <= all.size());
    FUZZ_CHECK(catalogue->getDisplayAreaPicSource().size() == grid.size());
    const size_t pictures = catalogue->getFeaturedPicSource().size();
    FUZZ_CHECK(featured.empty() ? pictures == 0 : pictures == featured.size() + 4);
    for (const AppRecord& record : all) FUZZ_CHECK(record.size() == 16);

    // Every code a screen can pass, and a few it never does.
    for (int code : {-1, 0, 100, 101, 102, 103, 150, 199, 200, 201, 202, 250, 1 << 30}) {
        const AppRecord record = catalogue->getCurrentAppDataByFileManagement(code);
        FUZZ_CHECK(record.empty() || record.size() == 16);
    }
    return 0;
}
