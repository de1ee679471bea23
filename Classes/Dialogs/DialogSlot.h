// One dialog at a time on each screen. The home's slot is taken while a
// prompt raised over it (by the home itself or by its side menu) is up or
// about to open: popupInHomeStatus 100 or sidePullBntStatus. A story page's
// slot is its introduceLayerPopupStatus (the notification prompt or the
// share sheet). Each prompt clears only its own opener's flag, so these stay
// true for exactly as long as the dialog.
//
// A dialog that falls due while the slot is taken either waits for it
// (openWhenHomeIsFree: the rate prompts owed at launch or on the return from
// the store) or is dropped by its opener (the exit prompt, a second
// notification prompt).
#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}

class DialogSlot {
public:
    static bool isHomeBusy();
    static bool isPageBusy();
    // Runs `open` now when no prompt is up over the home, else at the first
    // check (every 0.1 s) after it has gone. The wait is a timer of `owner`
    // under `key`, so it ends with the owner; asking again replaces it.
    static void openWhenHomeIsFree(engine::Node* owner, const std::string& key,
                                   const std::function<void()>& open);
};
