/*
 * Fills one process-wide table of SDL_mixer functions on first use and hands out a pointer to it.
 * The browser build takes the linked functions; elsewhere each is looked up by name in a library
 * opened at run time. The result, success or fault, stays in statics, so a failed opening is
 * reported again by later calls, not retried.
 */
#include "engine/audio/mixer_library.h"

#include <mutex>

#ifndef __EMSCRIPTEN__
#include "engine/core/shared_library.h"
#endif

namespace rb {

namespace {
#ifndef __EMSCRIPTEN__
template <class Fn>
bool Resolve(void* lib, const char* name, Fn& fn, std::string& why) {
    return ResolveSymbol(lib, "SDL_mixer", name, fn, why);
}
#endif
}  // namespace

const MixerLibrary* MixerLibrary::Get(std::string* why) {
    static std::once_flag once;
    static MixerLibrary lib;
    static bool ok = false;
    static std::string fault;
    std::call_once(once, [] {
#ifdef __EMSCRIPTEN__
        // Filled by position, so the order must match the members of MixerLibrary.
        lib = {Mix_OpenAudioDevice, Mix_AllocateChannels, Mix_HookMusic, Mix_LoadWAV_RW, Mix_FreeChunk, Mix_CloseAudio};
        ok = true;
#else
        // The name distributions give SDL_mixer 2's library, then the development link's.
        std::string why;
        void* handle = OpenSharedLibrary({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, why);
        if (!handle) {
            fault = "SDL_mixer cannot be opened (" + why + ")";
            return;
        }
        // A single & runs all six lookups even after one fails; ok needs every one.
        ok = Resolve(handle, "Mix_OpenAudioDevice", lib.open_audio_device, fault) &
             Resolve(handle, "Mix_AllocateChannels", lib.allocate_channels, fault) &
             Resolve(handle, "Mix_HookMusic", lib.hook_music, fault) & Resolve(handle, "Mix_LoadWAV_RW", lib.load_wav_rw, fault) &
             Resolve(handle, "Mix_FreeChunk", lib.free_chunk, fault) & Resolve(handle, "Mix_CloseAudio", lib.close_audio, fault);
        // On a failure the handle stays open: harmless, and nothing else may be using it.
#endif
    });
    if (!ok && why) *why = fault;
    return ok ? &lib : nullptr;
}

}  // namespace rb
