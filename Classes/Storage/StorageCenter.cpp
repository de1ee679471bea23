#include "Storage/StorageCenter.h"

#include <algorithm>
#include <deque>
#include <map>
#include <new>

#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

StorageCenter* s_instance = nullptr;

const char* const kNoti = "storage_noti";
const char* const kGetIt = "storage_get_it";
const char* const kLaterTimes = "storage_later_times";
const char* const kLike = "storage_like";
const char* const kRate = "storage_rate";
const char* const kShareLink = "storage_share_link";
const char* const kStoryIds = "storage_story_ids";
// What identifies a story across catalogue updates: its store package name.
// It is unique on the store and never changes for an app, while appids, names
// and picture names are the publisher's own and may be renumbered or renamed;
// and the cached rating is that store page's rating.
const char* const kStoryIdentity = "bundleid_android";

engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }

void storeInt(const char* key, int value) {
    settings()->setIntegerForKey(key, value);
    settings()->flush();
}

void storeString(const char* key, const std::string& value) {
    settings()->setStringForKey(key, value);
    settings()->flush();
}

// Index of the first catalogue entry equal to appid, or -1.
long positionOf(const std::vector<std::string>& ids, const std::string& appid) {
    auto it = std::find(ids.begin(), ids.end(), appid);
    return it == ids.end() ? -1 : static_cast<long>(it - ids.begin());
}

// New stories are added at the top of the content file, so missing flags go in front.
void padLikeList(std::string& s, size_t n) {
    if (s.size() < n) s.insert(0, n - s.size(), '0');
}

// The stored like list, one byte a story. A damaged or hand-edited file may
// hold other text: a byte outside ASCII reads as liked (it is not '0'), so it
// becomes '1'. Writing flags over single bytes of a longer character would
// leave text that is not UTF-8, which the store rewrites, shifting every
// later story's flag at the next launch.
std::string likeListOf(engine::UserDefault* store) {
    std::string s = store->getStringForKey(kLike, "");
    bool repaired = false;
    for (char& c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            c = '1';
            repaired = true;
        }
    }
    if (repaired) {
        engine::log("STORAGE: \"%s\" held text other than flags; each such byte reads as liked", kLike);
        store->setStringForKey(kLike, s);
        store->flush();
    }
    return s;
}

// A cache with fewer entries than stories predates a catalogue change: unusable.
bool rateCacheTooShort(const std::string& s, size_t n) {
    return !s.empty() && static_cast<size_t>(std::count(s.begin(), s.end(), ';')) < n;
}

// The texts before each ";"; anything after the last one is dropped.
std::vector<std::string> splitEntries(const std::string& s) {
    std::vector<std::string> entries;
    size_t start = 0;
    for (size_t sep = s.find(';'); sep != std::string::npos; sep = s.find(';', start)) {
        entries.push_back(s.substr(start, sep - start));
        start = sep + 1;
    }
    return entries;
}

bool isPlainIdByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The story record: each identity percent-encoded (so the text is plain
// ASCII whatever the catalogue holds) and followed by ";", as the rating
// cache's entries are. No stories is the empty text.
std::string encodeStoryIds(const std::vector<std::string>& ids) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const std::string& id : ids) {
        for (char c : id) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (isPlainIdByte(u)) {
                out += c;
            } else {
                out += '%';
                out += kHex[u >> 4];
                out += kHex[u & 15];
            }
        }
        out += ';';
    }
    return out;
}

// False, with the reason, for a text encodeStoryIds cannot have written.
bool decodeStoryIds(const std::string& text, std::vector<std::string>& ids, std::string& reason) {
    ids.clear();
    std::string id;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ';') {
            ids.push_back(id);
            id.clear();
        } else if (c == '%') {
            const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = high < 0 ? -1 : hexValue(text[i + 2]);
            if (low < 0) {
                reason = "a '%' at byte " + std::to_string(i) + " is not followed by two hex digits";
                return false;
            }
            id += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (isPlainIdByte(c)) {
            id += static_cast<char>(c);
        } else {
            reason = "byte " + std::to_string(i) + " is not part of the record's format";
            return false;
        }
    }
    if (!id.empty() || (!text.empty() && text.back() != ';')) {
        reason = "it does not end with ';'";
        return false;
    }
    return true;
}

}  // namespace

StorageCenter* StorageCenter::GetInstance() {
    if (!s_instance) s_instance = new (std::nothrow) StorageCenter();
    return s_instance;
}

void StorageCenter::resetForTests() {
    delete s_instance;
    s_instance = nullptr;
}

void StorageCenter::setNotiStatus(int status) {
    notiStatus = status;
    storeInt(kNoti, status);
}

int StorageCenter::getNotiStatus() {
    notiStatus = settings()->getIntegerForKey(kNoti, 0);
    return notiStatus;
}

void StorageCenter::setGitItStatus(int status) {
    gitItStatus = status;
    storeInt(kGetIt, status);
}

int StorageCenter::getGitItStatus() {
    gitItStatus = settings()->getIntegerForKey(kGetIt, 0);
    return gitItStatus;
}

void StorageCenter::setIntoAppAfaterChooseLater(int times) {
    intoAppAfaterChooseLater = times;
    storeInt(kLaterTimes, times);
}

int StorageCenter::getIntoAppAfaterChooseLater() {
    intoAppAfaterChooseLater = settings()->getIntegerForKey(kLaterTimes, 0);
    return intoAppAfaterChooseLater;
}

