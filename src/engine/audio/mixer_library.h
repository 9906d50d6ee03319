// SDL_mixer, opened by the sound device's thread rather than linked: with its decoders (FLAC,
// MP3, Opus, MOD, MIDI and what they bring) it is about thirty libraries that the loader would
// otherwise map and relocate before the first frame of every run, headless ones included, which
// never play a sound. The browser build links it (a browser has no libraries to open).
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace rb {

struct MixerLibrary {
    int (*open_audio_device)(int frequency, Uint16 format, int channels, int chunksize, const char* device, int allowedChanges);
    int (*allocate_channels)(int numchans);
    void (*hook_music)(void (*mixFunc)(void* udata, Uint8* stream, int len), void* arg);
    Mix_Chunk* (*load_wav_rw)(SDL_RWops* src, int freesrc);
    void (*free_chunk)(Mix_Chunk* chunk);
    void (*close_audio)();

    // The library, opened on the first call from any thread (the sound device's, which opens it
    // before the device); null when it cannot be opened or lacks a function, with the reason in *why.
    static const MixerLibrary* Get(std::string* why = nullptr);
};

}  // namespace rb
