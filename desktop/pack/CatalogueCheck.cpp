// The catalogue checker. Which stories the grid and the carousel hold comes
// from the app's own FileManagement, so the report always matches what the
// app shows; a parse of the same text with the catalogue's own parse supplies
// what the catalogue does not keep (member types, missing members, the
// values as written) and the reasons. What a pack must hold comes from the
// app's PackDescription; every file is read through the engine's own rules,
// limits and readers (TextureCache::readPicture, the label's font loading).
// Each step is linear in the number of stories.
#include "pack/CatalogueCheck.h"

#include "pack/GlyphCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Config/CatalogueRules.h"
#include "Config/FileManagement.h"
#include "Config/ManagementCenter.h"
#include "Config/PackDescription.h"
#include "Platform/Utf8Text.h"
#include "TestReset.h"
#include "cli/Options.h"
#include "engine/AssetSource.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/Value.h"

namespace desktop {

namespace {

using PackDescription::MemberKind;
const char* const kContentFile = PackDescription::kContentFile;
const char* const kConfigFile = PackDescription::kConfigFile;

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
    for (const PackDescription::Member& m : PackDescription::members())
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
    AppRecord record;    // filled only while the story is checked
    std::string label;

    const rapidjson::Value* member(const char* name) const {
        auto it = raw->FindMember(rapidjson::StringRef(name));
        return it == raw->MemberEnd() ? nullptr : &it->value;
    }
    std::string stored(const char* field) const {
        auto it = record.find(field);
        return it == record.end() ? "null" : it->second;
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

std::vector<Story> readStories(const rapidjson::Value& root, FileManagement& app) {
    std::vector<Story> stories;
    stories.reserve(root.Size());
    size_t next = 0;
    for (rapidjson::SizeType i = 0; i < root.Size(); ++i) {
        Story s;
        s.number = i + 1;
        s.raw = &root[i];
        s.label = "story " + std::to_string(s.number);
        if (s.raw->IsObject()) {
            // The app keeps every object and skips everything else.
            if (next < app.storyCount()) s.appIndex = long(next);
            ++next;
            const rapidjson::Value* name = s.member("name");
            std::string shown;
            if (name && name->IsString())
                shown.assign(name->GetString(), name->GetStringLength());
            else if (s.appIndex >= 0 && app.storyAt(size_t(s.appIndex)).at("name") != "null")
                shown = app.storyAt(size_t(s.appIndex)).at("name");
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
    size_t candidates = 0;                                // m: stories whose value is not null
    std::unordered_map<long, size_t> positionOf;          // app index -> 1-based place in the list
    std::vector<long> atPosition;                         // 1-based place - 1 -> app index
    std::unordered_map<std::string, size_t> firstNumber;  // value -> first story (1-based) with it
    std::vector<size_t> emptyPositions;                   // 1..m that no story takes
};

Ordering readOrdering(const char* key, const char* place, FileManagement& app,
                      const std::vector<Story>& stories, const std::vector<uint32_t>& list) {
    Ordering o;
    o.key = key;
    o.place = place;
    std::unordered_set<std::string> values;
    for (const Story& s : stories) {
        if (s.appIndex < 0) continue;
        const std::string v = app.storyAt(size_t(s.appIndex)).at(key);
        if (v == "null") continue;
        ++o.candidates;
        values.insert(v);
        o.firstNumber.emplace(v, s.number);
    }
    for (size_t p = 0; p < list.size(); ++p) {
        o.positionOf.emplace(long(list[p]), p + 1);
        o.atPosition.push_back(long(list[p]));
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
    auto first = o.firstNumber.find(value);
    if (first != o.firstNumber.end() && first->second < s.number)
        return shown + " is taken by " + stories[first->second - 1].label;
    return shown + " is not used by the app";
}

void checkOrder(Report& r, const Ordering& o, const Story& s, const std::vector<Story>& stories) {
    if (s.stored(o.key) == "null" || o.positionOf.count(s.appIndex)) return;
    r.problem(s.label + ": " + orderReason(o, s, stories) + ": left out of the " + o.place);
}

std::string text(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

void checkMembers(Report& r, const Story& s) {
    for (const PackDescription::Member& m : PackDescription::members()) {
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
            case MemberKind::TEXT:
                fits = v->IsString();
                break;
            case MemberKind::BADGE:
                fits = v->IsString() || v->IsNull();
                break;
            case MemberKind::ID:
                fits = v->IsString() || v->IsInt() || v->IsUint();
                wanted = "a text or a whole number of 32 bits";
                break;
            case MemberKind::ORDER:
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
        r.problem(s.label + ": " + m.member + " is " + what + ", not " + wanted + ": the app reads " +
                  inQuotes(s.stored(m.field)));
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

// A file of the pack as the app's readers take it, read once per path.
struct Picture {
    bool present = false;  // there, and not refused by the file rules
    bool decodes = false;
    int width = 0, height = 0;
    std::string fault;  // why it is refused or does not decode
};

class Pictures {
public:
    const Picture& read(const std::string& path) {
        auto it = cache_.find(path);
        if (it != cache_.end()) return it->second;
        Picture p;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        std::string why;
        const engine::FileUtils::Access access = files->access(path, &why);
        p.present = access == engine::FileUtils::Access::READABLE;
        if (access == engine::FileUtils::Access::REFUSED) p.fault = why;
        if (p.present) decode(path, p);
        return cache_.emplace(path, p).first->second;
    }

private:
    static void decode(const std::string& path, Picture& p) {
        // The texture is autoreleased; when nothing else waits in the pool it
        // goes at once, so a pack's pictures are never all held together.
        const bool poolWasEmpty = engine::PoolManager::pendingCount() == 0;
        std::string why;
        engine::Texture2D* texture = engine::TextureCache::readPicture(path, why);
        // The header alone says the size; the app decodes the pixels at first
        // draw, so a damaged body is only found by decoding it here.
        std::vector<uint8_t> rgba;
        if (texture) {
            engine::LogCapture capture;
            if (texture->decodePixels(rgba)) {
                p.decodes = true;
                p.width = texture->getPixelsWide();
                p.height = texture->getPixelsHigh();
            } else {
                why = capture.lines().empty() ? "no picture" : capture.lines().front();
            }
        }
        if (texture && poolWasEmpty) engine::PoolManager::drain();
        if (!p.decodes) {
            // "cannot decode PATH: reason" keeps only the reason.
            const size_t at = why.find(engine::FileUtils::getInstance()->fullPathForFilename(path) + ": ");
            p.fault = at != std::string::npos ? why.substr(why.find(": ", at + 1) + 2) : why;
            if (p.fault.empty()) p.fault = "no picture";
        }
    }

    std::unordered_map<std::string, Picture> cache_;
};

std::string sizeText(const Picture& p) { return std::to_string(p.width) + " x " + std::to_string(p.height); }

// The picture sizes the layout depends on; every other size is free (icons,
// heights of featured and introduction pictures: the layout measures them):
// the grid's covers all the size of its first one, which is at most 384
// wide (3 phone cells at 0.646 in 750, 4 tablet cells in 1536); featured
// pictures as wide as the carousel's first page (the pages are spaced by
// it); introduction pictures at least as wide as the page (shown centred at
// scale 1); full-screen backgrounds at least the layout's size.
constexpr int kMaxCoverWidth = 384;

// The pictures the size rules compare others with.
struct Reference {
    std::string label;  // the story it belongs to
    Picture picture;
};
struct References {
    Reference cover;                        // the grid's first cover (common/ui/)
    std::map<std::string, Reference> page;  // the carousel's first page, per folder
};

// "in kiv/res/common/ui/": a picture the file rules refuse (it leads out of
// the pack, it is no regular file) is named with the reason.
void checkPicture(Report& r, Pictures& pictures, const References& refs, const Story& s, const char* name) {
    const rapidjson::Value* v = textMember(s, name);
    const PackDescription::StoryPicture* described = PackDescription::storyPicture(name);
    if (!v || !described) return;
    const std::string picture = text(*v);
    std::vector<std::string> missing;
    std::string previous;
    for (const PackDescription::Layout& layout : PackDescription::kLayouts) {
        const std::string folder = PackDescription::storyPictureFolder(*described, layout);
        // A picture both layouts take from one folder is checked once.
        if (folder == previous) continue;
        previous = folder;
        const Picture& p = pictures.read(folder + picture);
        const std::string head = s.label + ": " + name + " " + inQuotes(picture) + " in " + folder;
        if (picture.empty() || (!p.present && p.fault.empty())) {
            missing.push_back(folder);
            continue;
        }
        if (!p.present) {
            r.problem(head + " is refused (" + p.fault + "): the app shows nothing in its place");
            continue;
        }
        const std::string field = name;
        if (!p.decodes) {
            // The layout measures these two: without them it measures 0.
            std::string also;
            if (field == "cover_pic" && refs.cover.label == s.label)
                also = ", and the grid's cells, sized from this first cover, are 0 x 0";
            auto page = refs.page.find(folder);
            if (field == "feature_pic" && page != refs.page.end() && page->second.label == s.label)
                also =
                    ", and the carousel's pages, spaced by this first page's width, all lie on one another";
            r.problem(head + " does not decode (" + p.fault + "): the app shows nothing in its place" + also);
            continue;
        }
        if (field == "cover_pic" && refs.cover.picture.decodes && refs.cover.label != s.label &&
            (p.width != refs.cover.picture.width || p.height != refs.cover.picture.height))
            r.problem(head + " is " + sizeText(p) + ", not " + sizeText(refs.cover.picture) +
                      " as the grid's first cover (" + refs.cover.label +
                      "): the grid's cells and taps are that size");
        if (field == "cover_pic" && refs.cover.label == s.label && p.width > kMaxCoverWidth)
            r.problem(head + " is " + std::to_string(p.width) + " wide: grid cells from covers wider than " +
                      std::to_string(kMaxCoverWidth) + " do not fit across the screen");
        if (field == "feature_pic") {
            auto ref = refs.page.find(folder);
            if (ref != refs.page.end() && ref->second.picture.decodes && ref->second.label != s.label &&
                p.width != ref->second.picture.width)
                r.problem(head + " is " + std::to_string(p.width) + " wide, not " +
                          std::to_string(ref->second.picture.width) + " as the carousel's first page (" +
                          ref->second.label + "): the pages are spaced by that width");
        }
        if (field == "intro_pic" && p.width < layout.width)
            r.problem(head + " is " + std::to_string(p.width) + " wide, narrower than the " + layout.name +
                      " page (" + std::to_string(layout.width) + "): the background shows beside it");
    }
    if (missing.empty()) return;
    std::string where = missing[0];
    if (missing.size() > 1) where += " and " + missing[1];
    r.problem(s.label + ": " + name + " " + inQuotes(picture) + " is missing from " + where);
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
    if (s.appIndex < 0) {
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
    for (const std::string& line : glyphWarnings(s.label, s.record)) r.warning(line);

    auto page = carousel.positionOf.find(s.appIndex);
    if (page != carousel.positionOf.end() && page->second > CatalogueRules::kIndicatorPages)
        r.warning(s.label + ": carousel page " + std::to_string(page->second) +
                  " is beyond the four the page indicator can show");
}

Reference referenceOf(Pictures& pictures, const Story* s, const char* name, const std::string& folder) {
    Reference ref;
    const rapidjson::Value* v = s ? textMember(*s, name) : nullptr;
    if (!v) return ref;
    const Picture& p = pictures.read(folder + text(*v));
    if (!p.present) return ref;
    ref.label = s->label;
    ref.picture = p;
    return ref;
}

References references(Pictures& pictures, const std::vector<Story>& stories,
                      const std::vector<long>& storyOfApp, const Ordering& grid, const Ordering& carousel) {
    auto storyAtPlace = [&](const Ordering& o, size_t place) -> const Story* {
        if (place < 1 || place > o.atPosition.size()) return nullptr;
        const long app = o.atPosition[place - 1];
        return app >= 0 && size_t(app) < storyOfApp.size() ? &stories[size_t(storyOfApp[size_t(app)])]
                                                           : nullptr;
    };
    References refs;
    const PackDescription::StoryPicture* cover = PackDescription::storyPicture("cover_pic");
    const PackDescription::StoryPicture* feature = PackDescription::storyPicture("feature_pic");
    refs.cover = referenceOf(pictures, storyAtPlace(grid, 1), "cover_pic",
                             PackDescription::storyPictureFolder(*cover, PackDescription::kPhone));
    // The carousel's page 0 is the last featured story but one (its wrap-around).
    const size_t n = carousel.atPosition.size();
    if (n > 0) {
        const Story* first = storyAtPlace(carousel, (n + n - 2) % n + 1);
        for (const PackDescription::Layout& layout : PackDescription::kLayouts) {
            const std::string folder = PackDescription::storyPictureFolder(*feature, layout);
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

void checkContent(Report& r) {
    std::string json, why;
    if (!FileManagement::readContentFile(json, why)) {
        if (why.empty())
            r.problem(std::string(kContentFile) + ": missing" + packFolderHint() +
                      ": the app shows no stories");
        else
            r.problem(std::string(kContentFile) + ": not read (" + why + "): the app shows no stories");
        return;
    }
    // The catalogue's own parse, of a copy: it decodes the text in place.
    std::string parsed = json;
    rapidjson::Document document;
    FileManagement::parseContentText(parsed, document);
    if (document.HasParseError()) {
        const std::string encoding = wideEncoding(json);
        if (!encoding.empty())
            r.problem(std::string(kContentFile) + ": not UTF-8 (it looks like " + encoding +
                      "): the app logs \"error\" and shows no stories");
        else
            r.problem(parseErrorLine(json, document));
        return;
    }
    json.clear();
    json.shrink_to_fit();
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
    std::vector<Story> stories = readStories(document, *catalogue);
    std::vector<long> storyOfApp(catalogue->storyCount(), -1);
    for (size_t i = 0; i < stories.size(); ++i)
        if (stories[i].appIndex >= 0) storyOfApp[size_t(stories[i].appIndex)] = long(i);
    const Ordering grid =
        readOrdering("order_normal", "grid", *catalogue, stories, catalogue->displayAreaPlaces());
    const Ordering carousel =
        readOrdering("order_feature", "carousel", *catalogue, stories, catalogue->featuredPlaces());
    Pictures pictures;
    // Each story's record is made while it is checked, and dropped after.
    auto withRecord = [&](Story& s, const std::function<void()>& f) {
        if (s.appIndex >= 0) s.record = catalogue->storyAt(size_t(s.appIndex));
        f();
        s.record.clear();
    };
    References refs;
    {
        auto fill = [&](const Ordering& o, size_t place) {
            if (place >= 1 && place <= o.atPosition.size()) {
                Story& s = stories[size_t(storyOfApp[size_t(o.atPosition[place - 1])])];
                s.record = catalogue->storyAt(size_t(s.appIndex));
            }
        };
        fill(grid, 1);
        const size_t n = carousel.atPosition.size();
        if (n > 0) fill(carousel, (n + n - 2) % n + 1);
        refs = references(pictures, stories, storyOfApp, grid, carousel);
    }
    for (Story& s : stories)
        withRecord(s, [&] { checkStory(r, pictures, refs, s, stories, grid, carousel); });

    // The carousel's wrap-around pages need two stories to wrap.
    const size_t featured = carousel.atPosition.size();
    if (featured < 2)
        r.problem("the carousel has " + std::to_string(featured) +
                  (featured == 1 ? " featured story" : " featured stories") +
                  ": it needs at least two (stories with an order_feature from 1 up)");
}

// What a screen shows without one of its files, for the line that says so.
std::string withoutIt(const PackDescription::ScreenFile& f) {
    switch (f.kind) {
        case PackDescription::Kind::PICTURE:
            return std::string("nothing is shown in its place (") + f.shownOn + ")";
        case PackDescription::Kind::FONT:
            return "its texts are drawn in the engine's default font";
        case PackDescription::Kind::SOUND:
            return "the app plays nothing for it";
    }
    return "";
}

// Whether `path` is a font the labels can use: a label made with it
// resolves to it rather than to the default font. `why` gets the reason.
bool usableFont(const std::string& path, std::string& why) {
    engine::LogCapture capture;
    const bool poolWasEmpty = engine::PoolManager::pendingCount() == 0;
    engine::Label* label = engine::Label::createWithTTF("Ag", path, 20);
    const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(path);
    const bool ok = label && label->getResolvedFontFile() == full;
    if (label && poolWasEmpty) engine::PoolManager::drain();
    for (const std::string& line : capture.lines())
        if (line.rfind("FONT: cannot use ", 0) == 0 && line.find(" (") != std::string::npos)
            why = line.substr(line.find(" (") + 2, line.find("), ") - line.find(" (") - 2);
    if (!ok && why.empty()) why = "not a usable font";
    return ok;
}

// Every picture, font and sound the screens load, in every layout.
void checkScreenFiles(Report& r, Pictures& pictures, bool debug) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::set<std::string> missingFolders;
    for (const PackDescription::ScreenFile& f : PackDescription::screenFiles()) {
        if (f.need == PackDescription::Need::DEBUG && !debug) continue;
        std::string previous;
        for (const PackDescription::Layout& layout : PackDescription::kLayouts) {
            const std::string path = PackDescription::pathOf(f, layout);
            if (path == previous) continue;
            previous = path;
            const std::string folder = path.substr(0, path.find_last_of('/') + 1);
            std::string why;
            const engine::FileUtils::Access access = files->access(path, &why);
            if (access == engine::FileUtils::Access::MISSING) {
                if (f.need == PackDescription::Need::NEVER_RUN) continue;
                // A folder that is missing whole is said once.
                if (!files->isDirectoryExist(folder)) {
                    if (missingFolders.insert(folder).second)
                        r.problem(folder + ": missing: the screens' files in it are not there (" + path +
                                  " and the others)");
                    continue;
                }
                r.problem(path + ": missing: " + withoutIt(f));
                continue;
            }
            if (access == engine::FileUtils::Access::REFUSED) {
                r.problem(path + ": refused (" + why + "): " + withoutIt(f));
                continue;
            }
            if (f.kind == PackDescription::Kind::FONT) {
                if (!usableFont(path, why)) r.problem(path + ": " + why + ": " + withoutIt(f));
                continue;
            }
            if (f.kind != PackDescription::Kind::PICTURE) continue;
            const Picture& p = pictures.read(path);
            if (!p.decodes)
                r.problem(path + ": does not decode (" + p.fault + "): the app shows nothing in its place");
            else if (f.rule == PackDescription::SizeRule::COVERS_SCREEN &&
                     (p.width < layout.width || p.height < layout.height))
                r.problem(path + ": is " + sizeText(p) + ", smaller than the " + layout.name + " screen (" +
                          std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                          "): it does not cover it");
        }
    }
}

void checkConfig(Report& r) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string file = kConfigFile;
    if (!files->isFileExist(kConfigFile)) {
        r.problem(file + ": missing" + packFolderHint() + ": every setting is empty");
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
    for (const PackDescription::ConfigKey& key : PackDescription::configKeys()) {
        if (values.count(key.key)) continue;
        const bool hasDefault = std::string(key.fallback) != "";
        r.problem(file + ": no key " + inQuotes(key.key) + " in the \"Android\" dictionary" +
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
    const std::shared_ptr<const engine::AssetSource> savedSource = files->getAssetSource();
    if (!assets.empty()) {
        // Relative to the current folder, not to the asset root.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(assets, error);
        if (!error) assets = absolute.lexically_normal().string();
        // A folder, or an app's archive with the pack under assets/.
        std::string why;
        if (!files->useAssets(assets, why)) {
            err << "hub check: " << why << '\n';
            return 2;
        }
    }
    out << "checking " << files->getAssetRoot() << '\n';

    // Read the pack afresh, and leave no trace of it for whatever runs next.
    // The app's own console lines say what the report says, numbered from 0:
    // they are kept off the terminal.
    engine::Log::setQuiet(true);
    forgetProcessState();
    Report report(out);
    if (!files->isDirectoryExist("kiv")) {
        // Not a pack at all: one line rather than one per missing file.
        report.problem("kiv/: missing" + packFolderHint() + ": the app finds none of the pack's files");
    } else {
        checkContent(report);
        checkConfig(report);
        Pictures pictures;
        ManagementCenter* config = ManagementCenter::GetInstance();
        checkScreenFiles(report, pictures, config && config->getIsDebug());
    }
    forgetProcessState();
    if (savedSource)
        files->setAssetSource(savedSource);
    else
        files->setAssetRoot(savedRoot);
    engine::Log::setQuiet(false);

    report.summary();
    return report.problems() ? 1 : 0;
}

}  // namespace desktop
