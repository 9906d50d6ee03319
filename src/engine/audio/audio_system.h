// The sound facility: voices (a clip playing on behalf of a source, or on its own), clip files
// and music. Engine-internal; game code reads platform/audio.h.
//
// In a window it plays through SDL_mixer; headless, or when no sound device opens, a silent
// backend keeps the same voices and ends each when its clip's length has passed in real time.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/system.h"
#include "platform/object.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace rb {

struct ClipInfo {
    std::string name;
    std::string path;
    float length = 0;        // seconds
    Mix_Chunk* chunk = nullptr;
};

class AudioSystem : public EngineSystem {
public:
    static AudioSystem& Get();

    const char* Name() const override { return "audio"; }
    void Init(const EngineOptions& o) override;
    void Shutdown() override;
    void AfterLateUpdate() override;
    void OnReset() override;

    // The clip's record; null (one warning naming it) when no file has that name.
    const ClipInfo* Clip(std::string_view name);
    // A new voice; 0 when the clip is missing. pan: −1 left … 1 right.
    int Play(std::string_view clip, float volume, bool loop, float pan, ObjectId owner, bool main);
    void StopOwner(ObjectId owner, bool mainOnly);
    bool OwnerPlaying(ObjectId owner) const;
    int activeVoices() const;
    bool audible() const { return device_; }

    void PlayMusic(std::string_view clip, bool loop, float volume);
    void StopMusic();
    bool MusicPlaying() const;
    const std::string& musicName() const { return musicName_; }

    float master = 1;

private:
    struct Voice {
        int id;
        ObjectId owner;
        bool main;
        int channel = -1;      // SDL_mixer channel, −1 silent
        double endsAt = 0;     // silent backend: real time it ends (infinity when looping)
    };
    bool Active(const Voice& v) const;
    double Now() const;

    bool device_ = false;
    std::map<std::string, std::unique_ptr<ClipInfo>, std::less<>> clips_;
    std::vector<Voice> voices_;
    std::vector<int> channelVoice_;  // which voice owns each mixer channel
    int nextVoice_ = 1;
    std::string musicName_;
    _Mix_Music* music_ = nullptr;
    double musicEnds_ = 0;
};

}  // namespace rb
