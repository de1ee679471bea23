// One dialog at a time, read from the screen register (ScreenStack): a
// screen opens a dialog only while it is on top and up, and the home only
// while no screen is in the register. A dialog that falls due otherwise
// either waits for the register to clear (ScreenStack::openWhenClear: the
// rate prompts owed at launch or on the return from the store) or is dropped
// by its opener (the exit prompt; the notification prompt, offered again at
// the next like).
//
// raise() is the one way to raise a prompt: the prompt is told its opener, and
// its buttons clear that opener's flag only.
#pragma once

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

    // Sets the opener's flag and the stored popup type, then builds the
    // PopupLayer, tells it its opener and adds it to `parent` with z 30.
    // Returns the prompt (null when it could not be built; then it is not added).
    static PopupLayer* raise(engine::Node* parent, const char* type, Opener opener);
};
