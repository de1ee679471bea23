// One dialog at a time. The slot is taken while a prompt raised over the
// home (by the home itself or by its side menu) is up or about to open
// (popupInHomeStatus 100, sidePullBntStatus), or a dialog of a story page is
// (introduceLayerPopupStatus: the notification prompt or the share sheet).
// The home's prompts lie over the story page, so the two share one slot.
// Each prompt clears only its own opener's flag, so these stay true for
// exactly as long as the dialog.
//
// A dialog that falls due while the slot is taken either waits for it
// (openWhenFree: the rate prompts owed at launch or on the return from the
// store) or is dropped by its opener (the exit prompt; the notification
// prompt, offered again at the next like).
#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}
class PopupLayer;

// The popup types stored in StorageCenter; each picks a prompt's texts and buttons.
namespace PopupType {
constexpr const char* kRateUs1 = "rate_us1";
constexpr const char* kRateUs2 = "rate_us2";
constexpr const char* kContactUs = "contact_us";
constexpr const char* kLikePopup = "like_popup";
constexpr const char* kExitForAndroid = "exit_for_android";
}  // namespace PopupType

// The integer states kept for prompts and store visits (popupInHomeStatus,
// gitItStatus, gotoStoreAndBackHomeStatus, dispalyRatepopupInHome2, ...).
namespace PromptStatus {
constexpr int kPending = 100;  // owed, or up
constexpr int kAcknowledged = 50;
constexpr int kIdle = 0;
// intoAppAfaterChooseLater: "later" on the first rate prompt sets it to
// kLaterChosen; each launch then adds one, and the second prompt comes at
// kLaterChosen + kLaunchesBeforeSecondPrompt.
constexpr int kLaterChosen = 100;
constexpr int kLaunchesBeforeSecondPrompt = 5;
}  // namespace PromptStatus

class DialogSlot {
public:
    // Whose flag a prompt holds while it is up.
    enum class Opener { kHome, kSideMenu, kStoryPage };

    static bool isTaken();
    // The one way to raise a prompt: sets the opener's flag and the stored
    // popup type, then builds the PopupLayer and adds it to `parent` with z 30.
    // Returns the prompt (null when it could not be built; then it is not added).
    static PopupLayer* raise(engine::Node* parent, const char* type, Opener opener);
    // Runs `open` now when no dialog is up, else at the first check (every
    // 0.1 s) after it has gone. The wait is a timer of `owner` under `key`,
    // so it ends with the owner; asking again replaces it.
    static void openWhenFree(engine::Node* owner, const std::string& key, const std::function<void()>& open);
};
