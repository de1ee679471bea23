#include "Storage/StorageCenter.h"

#include <algorithm>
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

void StorageCenter::setLikeStatus(bool like, std::string appid) {
    const std::vector<std::string> ids = FileManagement::GetInstance()->getappidSource();
    std::string s = settings()->getStringForKey(kLike, "");
    padLikeList(s, ids.size());
    const long k = positionOf(ids, appid);
    if (k >= 0) s[k] = like ? '1' : '0';
    // Stored even for an unknown story, so the padding is kept either way.
    storeString(kLike, s);
}

bool StorageCenter::getLikeStatus(std::string appid) {
    const std::vector<std::string> ids = FileManagement::GetInstance()->getappidSource();
    std::string s = settings()->getStringForKey(kLike, "");
    padLikeList(s, ids.size());
    const long k = positionOf(ids, appid);
    if (s.empty() || k < 0) return false;
    return s[k] != '0';
}

void StorageCenter::setRateData(std::string rate, std::string appid) {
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

std::string StorageCenter::getRateData(std::string appid) {
    const std::vector<std::string> ids = FileManagement::GetInstance()->getappidSource();
    std::string s = settings()->getStringForKey(kRate, "");
    if (rateCacheTooShort(s, ids.size())) s.clear();
    const long k = positionOf(ids, appid);
    if (s.empty() || k < 0) return "";
    return splitEntries(s)[k];
}

void StorageCenter::setiosShareLink(std::string link) {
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
