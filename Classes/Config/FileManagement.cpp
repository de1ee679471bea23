#include "Config/FileManagement.h"

#include <rapidjson/document.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <unordered_map>

#include "Config/ResourcePath.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

FileManagement* s_instance = nullptr;

const char* const kContentFile = "kiv/Source.json";

// The iterative parser keeps its own stack on the heap: a file nested
// thousands deep cannot overflow the thread's stack. (The document's values
// live in a memory pool and are freed without walking them.)
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

// Field name in the record, member name in the file, in the order records are filled.
struct Field {
    const char* field;
    const char* member;
};
const Field kFields[] = {
    {"appid", "appid"},
    {"bundleid_android", "bundleid_android"},
    {"bundleid_ios", "bundleid_ios"},
    {"description", "description"},
    {"feature_pic", "feature_pic"},
    {"cover_pic", "cover_pic"},
    {"intro_pic", "intro_pic"},
    {"icon", "icon"},
    {"content_type", "Content Typle"},
    {"order_normal", "order_normal"},
    {"order_feature", "order_feature"},
    {"type", "type"},
    {"name", "name"},
    {"ratings_ios", "ratings_ios"},
    {"ratings_android", "ratings_android"},
    {"share", "share"},
};

// A number the catalogue keeps as an unsigned 32-bit value: any integer from
// INT32_MIN to UINT32_MAX (negatives wrap, as the stored texts always have).
bool isThirtyTwoBit(const rapidjson::Value& v) { return v.IsInt() || v.IsUint(); }

rapidjson::Value::ConstMemberIterator findMember(const rapidjson::Value& object, const char* name) {
    return object.FindMember(rapidjson::StringRef(name));
}

}  // namespace

FileManagement* FileManagement::GetInstance() {
    if (!s_instance) s_instance = new (std::nothrow) FileManagement();
    return s_instance;
}

void FileManagement::resetForTests() {
    delete s_instance;
    s_instance = nullptr;
}

FileManagement::FileManagement() {
    loadAppSource();
    displayAreaSource = orderBy("order_normal");
    featuredSource = orderBy("order_feature");
    appidSource.reserve(appSource.size());
    for (const AppRecord& r : appSource) appidSource.push_back(r.at("appid"));
    displayAreaPicSource.reserve(displayAreaSource.size());
    for (size_t i : displayAreaSource) displayAreaPicSource.push_back(appSource[i].at("cover_pic"));
    buildFeaturedPicSource();
}

void FileManagement::loadAppSource() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(kContentFile);
    if (!files->isFileExist(path)) {
        engine::log("CATALOGUE: content file %s is missing; the catalogue is empty", path.c_str());
        return;
    }
    const std::string text = files->getStringFromFile(path);

    rapidjson::Document document;
    parseContentText(text, document);
    if (document.HasParseError()) {
        engine::log("error");
        return;
    }
    if (!document.IsArray()) {
        engine::log("CATALOGUE: the root of %s is not an array; the catalogue is empty", kContentFile);
        return;
    }

    // Numbers that do not fit 32 bits are kept as written; only a second
    // parse keeping numbers as text knows how they were written.
    rapidjson::Document rawNumbers;
    bool rawParsed = false;

    // One element's record and, in order, the lines its reading logs. An
    // element with a number beyond 32 bits is left for the second parse.
    struct Read {
        AppRecord record;
        std::vector<std::string> lines;
        bool object = false;
        bool needsRaw = false;
    };
    const rapidjson::SizeType count = document.Size();
    std::vector<Read> reads(count);
    auto readRange = [&](rapidjson::SizeType begin, rapidjson::SizeType end) {
        char line[256];
        for (rapidjson::SizeType i = begin; i < end; ++i) {
            const rapidjson::Value& element = document[i];
            Read& r = reads[i];
            r.object = element.IsObject();
            if (!r.object) continue;
            for (const Field& f : kFields) {
                auto it = findMember(element, f.member);
                if (it == element.MemberEnd()) {
                    std::snprintf(line, sizeof line,
                                  "CATALOGUE: element %u has no member \"%s\"; read as null", i, f.member);
                    r.lines.emplace_back(line);
                    r.record.emplace(f.field, "null");
                    continue;
                }
                if (it->value.IsNumber() && !isThirtyTwoBit(it->value)) {
                    r.needsRaw = true;
                    break;
                }
                r.record.emplace(f.field, deCodeJsonValueToString(it->value));
            }
        }
    };
    // A long catalogue is read on a few threads at once (the document is
    // only read); the lines are logged and the records kept in file order.
    constexpr rapidjson::SizeType kPerThread = 2000;
    const unsigned threads = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()),
                                                std::min(4u, count / kPerThread + 1));
    std::vector<std::thread> helpers;
    const rapidjson::SizeType share = count / threads + 1;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(readRange, std::min(count, t * share), std::min(count, (t + 1) * share));
        } catch (const std::exception&) {
            // Fewer helpers: this thread reads their share too.
            readRange(std::min(count, t * share), std::min(count, (t + 1) * share));
        }
    }
    readRange(0, std::min(count, share));
    for (std::thread& h : helpers) h.join();

    appSource.reserve(count);
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        Read& r = reads[i];
        if (!r.object) {
            engine::log("CATALOGUE: element %u of %s is not an object; skipped", i, kContentFile);
            continue;
        }
        if (!r.needsRaw) {
            for (const std::string& l : r.lines) engine::log("%s", l.c_str());
            appSource.push_back(std::move(r.record));
            continue;
        }
        const rapidjson::Value& element = document[i];
        AppRecord record;
        for (const Field& f : kFields) {
            auto it = findMember(element, f.member);
            if (it == element.MemberEnd()) {
                engine::log("CATALOGUE: element %u has no member \"%s\"; read as null", i, f.member);
                record.emplace(f.field, "null");
                continue;
            }
            const rapidjson::Value& value = it->value;
            if (value.IsNumber() && !isThirtyTwoBit(value)) {
                if (!rawParsed) {
                    rawNumbers.Parse<kParseFlags | rapidjson::kParseNumbersAsStringsFlag>(text.c_str(),
                                                                                          text.size());
                    rawParsed = true;
                }
                std::string written;
                if (!rawNumbers.HasParseError() && rawNumbers.IsArray() && i < rawNumbers.Size()) {
                    const rapidjson::Value& rawElement = rawNumbers[i];
                    if (rawElement.IsObject()) {
                        auto raw = findMember(rawElement, f.member);
                        if (raw != rawElement.MemberEnd() && raw->value.IsString())
                            written.assign(raw->value.GetString(), raw->value.GetStringLength());
                    }
                }
                if (written.empty()) written = deCodeJsonValueToString(value);
                engine::log(
                    "CATALOGUE: element %u member \"%s\" is not a 32-bit integer (%s); kept as written", i,
                    f.member, written.c_str());
                record.emplace(f.field, written);
                continue;
            }
            record.emplace(f.field, deCodeJsonValueToString(value));
        }
        appSource.push_back(std::move(record));
    }
}

