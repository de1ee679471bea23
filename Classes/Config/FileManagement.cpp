#include "Config/FileManagement.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <unordered_map>

#include "Config/PackDescription.h"
#include "Config/ResourcePath.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

FileManagement* s_instance = nullptr;

const char* const kContentFile = PackDescription::kContentFile;

// The iterative parser keeps its own stack on the heap: a file nested
// thousands deep cannot overflow the thread's stack. In place: the strings
// are decoded where they lie in the text, which the catalogue keeps.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag;

constexpr uint32_t kInExtra = 0x80000000u;

// Where `field` is among the members, in the records' fill order.
size_t fieldIndex(const char* field) {
    const auto& members = PackDescription::members();
    for (size_t i = 0; i < members.size(); ++i)
        if (std::string(members[i].field) == field) return i;
    return 0;
}

// How rapidjson reads a number's text: what deCodeJsonValueToString would
// get for it in a document.
struct NumberKind : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberKind> {
    enum { NONE, INT, UINT, WIDER } kind = NONE;
    int64_t value = 0;
    bool Int(int v) { return set(INT, v); }
    bool Uint(unsigned v) { return set(UINT, v); }
    bool Int64(int64_t) { return set(WIDER, 0); }
    bool Uint64(uint64_t) { return set(WIDER, 0); }
    bool Double(double) { return set(WIDER, 0); }
    bool Default() { return false; }
    bool set(decltype(kind) k, int64_t v) {
        kind = k;
        value = v;
        return true;
    }
};

// The UTF-8 byte-order mark (or what is left of one) the parser skips at the
// start of a text read whole: EF, BB and BF, each where it comes.
size_t markLength(const std::string& text) {
    size_t n = 0;
    for (unsigned byte : {0xEFu, 0xBBu, 0xBFu})
        if (n < text.size() && static_cast<unsigned char>(text[n]) == byte) ++n;
    return n;
}

}  // namespace

// Builds the catalogue from the parser's events in one pass over the text,
// without a document: one Story of spans per object of the root array.
// Lines about the file are held until the whole text has parsed, since a
// file that does not parse is reported by "error" alone.
class FileManagement::Reader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Reader> {
public:
    explicit Reader(FileManagement& catalogue) : fm_(catalogue) {
        // Values every file shares, spelt once.
        nullSpan_ = addExtra("null");
        arraySpan_ = addExtra("kArrayType Error!");
        objectSpan_ = addExtra("kObjectType Error!");
        emptySpan_ = Span{kInExtra, 0};
    }

    bool Null() { return scalar(nullSpan_); }
    bool Bool(bool) { return scalar(emptySpan_); }
    bool String(const char* str, rapidjson::SizeType length, bool) {
        return scalar(Span{uint32_t(str - fm_.text.data()), length});
    }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
        if (depth_ != 2 || field_ < 0) return scalar(emptySpan_);
        const std::string written(str, length);
        NumberKind kind;
        rapidjson::Reader reader;
        rapidjson::StringStream in(written.c_str());
        reader.Parse(in, kind);
        switch (kind.kind) {
            case NumberKind::INT:
                return scalar(addExtra(std::to_string(static_cast<uint32_t>(kind.value))));
            case NumberKind::UINT:
                return scalar(addExtra(std::to_string(kind.value)));
            default:
                // Wider than 32 bits: kept as written rather than truncated.
                notes_.push_back(Note{element_, int8_t(field_), true, written});
                return scalar(Span{uint32_t(str - fm_.text.data()), length});
        }
    }
    bool StartObject() { return open(true); }
    bool StartArray() {
        if (depth_ == 0) rootIsArray_ = true;
        return open(false);
    }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        if (depth_ != 2 || !inStory_) return true;
        field_ = -1;
        const auto& members = PackDescription::members();
        for (size_t i = 0; i < members.size(); ++i) {
            const char* name = members[i].member;
            if (std::char_traits<char>::length(name) == length && std::equal(str, str + length, name)) {
                // The first of repeated members is the one read.
                if (!(seen_ & (1u << i))) field_ = int(i);
                break;
            }
        }
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    bool rootIsArray() const { return rootIsArray_; }

    // The held lines, in file order and, within a story, in member order.
    void report() const {
        const auto& members = PackDescription::members();
        for (const Note& n : notes_) {
            if (n.field < 0)
                engine::log("CATALOGUE: element %u of %s is not an object; skipped", n.element, kContentFile);
            else if (n.wide)
                engine::log(
                    "CATALOGUE: element %u member \"%s\" is not a 32-bit integer (%s); kept as written",
                    n.element, members[size_t(n.field)].member, n.written.c_str());
            else
                engine::log("CATALOGUE: element %u has no member \"%s\"; read as null", n.element,
                            members[size_t(n.field)].member);
        }
    }

