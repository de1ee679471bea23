// The catalogue checker. Which stories the grid and the carousel hold comes
// from the app's own FileManagement, so the report always matches what the
// app shows; a parse of our own supplies what the catalogue does not keep
// (member types, missing members, the values as written) and the reasons.
#include "CatalogueCheck.h"

#include "GlyphCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Config/CatalogueRules.h"
#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "Options.h"
#include "Platform/Utf8Text.h"
#include "TestReset.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Value.h"

namespace desktop {

namespace {

const char* const kContentFile = "kiv/Source.json";
const char* const kConfigFile = "kiv/AppConfigs.plist";

class Report {
public:
    explicit Report(std::ostream& out) : out_(out) {}
    void problem(const std::string& line) {
        out_ << line << '\n';
        ++problems_;
    }
    void warning(const std::string& line) {
        out_ << "WARNING: " << line << '\n';
        ++warnings_;
    }
    int problems() const { return problems_; }
    void summary() {
        out_ << problems_ << (problems_ == 1 ? " problem, " : " problems, ") << warnings_
             << (warnings_ == 1 ? " warning" : " warnings") << '\n';
    }

private:
    std::ostream& out_;
    int problems_ = 0;
    int warnings_ = 0;
};

// What a member must hold. Order members are judged by the ordering alone:
// any value other than a plain position leaves the story out, and that line
// says why.
enum class Kind { TEXT, BADGE, ID, ORDER };

struct Member {
    const char* member;  // as written in the file
    const char* field;   // as kept in the app's record
    Kind kind;
};
const Member kMembers[] = {
    {"appid", "appid", Kind::ID},
    {"bundleid_android", "bundleid_android", Kind::TEXT},
    {"bundleid_ios", "bundleid_ios", Kind::TEXT},
    {"description", "description", Kind::TEXT},
    {"feature_pic", "feature_pic", Kind::TEXT},
    {"cover_pic", "cover_pic", Kind::TEXT},
    {"intro_pic", "intro_pic", Kind::TEXT},
    {"icon", "icon", Kind::TEXT},
    {"Content Typle", "content_type", Kind::TEXT},
    {"order_normal", "order_normal", Kind::ORDER},
    {"order_feature", "order_feature", Kind::ORDER},
    {"type", "type", Kind::BADGE},
    {"name", "name", Kind::TEXT},
    {"ratings_ios", "ratings_ios", Kind::TEXT},
    {"ratings_android", "ratings_android", Kind::TEXT},
    {"share", "share", Kind::TEXT},
};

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

// A text from the pack in quotes; control characters escaped so that every
// fault stays on one line.
// A text from the pack in quotes; control characters escaped so that every
// fault stays on one line, and bytes that are no UTF-8 character written as
// \xNN so that the report itself is valid text.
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

std::string normalisedName(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != ' ' && c != '_' && c != '-') out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool isKnownMember(const std::string& name) {
    for (const Member& m : kMembers)
        if (name == m.member) return true;
    return false;
}

// A member of the story that is probably the missing one misspelt or
// "corrected" ("Content Type" for "Content Typle"); "" when none is close.
std::string nearMember(const rapidjson::Value& story, const char* missing) {
    const std::string want = normalisedName(missing);
    for (auto it = story.MemberBegin(); it != story.MemberEnd(); ++it) {
        std::string name(it->name.GetString(), it->name.GetStringLength());
        if (isKnownMember(name)) continue;
        if (editDistance(normalisedName(name), want) <= 2) return name;
    }
    return "";
}

bool isDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 1, 2, 10 ...: the only texts the ordering matches ("0" included, so that
// it can be named as out of range rather than misspelt).
bool isPlainWholeNumber(const std::string& s) { return isDigits(s) && (s.size() == 1 || s[0] != '0'); }

// A decimal rating as publishers write it: 4, 4.5, .5; no sign, no spaces.
bool isDecimal(const std::string& s) {
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot);
    if (dot == std::string::npos) return isDigits(whole);
    const std::string fraction = s.substr(dot + 1);
    return isDigits(fraction) && (whole.empty() || isDigits(whole));
}

std::string lowerTrimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = s.find_last_not_of(" \t");
    std::string out;
    for (char c : s.substr(first, last - first + 1)) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// One element of the content file beside the app's record of it.
struct Story {
    size_t number = 0;  // 1-based position in the file
    const rapidjson::Value* raw = nullptr;
    long appIndex = -1;  // -1: the app skipped the element
    const AppRecord* record = nullptr;
    std::string label;

