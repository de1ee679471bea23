/*
 * Finds values in a story's members that the app cannot use and words a line for each. Two kinds
 * of check stand side by side. checkMembers and the badge, content type and rating checks look at
 * one story alone, and the last three stay silent when their member is absent or not a text. The
 * order check needs the whole catalogue: readOrdering gathers the values and the app's list once,
 * then checkOrder explains each story left out. The story's record must be filled beforehand,
 * because stored() reads the app's values from it.
 */
#include "pack/MemberChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "Config/CatalogueRules.h"
#include "Config/PackDescription.h"

namespace desktop {
namespace check {

namespace {

using PackDescription::MemberKind;

// Makes spellings comparable: "Content Typle" and "content_typle" both become "contenttyple". The
// cast matters because tolower is undefined for negative char values.
std::string normalisedName(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != ' ' && c != '_' && c != '-') out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The number of single-character insertions, deletions and replacements that turn `a` into `b`,
// kept in one row of the usual table. "contenttype" and "contenttyple" are 1 apart.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Still the previous row's value; it is saved before being overwritten because the
            // next column needs it as its diagonal.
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
        // A name the app knows is a member in its own right, not a misspelling of another.
        if (isKnownMember(name)) continue;
        // Takes the first name in file order within two edits, not the closest one.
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
    // "4." fails for its empty fraction, and "4.5.1" because the part after the first dot still
    // holds a dot.
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot);
    if (dot == std::string::npos) return isDigits(whole);
    const std::string fraction = s.substr(dot + 1);
    return isDigits(fraction) && (whole.empty() || isDigits(whole));
}

// Trims blanks and tabs at the ends and leaves those inside: " New " becomes "new".
std::string lowerTrimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = s.find_last_not_of(" \t");
    std::string out;
    for (char c : s.substr(first, last - first + 1)) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Lists at most five positions: 2, 3, 5, 6, 7 and 9 are shown as "2, 3, 5, 6, 7, ...".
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
    // The order of the tests matters: the first leaves nothing but digits for the conversion
    // below, and zero is named before the range is looked at.
    const std::string value = s.stored(o.key);
    const std::string shown = std::string(o.key) + " " + s.described(o.key, o.key);
    if (!isPlainWholeNumber(value)) return shown + " is not a whole number";
    if (value == "0") return shown + " is not a position (they start at 1)";
    // Longer than any count of stories can be: no need to read it.
    const bool huge = value.size() > 18;
    // `huge` is tested first, as stoull throws on a number too large for it; 18 digits fit in 64
    // bits.
    if (huge || std::stoull(value) > o.candidates)
        return shown + " is beyond " + std::to_string(o.candidates) + ", the number of stories with an " +
               o.key + emptyPositionsText(o.emptyPositions);
    auto first = o.firstNumber.find(value);
    // Numbers are 1-based and `stories` has one entry per element, hence the - 1. If stories 4 and
    // 9 both say "3", story 9 is told that story 4 has it.
    if (first != o.firstNumber.end() && first->second < s.number)
        return shown + " is taken by " + stories[first->second - 1].label;
    return shown + " is not used by the app";
}

}  // namespace

// Gathers what checkOrder needs from all stories at once. `list` holds app indices in the order
// shown, which is why it is matched with appIndex and not with the number in the file.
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
        // emplace keeps the entry that is there, so a repeated value stays with the earliest
        // story.
        o.firstNumber.emplace(v, s.number);
    }
    for (size_t p = 0; p < list.size(); ++p) {
        o.positionOf.emplace(long(list[p]), p + 1);
        o.atPosition.push_back(long(list[p]));
    }
    // Values are compared as text, as in the ordering itself. With "1", "2", "2" and "5" there are
    // four candidates, and positions 3 and 4 stay empty.
    for (size_t j = 1; j <= o.candidates; ++j)
        if (!values.count(std::to_string(j))) o.emptyPositions.push_back(j);
    return o;
}

void checkOrder(Report& r, const Ordering& o, const Story& s, const std::vector<Story>& stories) {
    // A story without a value asked for no place, and one that is in the list has got its place.
    if (s.stored(o.key) == "null" || o.positionOf.count(s.appIndex)) return;
    r.problem(s.label + ": " + orderReason(o, s, stories) + ": left out of the " + o.place);
}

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
                // The two tests together cover -2147483648 to 4294967295.
                fits = v->IsString() || v->IsInt() || v->IsUint();
                wanted = "a text or a whole number of 32 bits";
                break;
            // Accepted whatever its type; the whole-number test for positions is in orderReason.
            case MemberKind::ORDER:
                break;
        }
        if (fits) {
            // A value that is not a text becomes an empty one, in which no bad byte can be found.
            const std::string value = v->IsString() ? text(*v) : std::string();
            const size_t bad = firstNonUtf8Byte(value);
            if (bad != std::string::npos) {
                char byte[8];
                // Without the cast a byte above 0x7F could be negative and print as eight hex
                // digits, too long for the buffer.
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

void checkBadge(Report& r, const Story& s) {
    const rapidjson::Value* v = textMember(s, "type");
    if (!v) return;
    const std::string type = text(*v);
    if (!CatalogueRules::badgePicture(type).empty()) return;
    // Near misses alone are reported: "UPDATE " folds to "update" and gets a line, while an
    // unrelated or empty text passes silently.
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
    // strtod sees nothing but plain decimals, since other texts are caught by the first branch.
    if (!isDecimal(value))
        r.problem(head + ": the rating " + inQuotes(value) + " is not a number: five grey stars");
    else if (std::strtod(value.c_str(), nullptr) > 5.0)  // never throws, even for 400 digits
        r.problem(head + ": the rating " + inQuotes(value) + " is beyond 5");
    // Tested apart from the rating, so one story can get two lines; an empty count fails too.
    if (!isDigits(count))
        r.problem(head + ": the review count " + inQuotes(count) + " is not a whole number");
}

}  // namespace check
}  // namespace desktop