private:
    struct Note {
        uint32_t element;
        int8_t field;  // -1: the element is no object
        bool wide;     // a number kept as written; else a missing member
        std::string written;
    };

    Span addExtra(const std::string& s) {
        const Span span{uint32_t(fm_.extra.size()) | kInExtra, uint32_t(s.size())};
        fm_.extra += s;
        return span;
    }

    // A value at the current depth.
    bool scalar(const Span& span) {
        if (depth_ == 1) {
            notes_.push_back(Note{element_++, -1, false, std::string()});
        } else if (depth_ == 2 && inStory_ && field_ >= 0) {
            story_[size_t(field_)] = span;
            seen_ |= 1u << field_;
            field_ = -1;
        }
        return true;
    }

    bool open(bool object) {
        if (depth_ == 1 && object) {
            inStory_ = true;
            seen_ = 0;
            field_ = -1;
            storyNotes_ = notes_.size();
        } else if (depth_ == 1) {
            notes_.push_back(Note{element_++, -1, false, std::string()});
        } else if (depth_ == 2) {
            scalar(object ? objectSpan_ : arraySpan_);  // a nested value stands for its type
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        if (depth_ != 1 || !inStory_) return true;
        inStory_ = false;
        const auto& members = PackDescription::members();
        for (size_t i = 0; i < members.size(); ++i) {
            if (seen_ & (1u << i)) continue;
            story_[i] = nullSpan_;
            notes_.push_back(Note{element_, int8_t(i), false, std::string()});
        }
        std::stable_sort(notes_.begin() + long(storyNotes_), notes_.end(),
                         [](const Note& a, const Note& b) { return a.field < b.field; });
        fm_.stories.push_back(story_);
        ++element_;
        return true;
    }

    FileManagement& fm_;
    Span nullSpan_, arraySpan_, objectSpan_, emptySpan_;
    int depth_ = 0;
    bool rootIsArray_ = false;
    uint32_t element_ = 0;
    bool inStory_ = false;
    uint32_t seen_ = 0;
    int field_ = -1;
    Story story_{};
    size_t storyNotes_ = 0;
    std::vector<Note> notes_;
};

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
    displayAreaSource = orderBy(fieldIndex("order_normal"));
    featuredSource = orderBy(fieldIndex("order_feature"));
}

bool FileManagement::readContentFile(std::string& text, std::string& why) {
    why.clear();
    text.clear();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(kContentFile);
    if (files->access(path, &why) != engine::FileUtils::Access::READABLE) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) > PackDescription::kMaxContentBytes) {
        why = std::to_string(st.st_size) + " bytes, more than the " +
              std::to_string(PackDescription::kMaxContentBytes >> 20) + " MiB the app reads";
        return false;
    }
    text = files->getStringFromFile(path, PackDescription::kMaxContentBytes);
    return true;
}

void FileManagement::loadAppSource() {
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(kContentFile);
    std::string why;
    if (!readContentFile(text, why)) {
        if (why.empty())
            engine::log("CATALOGUE: content file %s is missing; the catalogue is empty", path.c_str());
        else
            engine::log("CATALOGUE: content file %s is not read (%s); the catalogue is empty", path.c_str(),
                        why.c_str());
        text.clear();
        return;
    }

    Reader reader(*this);
    rapidjson::Reader parser;
    rapidjson::InsituStringStream in(&text[0] + markLength(text));
    const rapidjson::ParseResult result =
        parser.Parse<kParseFlags | rapidjson::kParseNumbersAsStringsFlag>(in, reader);
    if (result.IsError()) {
        engine::log("error");
        stories.clear();
        text.clear();
        extra.clear();
        return;
    }
    if (!reader.rootIsArray()) {
        engine::log("CATALOGUE: the root of %s is not an array; the catalogue is empty", kContentFile);
        stories.clear();
        return;
    }
    reader.report();
    stories.shrink_to_fit();
}

