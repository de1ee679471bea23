// Sound effects on the desktop: nothing is played, but every request is
// checked and recorded so tests and logs show what the app asked for.
#include "engine/AudioEngine.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// The record is for tests; a long session must not grow it without bound.
constexpr size_t kMaxRecorded = 4096;

std::vector<AudioEngine::Request>& record() {
    static std::vector<AudioEngine::Request> requests;
    return requests;
}

int s_nextId = 1;

}  // namespace

int AudioEngine::play2d(const std::string& path, bool loop, float volume) {
    auto& requests = record();
    if (requests.size() >= kMaxRecorded)
        requests.erase(requests.begin(), requests.begin() + kMaxRecorded / 2);

    FileUtils* fu = FileUtils::getInstance();
    const std::string full = path.empty() ? std::string() : fu->fullPathForFilename(path);
    int id = INVALID_AUDIO_ID;
    if (full.empty() || !fu->isFileExist(full)) {
        log("AUDIO: cannot play %s: no such file", path.c_str());
    } else {
        id = s_nextId++;
        log("AUDIO: play %s loop=%d volume=%g", path.c_str(), loop ? 1 : 0, static_cast<double>(volume));
    }
    requests.push_back(Request{path, loop, volume, id});
    return id;
}

void AudioEngine::stopAll() {}

const std::vector<AudioEngine::Request>& AudioEngine::requests() { return record(); }

void AudioEngine::clearRequests() { record().clear(); }

}  // namespace engine
