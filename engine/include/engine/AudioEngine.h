// Sound effects. On the desktop nothing is played: each request is checked
// (the file must exist), logged and recorded for tests.
#pragma once

#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    struct Request {
        std::string path;  // as given
        bool loop;
        float volume;
        int id;  // INVALID_AUDIO_ID when the file is missing
    };
    // One-shot 2-D effect. Returns its id, or INVALID_AUDIO_ID (with one
    // "AUDIO: " line) when the file does not exist. Logs "AUDIO: play <path>
    // loop=<0|1> volume=<v>" for a started effect.
    static int play2d(const std::string& path, bool loop = false, float volume = 1.0f);
    static void stopAll();
    static const std::vector<Request>& requests();
    static void clearRequests();
};

}  // namespace engine
