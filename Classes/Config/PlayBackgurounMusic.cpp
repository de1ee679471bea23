/*
 * Plays one-shot effects through a lazily created singleton, first swapping the packaged path for
 * a writable-folder copy if one can be opened.
 */
#include "Config/PlayBackgurounMusic.h"

#include <new>

#include "Config/PackDescription.h"
#include "Config/ResourcePath.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"

namespace {
PlayBackgurounMusic* s_instance = nullptr;
}

PlayBackgurounMusic* PlayBackgurounMusic::GetInstance() {
    // Never attached to a scene: the singleton keeps the creator's reference.
    if (!s_instance) {
        s_instance = new (std::nothrow) PlayBackgurounMusic();
        if (s_instance) s_instance->init();
    }
    // Null when the allocation failed; the next call then tries again.
    return s_instance;
}

// Pointers obtained earlier must not be used afterwards; the next GetInstance() builds a new
// object.
void PlayBackgurounMusic::resetForTests() {
    if (s_instance) s_instance->release();
    s_instance = nullptr;
}

void PlayBackgurounMusic::playSoundEffects(const std::string& name) {
    soundId = engine::AudioEngine::INVALID_AUDIO_ID;
    const std::string path = isUserDocumentsRes(PackDescription::kMusicFolder + name);
    soundId = engine::AudioEngine::play2d(path, false, 0.0f);
}

// With no usable copy, "kiv/res/common/music/click.mp3" comes back unchanged; otherwise the
// writable root is put before it.
std::string PlayBackgurounMusic::isUserDocumentsRes(const std::string& path) {
    return ResourcePath::writableOverride(path);
}