    const rapidjson::Value* member(const char* name) const {
        auto it = raw->FindMember(rapidjson::StringRef(name));
        return it == raw->MemberEnd() ? nullptr : &it->value;
    }
    std::string stored(const char* field) const {
        if (!record) return "null";
        auto it = record->find(field);
        return it == record->end() ? "null" : it->second;
    }
    // The raw value as written, with the text the app reads when that differs
    // (-1 is read as 4294967295).
    std::string described(const char* name, const char* field) const {
        const rapidjson::Value* v = member(name);
        if (!v) return "(missing)";
        std::string text = jsonText(*v);
        const std::string kept = stored(field);
        if (!v->IsString() && text != kept) text += " (read as " + inQuotes(kept) + ")";
        return text;
    }
};

std::vector<Story> readStories(const rapidjson::Value& root, const AppList& app) {
    std::vector<Story> stories;
    size_t next = 0;
    for (rapidjson::SizeType i = 0; i < root.Size(); ++i) {
        Story s;
        s.number = i + 1;
        s.raw = &root[i];
        s.label = "story " + std::to_string(s.number);
        if (s.raw->IsObject()) {
            // The app keeps every object and skips everything else.
            if (next < app.size()) {
                s.appIndex = long(next);
                s.record = &app[next];
            }
            ++next;
            const rapidjson::Value* name = s.member("name");
            std::string shown;
            if (name && name->IsString())
                shown.assign(name->GetString(), name->GetStringLength());
            else if (s.stored("name") != "null")
                shown = s.stored("name");
            if (!shown.empty()) s.label += " " + inQuotes(shown);
        }
        stories.push_back(std::move(s));
    }
    return stories;
}

// One ordered list of the app (grid or carousel) and what the ordering saw.
struct Ordering {
    const char* key;
    const char* place;
    size_t candidates = 0;               // m: stories whose value is not null
    std::map<long, size_t> positionOf;   // app index -> 1-based place in the list
    std::vector<size_t> emptyPositions;  // 1..m that no story takes
};

Ordering readOrdering(const char* key, const char* place, const AppList& app, const AppList& list) {
    Ordering o;
    o.key = key;
    o.place = place;
    std::set<std::string> values;
    for (const AppRecord& r : app) {
        auto it = r.find(key);
        if (it == r.end() || it->second == "null") continue;
        ++o.candidates;
        values.insert(it->second);
    }
    for (size_t p = 0; p < list.size(); ++p) {
        // Equal records carry equal values, so the first equal one is the one
        // the app took.
        auto it = std::find(app.begin(), app.end(), list[p]);
        if (it != app.end()) o.positionOf.emplace(long(it - app.begin()), p + 1);
    }
    for (size_t j = 1; j <= o.candidates; ++j)
        if (!values.count(std::to_string(j))) o.emptyPositions.push_back(j);
    return o;
}

std::string emptyPositionsText(const std::vector<size_t>& positions) {
    if (positions.empty()) return "";
    std::string text = positions.size() == 1 ? " (no story takes position " : " (no story takes positions ";
    for (size_t i = 0; i < positions.size() && i < 5; ++i)
        text += (i ? ", " : "") + std::to_string(positions[i]);
    if (positions.size() > 5) text += ", ...";
    return text + ")";
}

// Why the app left a story with a value out of an ordered list. The cases
// follow the ordering: position j takes the first story whose value is exactly
// the text of j, for j from 1 to m.
std::string orderReason(const Ordering& o, const Story& s, const std::vector<Story>& stories) {
    const std::string value = s.stored(o.key);
    const std::string shown = std::string(o.key) + " " + s.described(o.key, o.key);
    if (!isPlainWholeNumber(value)) return shown + " is not a whole number";
    if (value == "0") return shown + " is not a position (they start at 1)";
    // Longer than any count of stories can be: no need to read it.
    const bool huge = value.size() > 18;
    if (huge || std::stoull(value) > o.candidates)
        return shown + " is beyond " + std::to_string(o.candidates) + ", the number of stories with an " +
               o.key + emptyPositionsText(o.emptyPositions);
    for (const Story& other : stories) {
        if (other.number >= s.number) break;
        if (other.record && other.stored(o.key) == value) return shown + " is taken by " + other.label;
    }
    return shown + " is not used by the app";
}

void checkOrder(Report& r, const Ordering& o, const Story& s, const std::vector<Story>& stories) {
    if (s.stored(o.key) == "null" || o.positionOf.count(s.appIndex)) return;
    r.problem(s.label + ": " + orderReason(o, s, stories) + ": left out of the " + o.place);
}

std::string text(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

void checkMembers(Report& r, const Story& s) {
    for (const Member& m : kMembers) {
        const rapidjson::Value* v = s.member(m.member);
        if (!v) {
            std::string line = s.label + ": no member " + inQuotes(m.member);
            const std::string near = nearMember(*s.raw, m.member);
            if (!near.empty()) line += " (the file has " + inQuotes(near) + ")";
            r.problem(line + ": the app reads it as null");
            continue;
        }
        bool fits = true;
        std::string wanted = "a text";
        switch (m.kind) {
            case Kind::TEXT:
                fits = v->IsString();
                break;
            case Kind::BADGE:
                fits = v->IsString() || v->IsNull();
                break;
            case Kind::ID:
                fits = v->IsString() || v->IsInt() || v->IsUint();
                wanted = "a text or a whole number of 32 bits";
                break;
            case Kind::ORDER:
                break;
        }
        if (fits) {
            const std::string value = v->IsString() ? text(*v) : std::string();
            const size_t bad = firstNonUtf8Byte(value);
            if (bad != std::string::npos) {
                char byte[8];
                std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(value[bad]));
                r.problem(s.label + ": " + m.member + " is not UTF-8 (byte " + byte + " at byte " +
                          std::to_string(bad + 1) + " of the text): the screens leave such bytes out");
            }
            continue;
        }
        const std::string what = v->IsNull() ? "null" : jsonText(*v) + " (" + kindName(*v) + ")";
        std::string problem = s.label + ": " + m.member + " is " + what;
        problem += ", not ";
        problem += wanted;
        problem += ": the app reads ";
        problem += inQuotes(s.stored(m.field));
        r.problem(problem);
    }
}

const rapidjson::Value* textMember(const Story& s, const char* name) {
    const rapidjson::Value* v = s.member(name);
    return v && v->IsString() ? v : nullptr;
}

void checkBadge(Report& r, const Story& s) {
    const rapidjson::Value* v = textMember(s, "type");
    if (!v) return;
    const std::string type = text(*v);
    if (!CatalogueRules::badgePicture(type).empty()) return;
    const std::string loose = lowerTrimmed(type);
    if (loose == CatalogueRules::kBadgeNew || loose == "update" || loose == CatalogueRules::kBadgeUpdate)
        r.problem(s.label + ": type " + inQuotes(type) + " shows no badge (the badges are " +
                  inQuotes(CatalogueRules::kBadgeNew) + " and " + inQuotes(CatalogueRules::kBadgeUpdate) +
                  ")");
}

void checkContentType(Report& r, const Story& s) {
    const rapidjson::Value* v = textMember(s, "Content Typle");
    if (!v) return;
    const std::string type = text(*v);
    if (CatalogueRules::isKnownContentType(type)) return;
    r.problem(s.label + ": Content Typle " + inQuotes(type) + " is neither " +
              inQuotes(CatalogueRules::kContentEastern) + " nor " +
              inQuotes(CatalogueRules::kContentWestern) + ": analytics report it as it is");
}

// A picture as the engine's decoder reads it, decoded once per file.
struct Picture {
    bool decodes = false;
    int width = 0, height = 0;
    std::string fault;  // why it does not decode
};

class Pictures {
public:
    const Picture& read(const std::string& path) {
        auto it = cache_.find(path);
        if (it != cache_.end()) return it->second;
        Picture p;
        engine::LogCapture capture;
        // The texture is autoreleased; when nothing else waits in the pool it
        // goes at once, so a pack's pictures are never all held together.
        const bool poolWasEmpty = engine::PoolManager::pendingCount() == 0;
        engine::Texture2D* texture =
            engine::Texture2D::createWithData(engine::FileUtils::getInstance()->getDataFromFile(path), path);
        // The header alone says the size; the app decodes the pixels at first
        // draw, so a damaged body is only found by decoding it here.
        std::vector<uint8_t> rgba;
        if (texture && texture->decodePixels(rgba)) {
            p.decodes = true;
            p.width = texture->getPixelsWide();
            p.height = texture->getPixelsHigh();
        }
        if (texture && poolWasEmpty) engine::PoolManager::drain();
        if (!p.decodes) {
            p.fault = "no picture";
            for (const std::string& line : capture.lines()) {
                if (line.compare(0, 9, "TEXTURE: ") != 0) continue;
                // "TEXTURE: ... <name>: <reason>" keeps only the reason.
                const size_t at = line.find(path + ": ");
                p.fault = at != std::string::npos ? line.substr(at + path.size() + 2) : line.substr(9);
                break;
            }
        }
        return cache_.emplace(path, p).first->second;
    }

private:
    std::map<std::string, Picture> cache_;
};

std::string sizeText(const Picture& p) { return std::to_string(p.width) + " x " + std::to_string(p.height); }

// The picture sizes the layout depends on; every other size is free (icons,
// heights of featured and introduction pictures: the layout measures them).
//
// | Pictures             | Folders            | Rule                                  | Why |
// |----------------------|--------------------|---------------------------------------|--------------------------------------------------------|
// | grid covers          | common/ui/         | the size of the grid's first cover    | the grid sizes every
// cell, and its taps, from that one | | the first grid cover | common/ui/         | at most 384 wide | 3
// phone cells (x 0.646) in 750, 4 tablet cells in 1536 | | featured pictures    | common/ui, ui_pad/ | the
// width of the carousel's first page| pages are spaced by that one picture's width           | | introduction
// pictures| common/ui, ui_pad/ | at least the layout's width, 750/1536 | shown centred at scale 1 across the
// page               | | white.jpg, bg.png,   | language/english/  | at least the layout's size,           |
// full-screen backgrounds, shown centred at scale 1      | |   touming_bg.png     |   ui/, ui_pad/     | 750
// x 1334 / 1536 x 2048            |                                                        |
constexpr int kMaxCoverWidth = 384;
struct Layout {
    bool tablet;
    const char* screens;
    const char* name;
    int width, height;
};
const Layout kLayouts[] = {{false, "kiv/res/language/english/ui/", "phone", 750, 1334},
                           {true, "kiv/res/language/english/ui_pad/", "tablet", 1536, 2048}};
const char* const kFullScreenPictures[] = {"white.jpg", "bg.png", "touming_bg.png"};

// The pictures the size rules compare others with.
struct Reference {
    std::string label;  // the story it belongs to
    Picture picture;
};
struct References {
    Reference cover;                        // the grid's first cover (common/ui/)
    std::map<std::string, Reference> page;  // the carousel's first page, per folder
};

void checkPicture(Report& r, Pictures& pictures, const References& refs, const Story& s, const char* name) {
    const rapidjson::Value* v = textMember(s, name);
    if (!v) return;
    const std::string picture = text(*v);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> missing;
    for (const Layout& layout : kLayouts) {
        const std::string folder = CatalogueRules::storyPictureFolder(name, layout.tablet);
        // A picture both layouts take from one folder is checked once.
        if (layout.tablet && folder == CatalogueRules::storyPictureFolder(name, false)) continue;
        if (picture.empty() || !files->isFileExist(folder + picture)) {
            missing.push_back(folder);
            continue;
        }
        const Picture& p = pictures.read(folder + picture);
        const std::string head = s.label + ": " + name + " " + inQuotes(picture) + " in " + folder;
        const std::string cover = name;
        if (!p.decodes) {
            // The layout measures these two: without them it measures 0.
            std::string also;
            if (cover == "cover_pic" && refs.cover.label == s.label)
                also = ", and the grid's cells, sized from this first cover, are 0 x 0";
            auto page = refs.page.find(folder);
            if (cover == "feature_pic" && page != refs.page.end() && page->second.label == s.label)
                also =
                    ", and the carousel's pages, spaced by this first page's width, all lie on one another";
            std::string problem =
                head + " does not decode (" + p.fault + "): the app shows nothing in its place";
            problem += also;
            r.problem(problem);
            continue;
        }
        if (cover == "cover_pic" && refs.cover.picture.decodes && refs.cover.label != s.label &&
            (p.width != refs.cover.picture.width || p.height != refs.cover.picture.height))
            r.problem(head + " is " + sizeText(p) + ", not " + sizeText(refs.cover.picture) +
                      " as the grid's first cover (" + refs.cover.label +
                      "): the grid's cells and taps are that size");
        if (cover == "cover_pic" && refs.cover.label == s.label && p.width > kMaxCoverWidth)
            r.problem(head + " is " + std::to_string(p.width) + " wide: grid cells from covers wider than " +
                      std::to_string(kMaxCoverWidth) + " do not fit across the screen");
        if (cover == "feature_pic") {
            auto ref = refs.page.find(folder);
            if (ref != refs.page.end() && ref->second.picture.decodes && ref->second.label != s.label &&
                p.width != ref->second.picture.width)
                r.problem(head + " is " + std::to_string(p.width) + " wide, not " +
                          std::to_string(ref->second.picture.width) + " as the carousel's first page (" +
                          ref->second.label + "): the pages are spaced by that width");
        }
        if (cover == "intro_pic" && p.width < layout.width)
            r.problem(head + " is " + std::to_string(p.width) + " wide, narrower than the " + layout.name +
                      " page (" + std::to_string(layout.width) + "): the background shows beside it");
    }
    if (missing.empty()) return;
    std::string where = missing[0];
    if (missing.size() > 1) where += " and " + missing[1];
    r.problem(s.label + ": " + name + " " + inQuotes(picture) + " is missing from " + where);
}

// Full-screen backgrounds of each layout, when the pack has them.
void checkScreenPictures(Report& r, Pictures& pictures) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const Layout& layout : kLayouts)
        for (const char* name : kFullScreenPictures) {
            const std::string path = std::string(layout.screens) + name;
            if (!files->isFileExist(path)) continue;
            const Picture& p = pictures.read(path);
            if (!p.decodes)
                r.problem(path + ": does not decode (" + p.fault + "): the app shows nothing in its place");
            else if (p.width < layout.width || p.height < layout.height)
                r.problem(path + ": is " + sizeText(p) + ", smaller than the " + layout.name + " screen (" +
                          std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                          "): it does not cover it");
        }
}

