// The sound facility: voices (a clip playing on behalf of a source, or on its own), clip files
// and music. Engine-internal; game code reads platform/audio.h.
//
// In a window it plays through SDL_mixer; headless, or when no sound device opens, a silent
// backend keeps the same voices and ends each when its clip's length has passed in real time.
//
// The sound device opens on a thread of its own, started by Init: reaching a sound server or
// waking the hardware takes time that the window and the first frames need more. The first call
// that needs the device (a voice, music, a query of it) waits for that thread, so nothing played
// early is lost or silenced. The system initialises after drawing, so no other SDL subsystem starts
// or stops while the thread runs. Without a device SDL's audio stays up until Shutdown: closing it
// waits for SDL's device watcher to wake, up to a tenth of a second that start-up used to pay.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/system.h"
#include "platform/object.h"

struct Mix_Chunk;
struct _Mix_Music;
struct SDL_Thread;

namespace rb {

struct ClipInfo {
    std::string name;
    std::string path;
    float length = 0;        // seconds
    Mix_Chunk* chunk = nullptr;  // loaded the first time it plays on a device
    bool chunkTried = false;
};

class AudioSystem : public EngineSystem {
public:
    static AudioSystem& Get();
    ~AudioSystem() override;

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
    // Whether sound reaches a device (waits for the device to open).
    bool audible() { return Device(); }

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
    // The device once its opening has ended (waiting for it if need be): true when sound plays.
    bool Device();
    void ApplyOpening();
    ClipInfo* Find(std::string_view name);
    Mix_Chunk* Chunk(ClipInfo& c);

    bool device_ = false;
    // While the device opens: the thread, and what it found (written by it, read after joining it).
    // An SDL thread, so that what SDL keeps per thread goes with it.
    SDL_Thread* opener_ = nullptr;
    std::atomic<bool> openEnded_{false};
    bool opened_ = false;
    bool subsystem_ = false;  // SDL's audio is up (with or without a device)
    std::string openFault_;
    std::map<std::string, std::unique_ptr<ClipInfo>, std::less<>> clips_;
    std::vector<Voice> voices_;
    std::vector<int> channelVoice_;  // which voice owns each mixer channel
    int nextVoice_ = 1;
    std::string musicName_;
    _Mix_Music* music_ = nullptr;
    double musicEnds_ = 0;
};

}  // namespace rb
