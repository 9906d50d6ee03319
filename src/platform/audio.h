// Sound: clips by name, audio sources, positional one-shots and music tracks.
//
// A clip is named by its file: assets/sounds/NAME.ogg or assets/music/NAME.ogg (Ogg Vorbis). The
// sounds are synthesised by tools/sfxgen from the parameter files beside them. A missing clip logs
// one warning naming it and plays nothing. Headless runs (or a machine without a sound device) use
// a silent backend whose voices last exactly as long as their clips, so isPlaying behaves the same.
#pragma once

#include <string>
#include <string_view>

#include "math.h"
#include "object.h"
#include "reflect.h"

namespace rb {

class Audio {
public:
    // Seconds; 0 for a missing clip.
    static float ClipLength(std::string_view clip);
    static bool ClipExists(std::string_view clip);
    // The master volume of every sound and music, 0..1.
    static void SetMasterVolume(float v);
    static float masterVolume();
    // Voices sounding now (all sources and one-shots), for tests and probes.
    static int activeVoices();
    // True when sound reaches a device (false headless).
    static bool isAudible();
};

class AudioSource : public Component {
    RB_TYPE(AudioSource)
public:
    std::string clip;          // played by Play()
    float volume = 1;          // 0..1
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0;    // 0: flat; 1: panned by where the object is on screen

    void Play();               // restarts `clip` on this source's main voice
    // Another voice of this source; it does not interrupt the main voice.
    void PlayOneShot(std::string_view clip, float volumeScale = 1);
    void Stop();               // the main voice and every one-shot
    // Any voice of this source still sounding.
    bool isPlaying() const;
    // A one-shot at a world position, panned by where it is on screen; it owns no source.
    static void PlayClipAtPoint(std::string_view clip, Vector3 position, float volume = 1);

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// One music track at a time, looping by default.
class Music {
public:
    static void Play(std::string_view clip, bool loop = true, float volume = 1);
    static void Stop();
    static bool isPlaying();
    static const std::string& current();
};

}  // namespace rb