void StorageCenter::setLikeStatus(bool like, const std::string& appid) {
    const std::vector<std::string> ids = FileManagement::GetInstance()->getappidSource();
    std::string s = likeListOf(settings());
    padLikeList(s, ids.size());
    const long k = positionOf(ids, appid);
    if (k >= 0) s[k] = like ? '1' : '0';
    // Stored even for an unknown story, so the padding is kept either way.
    storeString(kLike, s);
}

bool StorageCenter::getLikeStatus(const std::string& appid) {
    const std::vector<std::string> ids = FileManagement::GetInstance()->getappidSource();
    std::string s = likeListOf(settings());
    padLikeList(s, ids.size());
    const long k = positionOf(ids, appid);
    if (s.empty() || k < 0) return false;
    return s[k] != '0';
}

void StorageCenter::setRateData(const std::string& rate, const std::string& appid) {
    // Entries are ";"-terminated; one such text would shift every later story's rating.
    if (rate.find(';') != std::string::npos) {
        engine::log("STORAGE: rating \"%s\" for story %s contains ';'; not cached", rate.c_str(),
                    appid.c_str());
        return;
    }
    const std::vector<std::string> ids = FileManagement::GetInstance()->getappidSource();
    std::string s = settings()->getStringForKey(kRate, "");
    if (rateCacheTooShort(s, ids.size())) s.clear();
    if (s.empty()) s.assign(ids.size(), ';');
    const long k = positionOf(ids, appid);
    if (k < 0) return;
    std::vector<std::string> entries = splitEntries(s);
    entries[k] = rate;
    std::string rebuilt;
    for (const std::string& e : entries) {
        rebuilt += e;
        rebuilt += ';';
    }
    storeString(kRate, rebuilt);
}

std::string StorageCenter::getRateData(const std::string& appid) {
    const std::vector<std::string> ids = FileManagement::GetInstance()->getappidSource();
    std::string s = settings()->getStringForKey(kRate, "");
    if (rateCacheTooShort(s, ids.size())) s.clear();
    const long k = positionOf(ids, appid);
    if (s.empty() || k < 0) return "";
    return splitEntries(s)[k];
}

void StorageCenter::matchStoredStoriesToCatalogue() {
    std::vector<std::string> now;
    // One field a story: a copy of every record would cost 2 KB a story.
    const FileManagement* catalogue = FileManagement::GetInstance();
    now.reserve(catalogue->storyCount());
    for (size_t i = 0; i < catalogue->storyCount(); ++i)
        now.push_back(catalogue->storyField(i, kStoryIdentity));
    if (now.empty()) return;

    engine::UserDefault* store = settings();
    if (!store->hasKey(kStoryIds)) {
        storeString(kStoryIds, encodeStoryIds(now));
        return;
    }
    std::vector<std::string> before;
    std::string reason;
    if (!decodeStoryIds(store->getStringForKey(kStoryIds, ""), before, reason)) {
        engine::log("STORAGE: %s is damaged (%s): likes and ratings stay where they are", kStoryIds,
                    reason.c_str());
        storeString(kStoryIds, encodeStoryIds(now));
        return;
    }
    if (before == now) return;

    // Each story's old position; a repeated identity pairs its first old
    // position with its first new one, and so on, in file order.
    std::map<std::string, std::deque<size_t>> oldPositions;
    for (size_t p = 0; p < before.size(); ++p) oldPositions[before[p]].push_back(p);
    std::vector<long> from(now.size(), -1);
    size_t kept = 0;
    for (size_t q = 0; q < now.size(); ++q) {
        std::deque<size_t>& positions = oldPositions[now[q]];
        if (positions.empty()) continue;
        from[q] = static_cast<long>(positions.front());
        positions.pop_front();
        ++kept;
    }

    if (store->hasKey(kLike)) {
        // Read as the app read it when the record was written.
        std::string old = likeListOf(store);
        padLikeList(old, before.size());
        std::string moved;
        for (long p : from) moved += p >= 0 ? old[p] : '0';
        store->setStringForKey(kLike, moved);
    }
    const std::string oldRates = store->getStringForKey(kRate, "");
    if (!oldRates.empty()) {
        std::string moved;
        // A cache that was already unusable stays empty rather than coming
        // back to life under the new count.
        if (!rateCacheTooShort(oldRates, before.size())) {
            const std::vector<std::string> entries = splitEntries(oldRates);
            for (long p : from) {
                if (p >= 0) moved += entries[p];
                moved += ';';
            }
        }
        store->setStringForKey(kRate, moved);
    }
    store->setStringForKey(kStoryIds, encodeStoryIds(now));
    store->flush();
    engine::log(
        "STORAGE: the catalogue's stories changed (%zu recorded, %zu now): %zu kept their likes and "
        "ratings, %zu dropped",
        before.size(), now.size(), kept, before.size() - kept);
}

void StorageCenter::setiosShareLink(const std::string& link) {
    iosShareLink = link;
    storeString(kShareLink, link);
}

std::string StorageCenter::getiosShareLink() {
    iosShareLink = settings()->getStringForKey(kShareLink, "");
    return iosShareLink;
}

void StorageCenter::clearStorage() {
    introduceLayerOpenStatus = false;
    removeFeatureDraggingStatus = false;
    removeDisplayDraggingStatus = false;
    sidePullBntStatus = false;
    sidePullOpenStatus = false;
    webStatus = false;
    provicyPolicyCloseStatus = false;
    introduceLayerPopupStatus = false;
}