// The story page splits the text at its first "," into rating and count.
void checkRating(Report& r, const Story& s) {
    const rapidjson::Value* v = textMember(s, "ratings_android");
    if (!v) return;
    const std::string rating = text(*v);
    const std::string head = s.label + ": ratings_android " + inQuotes(rating);
    const CatalogueRules::Rating parts = CatalogueRules::splitCatalogueRating(rating);
    if (!parts.split) {
        r.problem(head + " has no \",\" between the rating and the review count");
        return;
    }
    const std::string& value = parts.value;
    const std::string& count = parts.count;
    if (!isDecimal(value))
        r.problem(head + ": the rating " + inQuotes(value) + " is not a number: five grey stars");
    else if (std::strtod(value.c_str(), nullptr) > 5.0)  // never throws, even for 400 digits
        r.problem(head + ": the rating " + inQuotes(value) + " is beyond 5");
    if (!isDigits(count))
        r.problem(head + ": the review count " + inQuotes(count) + " is not a whole number");
}

void checkStory(Report& r, Pictures& pictures, const References& refs, const Story& s,
                const std::vector<Story>& stories, const Ordering& grid, const Ordering& carousel) {
    if (!s.raw->IsObject()) {
        r.problem(s.label + ": is " + kindName(*s.raw) + ", not an object: the app skips it");
        return;
    }
    if (!s.record) {
        r.problem(s.label + ": not in the app's catalogue");
        return;
    }
    checkMembers(r, s);
    checkOrder(r, grid, s, stories);
    checkOrder(r, carousel, s, stories);

    // Pictures, badge and rating matter where the file gives the story a
    // place; a story withdrawn with null orders may have lost its pictures.
    const bool forGrid = s.stored("order_normal") != "null";
    const bool forCarousel = s.stored("order_feature") != "null";
    if (!forGrid && !forCarousel) return;
    checkBadge(r, s);
    checkContentType(r, s);
    if (forGrid) checkPicture(r, pictures, refs, s, "cover_pic");
    if (forCarousel) checkPicture(r, pictures, refs, s, "feature_pic");
    checkPicture(r, pictures, refs, s, "intro_pic");
    checkPicture(r, pictures, refs, s, "icon");
    checkRating(r, s);
    for (const std::string& line : glyphWarnings(s.label, *s.record)) r.warning(line);

    auto page = carousel.positionOf.find(s.appIndex);
    if (page != carousel.positionOf.end() && page->second > CatalogueRules::kIndicatorPages)
        r.warning(s.label + ": carousel page " + std::to_string(page->second) +
                  " is beyond the four the page indicator can show");
}

