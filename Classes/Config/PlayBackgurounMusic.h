// The one place that plays sound effects (from the music folder).
#pragma once

#include <string>

#include "engine/Node.h"

class PlayBackgurounMusic : public engine::Node {
public:
    static PlayBackgurounMusic* GetInstance();
    // Releases the singleton (tests only).
    static void resetForTests();

    // One-shot effect "kiv/res/common/music/" + name, or its writable-folder copy.
    void playSoundEffects(const std::string& name);
    std::string isUserDocumentsRes(const std::string& path);

    int getLastSoundId() const { return soundId; }

private:
    PlayBackgurounMusic() = default;
    int soundId = 0;
};
