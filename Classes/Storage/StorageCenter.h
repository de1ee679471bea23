// Persisted settings (prompt counters, likes, cached ratings) and the
// in-memory flags through which the screens tell each other what is open.
#pragma once

#include <string>
#include <utility>

#include "Config/FileManagement.h"

class StorageCenter {
public:
    static StorageCenter* GetInstance();
    // Drops the singleton and its in-memory flags (tests only).
    static void resetForTests();

    // --- persisted, written and flushed on every set ---------------------
    void setNotiStatus(int status);
    int getNotiStatus();
    void setGitItStatus(int status);
    int getGitItStatus();
    void setIntoAppAfaterChooseLater(int times);
    int getIntoAppAfaterChooseLater();
    // Like flags, one character per story in catalogue order.
    void setLikeStatus(bool like, const std::string& appid);
    bool getLikeStatus(const std::string& appid);
    // Rating cache, one ";"-terminated entry per story in catalogue order.
    void setRateData(const std::string& rate, const std::string& appid);
    std::string getRateData(const std::string& appid);
    // Likes and cached ratings are kept by catalogue position. Beside them,
    // "storage_story_ids" records which story each position belonged to
    // (its "bundleid_android"). Run at launch, after the catalogue is read:
    // when the stories differ from the record, every like and rating moves
    // to its own story's new position; a story gone drops its entry, a new
    // one starts unliked and unrated. Without a record (an older install)
    // nothing moves and the record is written. An empty catalogue changes
    // nothing, so a broken content file cannot wipe them.
    void matchStoredStoriesToCatalogue();
    void setiosShareLink(const std::string& link);
    std::string getiosShareLink();

    // --- in memory --------------------------------------------------------
    void setSidePullBntStatus(bool status) { sidePullBntStatus = status; }
    bool getSidePullBntStatus() { return sidePullBntStatus; }
    void setSidePullOpenStatus(bool status) { sidePullOpenStatus = status; }
    bool getSidePullOpenStatus() { return sidePullOpenStatus; }
    void setIntroduceLayerOpenStatus(bool status) { introduceLayerOpenStatus = status; }
    bool getIntroduceLayerOpenStatus() { return introduceLayerOpenStatus; }
    void setPopupType(std::string type) { popupType = std::move(type); }
    std::string getPopupType() { return popupType; }
    void setWebStatus(bool status) { webStatus = status; }
    bool getWebStatus() { return webStatus; }
    void setIntroduceLayerPopupStatus(bool status) { introduceLayerPopupStatus = status; }
    bool getIntroduceLayerPopupStatus() { return introduceLayerPopupStatus; }
    void setProvicyPolicyCloseStatus(bool status) { provicyPolicyCloseStatus = status; }
    bool getProvicyPolicyCloseStatus() { return provicyPolicyCloseStatus; }
    void setDispalyRatepopupInHome2(int status) { dispalyRatepopupInHome2 = status; }
    int getDispalyRatepopupInHome2() { return dispalyRatepopupInHome2; }
    void setCurrentAppData(AppRecord data) { currentAppData = std::move(data); }
    AppRecord getCurrentAppData() { return currentAppData; }
    void setDisplayscrollViewContentOff(int offset) { displayscrollViewContentOff = offset; }
    int getDisplayscrollViewContentOff() { return displayscrollViewContentOff; }
    void setRemoveDisplayDraggingStatus(bool status) { removeDisplayDraggingStatus = status; }
    bool getRemoveDisplayDraggingStatus() { return removeDisplayDraggingStatus; }
    void setRemoveFeatureDraggingStatus(bool status) { removeFeatureDraggingStatus = status; }
    bool getRemoveFeatureDraggingStatus() { return removeFeatureDraggingStatus; }
    void setPopupInHomeStatus(int status) { popupInHomeStatus = status; }
    int getPopupInHomeStatus() { return popupInHomeStatus; }
    void setGotoStoreAndBackHomeStatus(int status) { gotoStoreAndBackHomeStatus = status; }
    int getGotoStoreAndBackHomeStatus() { return gotoStoreAndBackHomeStatus; }

    // Returns the screen-open flags to false; run whenever the home scene is built.
    void clearStorage();

private:
    StorageCenter() = default;

    // Persisted values, mirrored here by their setters and getters.
    int notiStatus = 0;
    int gitItStatus = 0;
    int intoAppAfaterChooseLater = 0;
    std::string iosShareLink;

    bool sidePullBntStatus = false;
    bool sidePullOpenStatus = false;
    bool introduceLayerOpenStatus = false;
    std::string popupType;
    bool webStatus = false;
    bool introduceLayerPopupStatus = false;
    bool provicyPolicyCloseStatus = false;
    int dispalyRatepopupInHome2 = 0;
    AppRecord currentAppData;
    int displayscrollViewContentOff = 0;
    bool removeDisplayDraggingStatus = false;
    bool removeFeatureDraggingStatus = false;
    int popupInHomeStatus = 0;
    int gotoStoreAndBackHomeStatus = 0;
};