// The story at a place of the grid or carousel, or null.
const Story* storyAt(const Ordering& o, size_t place, const std::vector<Story>& stories) {
    for (const auto& kv : o.positionOf)
        if (kv.second == place)
            for (const Story& s : stories)
                if (s.appIndex == kv.first) return &s;
    return nullptr;
}

Reference referenceOf(Pictures& pictures, const Story* s, const char* name, const std::string& folder) {
    Reference ref;
    const rapidjson::Value* v = s ? textMember(*s, name) : nullptr;
    if (!v || !engine::FileUtils::getInstance()->isFileExist(folder + text(*v))) return ref;
    ref.label = s->label;
    ref.picture = pictures.read(folder + text(*v));
    return ref;
}

References references(Pictures& pictures, const std::vector<Story>& stories, const Ordering& grid,
                      const Ordering& carousel) {
    References refs;
    refs.cover = referenceOf(pictures, storyAt(grid, 1, stories), "cover_pic",
                             CatalogueRules::storyPictureFolder("cover_pic", false));
    // The carousel's page 0 is the last featured story but one (its wrap-around).
    const size_t n = carousel.positionOf.size();
    if (n > 0) {
        const Story* first = storyAt(carousel, (n + n - 2) % n + 1, stories);
        for (const Layout& layout : kLayouts) {
            const std::string folder = CatalogueRules::storyPictureFolder("feature_pic", layout.tablet);
            refs.page[folder] = referenceOf(pictures, first, "feature_pic", folder);
        }
    }
    return refs;
}