void FileManagement::parseContentText(std::string& text, rapidjson::Document& document) {
    document.ParseInsitu<kParseFlags>(&text[0] + markLength(text));
}

std::string FileManagement::value(size_t story, size_t field) const {
    const Span& s = stories[story][field];
    if (s.offset & kInExtra) return extra.substr(s.offset & ~kInExtra, s.length);
    return text.substr(s.offset, s.length);
}

AppRecord FileManagement::storyAt(size_t index) const {
    AppRecord record;
    if (index >= stories.size()) return record;
    const auto& members = PackDescription::members();
    for (size_t f = 0; f < kFields; ++f) record.emplace(members[f].field, value(index, f));
    return record;
}

std::string FileManagement::storyField(size_t index, const std::string& field) const {
    const auto& members = PackDescription::members();
    for (size_t f = 0; f < kFields && index < stories.size(); ++f)
        if (field == members[f].field) return value(index, f);
    return std::string();
}

// Position j (1..m) takes the first record, in file order, whose value is
// exactly the decimal text of j; m counts the records whose value is not "null".
// One pass indexes the first record per value, one pass walks the positions.
std::vector<uint32_t> FileManagement::orderBy(size_t field) const {
    std::unordered_map<std::string, uint32_t> firstWithValue;
    firstWithValue.reserve(stories.size());
    size_t m = 0;
    for (size_t i = 0; i < stories.size(); ++i) {
        std::string v = value(i, field);
        if (v == "null") continue;
        ++m;
        firstWithValue.emplace(std::move(v), uint32_t(i));
    }
    std::vector<uint32_t> result;
    for (size_t j = 1; j <= m; ++j) {
        auto it = firstWithValue.find(std::to_string(j));
        if (it != firstWithValue.end()) result.push_back(it->second);
    }
    return result;
}

AppList FileManagement::getAppSource() {
    AppList list;
    list.reserve(stories.size());
    for (size_t i = 0; i < stories.size(); ++i) list.push_back(storyAt(i));
    return list;
}
AppList FileManagement::getDisplayAreaSource() { return recordsAt(displayAreaSource); }
AppList FileManagement::getFeaturedSource() { return recordsAt(featuredSource); }

AppList FileManagement::recordsAt(const std::vector<uint32_t>& places) const {
    AppList list;
    list.reserve(places.size());
    for (uint32_t i : places) list.push_back(storyAt(i));
    return list;
}

std::vector<std::string> FileManagement::getappidSource() {
    static const size_t appid = fieldIndex("appid");
    std::vector<std::string> ids;
    ids.reserve(stories.size());
    for (size_t i = 0; i < stories.size(); ++i) ids.push_back(value(i, appid));
    return ids;
}

std::vector<std::string> FileManagement::getDisplayAreaPicSource() {
    static const size_t cover = fieldIndex("cover_pic");
    std::vector<std::string> pictures;
    pictures.reserve(displayAreaSource.size());
    for (uint32_t i : displayAreaSource) pictures.push_back(value(i, cover));
    return pictures;
}

// F(n-2), F(n-1), F(0) ... F(n-1), F(0), F(1): the carousel's wrap-around
// pages. Indices wrap modulo n, so a single story fills all five entries.
std::vector<std::string> FileManagement::getFeaturedPicSource() {
    static const size_t feature = fieldIndex("feature_pic");
    std::vector<std::string> pictures;
    const long n = static_cast<long>(featuredSource.size());
    if (n == 0) return pictures;
    pictures.reserve(size_t(n) + 4);
    for (long k = -2; k < n + 2; ++k)
        pictures.push_back(value(featuredSource[size_t(((k % n) + n) % n)], feature));
    return pictures;
}

AppRecord FileManagement::getCurrentAppDataByFileManagement(int code) {
    const std::vector<uint32_t>& list = code > 199 ? displayAreaSource : featuredSource;
    const long index = static_cast<long>(code) - (code > 199 ? 201 : 101);
    if (index < 0 || index >= static_cast<long>(list.size())) return AppRecord();
    return storyAt(list[size_t(index)]);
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
