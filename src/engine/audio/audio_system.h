// The sound facility: voices (a clip playing on behalf of a source, or on its own), clip files
// and music. Engine-internal; game code reads platform/audio.h.
//
// In a window it plays through a sound device opened with SDL_mixer. SDL_mixer decodes the clips;
// the mixing is ours (the mixer below, hooked in where SDL_mixer would play music): voices add up
// in floating point, a voice cap per clip keeps a burst of one sound from stacking, music ducks a
// little under loud effects, and a limiter on the sum keeps every peak under full scale, so the
// loudest moments of a fight never clip.
//
// Headless, or when no sound device opens, a silent backend keeps the same voices and ends each
// when its clip's length has passed in real time. With a capture file (`--capture-audio`), the
// mix is written as a WAV file: in a window what the device plays, headless exactly one frame's
// worth of sound per frame, so a seeded run captures the same sound every time.
//
// The sound device opens on a thread of its own, started by Init: opening SDL_mixer and its
// decoders (mixer_library.h), reaching a sound server or waking the hardware take time that the
// window and the first frames need more. The first call
// that needs the device (a voice, music, a query of it) waits for that thread, so nothing played
// early is lost or silenced, and no clip is decoded before the device and its decoders are up.
// Init first has SDL detect the CPU's features on the main thread: SDL does that lazily and
// without a lock, and when its first two callers were the opening thread and the first frame's
// text drawing, one of them could read the feature table half-filled and keep it so for the whole
// run: no audio converter, every clip failing to load with "Unrecognized audio format".
// The system initialises after drawing, so no other SDL subsystem starts or stops while the
// thread runs. Without a device SDL's audio stays up until Shutdown: closing it waits for SDL's
// device watcher to wake, up to a tenth of a second that start-up used to pay.
#pragma once

#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/system.h"
#include "platform/object.h"

struct Mix_Chunk;
struct SDL_Thread;

namespace rb {

struct MixerLibrary;

enum class AudioBus { Effects, Music };

struct ClipInfo {
    std::string name;
    std::string path;
    float length = 0;            // seconds
    AudioBus bus = AudioBus::Effects;
    Mix_Chunk* chunk = nullptr;  // decoded the first time it plays on a device
    int loadAttempts = 0;
    double retryAt = 0;          // real time of the next attempt after a failed one
};

// The sum of the voices, as the device or the capture file receives it. Called from the device's
// thread and the main thread alike: every public member locks.
class AudioMixer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    struct Voice {
        int id = 0;
        ObjectId owner;
        bool main = false;
        ClipInfo* clip = nullptr;
        const std::int16_t* samples = nullptr;  // interleaved stereo at kRate
        std::size_t frames = 0;
        std::size_t at = 0;
        bool loop = false;
        float left = 1, right = 1;              // gains with volume and pan
        bool playing = true;
    };

    // Adds a voice of a decoded clip; a clip already sounding kMaxVoicesPerClip times gives up its
    // oldest voice for it.
    void Add(const Voice& v);
    void StopOwner(ObjectId owner, bool mainOnly);
    void StopVoice(int id);
    bool OwnerPlaying(ObjectId owner);
    bool Playing(int id);
    int ActiveVoices();
    void Clear();
    // `frames` stereo frames of the mix into `out` (16-bit, interleaved), written to the capture
    // file too when one is open.
    void Render(std::int16_t* out, int frames);

    bool OpenCapture(const std::string& path);
    void CloseCapture();
    bool capturing() const { return capture_ != nullptr; }

    // How many voices of one clip sound at once: a burst of shots or hits is heard as a burst, not
    // as one sound growing louder with every repeat.
    static constexpr int kMaxVoicesPerClip = 3;
    // How far the limiter looks ahead, in frames: about 2 ms, the delay the mix plays with.
    static constexpr int kLookahead = 96;

private:
    void MixLocked(float* sum, int frames);
    void WriteCaptureHeader();

    std::mutex lock_;
    std::vector<Voice> voices_;
    std::vector<float> sum_;
    float limiterGain_ = 1;
    std::array<float, 2 * kLookahead> delay_{};
    std::array<float, kLookahead> wanted_ = Ones();
    std::size_t lookaheadAt_ = 0;
    float windowLowest_ = 1;
    static std::array<float, kLookahead> Ones() {
        std::array<float, kLookahead> a;
        a.fill(1.0f);
        return a;
    }
    float musicDuck_ = 1;
    std::FILE* capture_ = nullptr;
    std::uint64_t capturedFrames_ = 0;
    std::uint64_t headerWrittenAt_ = 0;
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
    bool OwnerPlaying(ObjectId owner);
    int activeVoices();
    // Whether sound reaches a device or a capture file (waits for the device to open).
    bool audible() { return Device(); }

    void PlayMusic(std::string_view clip, bool loop, float volume);
    void StopMusic();
    bool MusicPlaying();
    const std::string& musicName() const { return musicName_; }

    float master = 1;

private:
    struct SilentVoice {
        int id;
        ObjectId owner;
        bool main;
        double endsAt;  // real time it ends (infinity when looping)
    };
    double Now() const;
    // The device once its opening has ended (waiting for it if need be): true when sound is mixed.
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
    const MixerLibrary* mix_ = nullptr;  // SDL_mixer, opened by that thread before the device
    bool subsystem_ = false;  // SDL's audio is up (with or without a device)
    bool headlessCapture_ = false;  // the mix advances with the frames, not with a device
    std::string openFault_;
    std::string capturePath_;
    std::map<std::string, std::unique_ptr<ClipInfo>, std::less<>> clips_;
    std::vector<SilentVoice> silent_;
    AudioMixer mixer_;
    int nextVoice_ = 1;
    std::string musicName_;
    int musicVoice_ = 0;
};

}  // namespace rb