void FileManagement::parseContentText(const std::string& text, rapidjson::Document& document) {
    document.Parse<kParseFlags>(text.c_str(), text.size());
}

// Position j (1..m) takes the first record, in file order, whose value is
// exactly the decimal text of j; m counts the records whose value is not "null".
// One pass indexes the first record per value, one pass walks the positions.
std::vector<size_t> FileManagement::orderBy(const std::string& key) const {
    std::unordered_map<std::string, size_t> firstWithValue;
    firstWithValue.reserve(appSource.size());
    size_t m = 0;
    for (size_t i = 0; i < appSource.size(); ++i) {
        const std::string& value = appSource[i].at(key);
        if (value == "null") continue;
        ++m;
        firstWithValue.emplace(value, i);
    }
    std::vector<size_t> result;
    for (size_t j = 1; j <= m; ++j) {
        auto it = firstWithValue.find(std::to_string(j));
        if (it != firstWithValue.end()) result.push_back(it->second);
    }
    return result;
}

// F(n-2), F(n-1), F(0) ... F(n-1), F(0), F(1): the carousel's wrap-around
// pages. Indices wrap modulo n, so a single story fills all five entries.
void FileManagement::buildFeaturedPicSource() {
    const long n = static_cast<long>(featuredSource.size());
    if (n == 0) return;
    featuredPicSource.reserve(n + 4);
    for (long k = -2; k < n + 2; ++k)
        featuredPicSource.push_back(appSource[featuredSource[((k % n) + n) % n]].at("feature_pic"));
}

AppList FileManagement::getAppSource() { return appSource; }
AppList FileManagement::getDisplayAreaSource() { return recordsAt(displayAreaSource); }
AppList FileManagement::getFeaturedSource() { return recordsAt(featuredSource); }

AppList FileManagement::recordsAt(const std::vector<size_t>& positions) const {
    AppList list;
    list.reserve(positions.size());
    for (size_t i : positions) list.push_back(appSource[i]);
    return list;
}
std::vector<std::string> FileManagement::getappidSource() { return appidSource; }
std::vector<std::string> FileManagement::getDisplayAreaPicSource() { return displayAreaPicSource; }
std::vector<std::string> FileManagement::getFeaturedPicSource() { return featuredPicSource; }

AppRecord FileManagement::getCurrentAppDataByFileManagement(int code) {
    const std::vector<size_t>& list = code > 199 ? displayAreaSource : featuredSource;
    const long index = static_cast<long>(code) - (code > 199 ? 201 : 101);
    if (index < 0 || index >= static_cast<long>(list.size())) return AppRecord();
    return appSource[list[index]];
}

std::string FileManagement::deCodeJsonValueToString(const rapidjson::Value& value) {
    switch (value.GetType()) {
        case rapidjson::kNullType:
            return "null";
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            return "";
        case rapidjson::kObjectType:
            return "kObjectType Error!";
        case rapidjson::kArrayType:
            return "kArrayType Error!";
        case rapidjson::kStringType:
            return std::string(value.GetString(), value.GetStringLength());
        case rapidjson::kNumberType:
            if (value.IsInt()) return intToString(static_cast<uint32_t>(value.GetInt()));
            if (value.IsUint()) return intToString(value.GetUint());
            // Wider than 32 bits: the full value rather than a truncated one.
            if (value.IsInt64()) return std::to_string(value.GetInt64());
            if (value.IsUint64()) return std::to_string(value.GetUint64());
            {
                char buf[40];
                snprintf(buf, sizeof buf, "%.17g", value.GetDouble());
                return buf;
            }
    }
    return "";
}

std::string FileManagement::intToString(unsigned long value) { return std::to_string(value); }

std::string FileManagement::isUserDocumentsRes(const std::string& path) {
    return ResourcePath::writableOverride(path);
}