// The encoding a file that is not UTF-8 is probably in, from its byte-order
// mark or its zero bytes; "" when it does not look like a wide encoding.
std::string wideEncoding(const std::string& t) {
    // The marks are byte strings: the UTF-32 ones hold zero bytes.
    auto starts = [&](const std::string& mark) { return t.compare(0, mark.size(), mark) == 0; };
    if (starts(std::string("\xFF\xFE\0\0", 4))) return "UTF-32, little-endian";
    if (starts(std::string("\0\0\xFE\xFF", 4))) return "UTF-32, big-endian";
    if (starts("\xFF\xFE")) return "UTF-16, little-endian";
    if (starts("\xFE\xFF")) return "UTF-16, big-endian";
    if (t.size() >= 2 && t[0] == '\0' && t[1] != '\0') return "UTF-16, big-endian";
    if (t.size() >= 2 && t[0] != '\0' && t[1] == '\0') return "UTF-16, little-endian";
    if (t.find('\0') != std::string::npos) return "a wide encoding: it holds zero bytes";
    return "";
}

std::string parseErrorLine(const std::string& json, const rapidjson::Document& document) {
    const size_t offset = std::min(document.GetErrorOffset(), json.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (json[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    std::string message = rapidjson::GetParseError_En(document.GetParseError());
    if (!message.empty() && message.back() == '.') message.pop_back();
    std::string out = std::string(kContentFile) + " line " + std::to_string(line) + " column " +
                      std::to_string(offset - lineStart + 1) + ": " + message;
    return out + ": the app logs \"error\" and shows no stories";
}

void checkContent(Report& r) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(kContentFile)) {
        r.problem(std::string(kContentFile) + ": missing: the app shows no stories");
        return;
    }
    const std::string json = files->getStringFromFile(kContentFile);
    rapidjson::Document document;
    FileManagement::parseContentText(json, document);
    if (document.HasParseError()) {
        const std::string encoding = wideEncoding(json);
        if (!encoding.empty())
            r.problem(std::string(kContentFile) + ": not UTF-8 (it looks like " + encoding +
                      "): the app logs \"error\" and shows no stories");
        else
            r.problem(parseErrorLine(json, document));
        return;
    }
    if (!document.IsArray()) {
        r.problem(std::string(kContentFile) + ": the root is " + kindName(document) +
                  ", not an array: the app shows no stories");
        return;
    }

    FileManagement* catalogue = FileManagement::GetInstance();
    if (!catalogue) {
        r.problem("the app's catalogue cannot be created");
        return;
    }
    const AppList app = catalogue->getAppSource();
    const std::vector<Story> stories = readStories(document, app);
    const Ordering grid = readOrdering("order_normal", "grid", app, catalogue->getDisplayAreaSource());
    const Ordering carousel = readOrdering("order_feature", "carousel", app, catalogue->getFeaturedSource());
    Pictures pictures;
    const References refs = references(pictures, stories, grid, carousel);
    for (const Story& s : stories) checkStory(r, pictures, refs, s, stories, grid, carousel);
    checkScreenPictures(r, pictures);

    // The carousel's wrap-around pages need two stories to wrap.
    const size_t featured = carousel.positionOf.size();
    if (featured < 2)
        r.problem("the carousel has " + std::to_string(featured) +
                  (featured == 1 ? " featured story" : " featured stories") +
                  ": it needs at least two (stories with an order_feature from 1 up)");
}

void checkConfig(Report& r) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string file = kConfigFile;
    if (!files->isFileExist(kConfigFile)) {
        r.problem(file + ": missing: every setting is empty");
        return;
    }
    engine::ValueMap root;
    std::string readError;
    {
        engine::LogCapture capture;
        root = files->getValueMapFromFile(kConfigFile);
        for (const std::string& line : capture.lines())
            if (line.compare(0, 7, "PLIST: ") == 0 && readError.empty()) readError = line.substr(7);
    }
    if (root.empty() && !readError.empty()) {
        r.problem(file + ": not a readable property list: " + readError);
        return;
    }
    auto android = root.find("Android");
    if (android == root.end() || android->second.getType() != engine::Value::Type::MAP) {
        r.problem(file + ": no \"Android\" dictionary: every setting is empty");
        return;
    }
    const engine::ValueMap& values = android->second.asValueMap();
    const char* const required[] = {"AppId",    "AppName", "EmailAddress", "BundleId",      "Version",
                                    "flurryID", "isDebug", "FacebookPage", "PrivacyPolicy", "StoreHost"};
    for (const char* key : required) {
        if (values.count(key)) continue;
        const std::string k = key;
        const bool hasDefault = k == "FacebookPage" || k == "PrivacyPolicy" || k == "StoreHost";
        r.problem(file + ": no key " + inQuotes(k) + " in the \"Android\" dictionary" +
                  (hasDefault ? ": the built-in address is used" : ": the setting is empty"));
    }
    ManagementCenter* config = ManagementCenter::GetInstance();
    if (config && config->getIsDebug()) r.warning(file + ": isDebug is \"1\": the debug button is visible");
}

}  // namespace

int runCatalogueCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CheckOptions options;
    std::string usage;
    if (!parseCheckOptions(args, options, usage)) {
        err << cli::usageError("hub check", usage);
        return cli::kUsageStatus;
    }
    if (options.help) {
        out << checkUsageText();
        return 0;
    }
    std::string assets = options.assets;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string savedRoot = files->getAssetRoot();
    if (!assets.empty()) {
        // Relative to the current folder, not to the asset root.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(assets, error);
        if (!error) assets = absolute.lexically_normal().string();
        if (!files->isDirectoryExist(assets)) {
            err << "hub check: the assets folder " << assets << " does not exist\n";
            return 2;
        }
        files->setAssetRoot(assets);
    }
    out << "checking " << files->getAssetRoot() << '\n';

    // Read the pack afresh, and leave no trace of it for whatever runs next.
    // The app's own console lines say what the report says, numbered from 0:
    // they are kept off the terminal.
    engine::Log::setQuiet(true);
    forgetProcessState();
    Report report(out);
    checkContent(report);
    checkConfig(report);
    forgetProcessState();
    files->setAssetRoot(savedRoot);
    engine::Log::setQuiet(false);

    report.summary();
    return report.problems() ? 1 : 0;
}

}  // namespace desktop
