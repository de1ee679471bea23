#include "pack/CheckReport.h"

#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Platform/Utf8Text.h"
#include "engine/FileUtils.h"

namespace desktop {
namespace check {

namespace {

// Long descriptions and nested values would drown the line.
constexpr size_t kShownChars = 60;

std::string scalarText(const rapidjson::Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);  // a scalar: no recursion
    return std::string(buffer.GetString(), buffer.GetSize());
}

// s cut to at most n bytes, never inside a UTF-8 sequence.
std::string cutAtCharacter(const std::string& s, size_t n) {
    if (s.size() <= n) return s;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

}  // namespace

// The value as compact JSON, cut after kShownChars. Written with a stack of
// our own rather than by recursion, so a value nested thousands deep costs
// only its first characters.
std::string jsonText(const rapidjson::Value& v) {
    struct Frame {
        const rapidjson::Value* value;
        rapidjson::SizeType next;
    };
    std::vector<Frame> stack;
    std::string text;
    auto open = [&](const rapidjson::Value& x) {
        if (x.IsArray() || x.IsObject()) {
            text += x.IsArray() ? '[' : '{';
            stack.push_back({&x, 0});
        } else {
            text += scalarText(x);
        }
    };
    open(v);
    while (!stack.empty() && text.size() <= kShownChars) {
        const rapidjson::Value& c = *stack.back().value;
        const rapidjson::SizeType i = stack.back().next;
        if (i == (c.IsArray() ? c.Size() : c.MemberCount())) {
            text += c.IsArray() ? ']' : '}';
            stack.pop_back();
            continue;
        }
        ++stack.back().next;
        if (i) text += ',';
        if (c.IsArray()) {
            open(c[i]);
        } else {
            const auto member = c.MemberBegin() + i;
            text += scalarText(member->name) + ':';
            open(member->value);
        }
    }
    if (text.size() > kShownChars) text = cutAtCharacter(text, kShownChars - 3) + "...";
    return text;
}

std::string kindName(const rapidjson::Value& v) {
    if (v.IsNull()) return "null";
    if (v.IsBool()) return "a boolean";
    if (v.IsString()) return "a text";
    if (v.IsArray()) return "an array";
    if (v.IsObject()) return "an object";
    return v.IsInt64() || v.IsUint64() ? "a whole number" : "a number";
}

std::string inQuotes(const std::string& s) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const size_t length = Utf8Text::characterLength(s, i);
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (length == 0) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            out += '?';
        } else {
            out.append(s, i, length);
        }
        i += length ? length : 1;
    }
    return out + "\"";
}

// Where the first byte that is no UTF-8 character is, or npos.
size_t firstNonUtf8Byte(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t length = Utf8Text::characterLength(s, i);
        if (length == 0) return i;
        i += length;
    }
    return std::string::npos;
}

std::string text(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

// `hub check --assets pack/kiv`: the folder meant is the one that holds kiv/.
std::string packFolderHint() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string root = files->getAssetRoot();
    if (files->isDirectoryExist("kiv")) return "";
    const bool insideKiv = files->isFileExist("Source.json") || files->isFileExist("AppConfigs.plist") ||
                           files->isDirectoryExist("res");
    if (!insideKiv) return " (the asset folder is the one that holds kiv/ and fonts/)";
    if (!root.empty() && root.back() == '/') root.pop_back();
    const std::string parent = root.substr(0, root.find_last_of('/') + 1);
    return " (this looks like the pack's kiv/ folder: the asset folder is the one that holds it, " + parent +
           ")";
}

}  // namespace check
}  // namespace desktop
