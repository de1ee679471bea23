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

class DialogSlot {
public:
    static bool isTaken();
    // Runs `open` now when no dialog is up, else at the first check (every
    // 0.1 s) after it has gone. The wait is a timer of `owner` under `key`,
    // so it ends with the owner; asking again replaces it.
    static void openWhenFree(engine::Node* owner, const std::string& key, const std::function<void()>& open);
};
