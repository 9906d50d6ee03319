#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "engine/core/local_file.h"
#include "engine/core/runtime.h"
#include "platform/application.h"
#include "platform/audio.h"
#include "platform/debug.h"
#include "platform/render.h"
#include "platform/time.h"

namespace rb {

namespace {

// After drawing (400): SDL's video is up before the device starts opening on its own thread, and
// the device is closed before video goes.
[[maybe_unused]] const bool g_registered = [] {
    RegisterSystem(&AudioSystem::Get(), 420);
    return true;
}();

constexpr int kChannels = 32;  // voices at once; one more is dropped

std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }

// The music, the longest clip, is 145 KB; a clip is decoded whole into memory when it first plays,
// at about ten times its file's size.
constexpr std::size_t kMaxClipBytes = 4u << 20;

constexpr std::size_t kOggPageHeader = 27;        // "OggS" up to the segment count
constexpr std::size_t kOggLargestPage = 65307;    // a header, 255 segments of 255 bytes
constexpr std::size_t kVorbisIdentification = 30; // the first packet: "\1vorbis", version, channels, rate, ...

// The length of an Ogg Vorbis file, from the sample rate of its first packet and the position of its
// last page; a negative value when it is not one. The file is not decoded.
float OggLength(const std::vector<std::uint8_t>& file) {
    const std::size_t size = file.size();
    const unsigned char* head = file.data();
    if (size < kOggPageHeader + 1 + kVorbisIdentification) return -1;
    // The identification packet fills the first page alone, in one segment.
    if (std::memcmp(head, "OggS", 4) != 0 || head[26] != 1 || head[27] != kVorbisIdentification) return -1;
    const unsigned char* id = head + kOggPageHeader + 1;
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) return -1;
    const std::uint32_t rate = U32(id + 12);
    if (rate == 0) return -1;

    // Searched for from the end: the last page is the one whose header and segments end the file
    // exactly, which an "OggS" met by chance in the audio data would also have to do.
    const std::size_t tail = std::min(size, kOggLargestPage);
    const unsigned char* t = file.data() + (size - tail);
    for (std::size_t at = tail - kOggPageHeader + 1; at-- > 0;) {  // tail > kOggPageHeader: see `head`
        const unsigned char* p = t + at;
        if (std::memcmp(p, "OggS", 4) != 0 || at + kOggPageHeader + p[26] > tail) continue;
        std::size_t end = at + kOggPageHeader + p[26];
        for (int i = 0; i < p[26]; ++i) end += p[kOggPageHeader + i];
        if (end != tail) continue;
        std::uint64_t granule = 0;
        for (int i = 7; i >= 0; --i) granule = (granule << 8) | p[6 + i];
        // No packet ends on the page, or the file has no audio after its headers.
        if (granule == ~std::uint64_t{0} || granule == 0) return -1;
        return static_cast<float>(static_cast<double>(granule) / rate);
    }
    return -1;
}

}  // namespace

AudioSystem& AudioSystem::Get() {
    static AudioSystem sys;
    return sys;
}

// A program that never shut the system down still ends its opening thread.
AudioSystem::~AudioSystem() {
    if (opener_) SDL_WaitThread(opener_, nullptr);
}

void AudioSystem::Init(const EngineOptions& o) {
    Shutdown();
    // Headless, or a run that is already stopping (no window, a bad option): no device.
    if (o.headless || Runtime::Get().quitRequested) return;
    opened_ = false;
    openFault_.clear();
    openEnded_ = false;
    auto open = [](void* self) -> int {
        AudioSystem& a = *static_cast<AudioSystem*>(self);
        // SDL's error text is per thread: it is taken here, and said by the main thread. A failed
        // open leaves the subsystem up until Shutdown (see the header).
        a.subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!a.subsystem_ || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            a.openFault_ = SDL_GetError();
        } else {
            Mix_AllocateChannels(kChannels);
            a.opened_ = true;
        }
        a.openEnded_ = true;
        return 0;
    };
#ifdef __EMSCRIPTEN__
    // The browser's audio lives on the page's own thread (a worker has none to open): opened here,
    // where it is quick, since the page only starts it at the first touch or key.
    opener_ = nullptr;
#else
    opener_ = SDL_CreateThread(open, "sound device", this);
#endif
    if (!opener_) {
        // No thread to spare: open it here and now, as before.
        open(this);
        ApplyOpening();
    }
}

bool AudioSystem::Device() {
    if (!opener_) return device_;
    SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
    ApplyOpening();
    return device_;
}

void AudioSystem::ApplyOpening() {
    if (opened_) {
        channelVoice_.assign(kChannels, 0);
        device_ = true;
    } else {
        Debug::LogWarning("no sound device (" + openFault_ + "): playing silently");
    }
}

void AudioSystem::Shutdown() {
    Device();  // a device still opening is waited for, then closed
    voices_.clear();
    if (device_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        for (auto& [n, c] : clips_)
            if (c && c->chunk) Mix_FreeChunk(c->chunk);
        Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    clips_.clear();
    device_ = false;
    musicName_.clear();
}

void AudioSystem::OnReset() {
    if (device_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    voices_.clear();
    musicName_.clear();
}

double AudioSystem::Now() const { return static_cast<double>(Time::realtimeSinceStartup()); }

const ClipInfo* AudioSystem::Clip(std::string_view name) { return Find(name); }

ClipInfo* AudioSystem::Find(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.get();
    std::unique_ptr<ClipInfo> info;
    namespace fs = std::filesystem;
    std::string n(name);
    bool safe = !n.empty() && n.find("..") == std::string::npos && n.find('/') == std::string::npos && n.find('\\') == std::string::npos;
    std::string path;
    if (safe)
        for (const char* dir : {"sounds", "music"}) {
            std::string p = Application::assetPath() + "/" + dir + "/" + n + ".ogg";
            std::error_code ec;
            if (fs::exists(p, ec)) {
                path = p;
                break;
            }
        }
    if (path.empty()) {
        Debug::LogWarning("missing sound clip '" + n + "' (assets/sounds or assets/music): it plays nothing");
    } else if (LocalFile file = ReadRegularFile(path, kMaxClipBytes); !file) {
        Debug::LogWarning("sound clip '" + n + "' (" + path + ") is " + file.Why(kMaxClipBytes) + ": it plays nothing");
    } else {
        float len = OggLength(file.bytes);
        if (len < 0) {
            Debug::LogWarning("sound clip '" + n + "' (" + path + ") is not an Ogg Vorbis file: it plays nothing");
        } else {
            info = std::make_unique<ClipInfo>();
            info->name = n;
            info->path = path;
            info->length = len;
        }
    }
    ClipInfo* out = info.get();
    clips_.emplace(n, std::move(info));
    return out;
}

// Null, after one warning, when the file does not load.
Mix_Chunk* AudioSystem::Chunk(ClipInfo& c) {
    if (!c.chunkTried) {
        c.chunkTried = true;
        c.chunk = Mix_LoadWAV(c.path.c_str());
        if (!c.chunk) Debug::LogWarning("cannot load sound clip '" + c.name + "': " + Mix_GetError());
    }
    return c.chunk;
}

bool AudioSystem::Active(const Voice& v) const {
    if (v.channel >= 0)
        return v.channel < static_cast<int>(channelVoice_.size()) && channelVoice_[static_cast<std::size_t>(v.channel)] == v.id &&
               Mix_Playing(v.channel);
    return Now() < v.endsAt;
}

int AudioSystem::Play(std::string_view clip, float volume, bool loop, float pan, ObjectId owner, bool main) {
    ClipInfo* c = Find(clip);
    if (!c) return 0;
    Voice v{nextVoice_++, owner, main};
    if (Device()) {
        Mix_Chunk* chunk = Chunk(*c);
        if (!chunk) return 0;
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0) return 0;  // every channel busy: this one is dropped
        if (ch >= static_cast<int>(channelVoice_.size())) channelVoice_.resize(static_cast<std::size_t>(ch) + 1, 0);
        channelVoice_[static_cast<std::size_t>(ch)] = v.id;
        Mix_Volume(ch, static_cast<int>(std::lround(Mathf::Clamp01(volume * master) * MIX_MAX_VOLUME)));
        float p = Mathf::Clamp(pan, -1.0f, 1.0f);
        Mix_SetPanning(ch, static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - p))), static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + p))));
        v.channel = ch;
    } else {
        v.endsAt = loop ? std::numeric_limits<double>::infinity() : Now() + c->length;
    }
    voices_.push_back(v);
    return v.id;
}

void AudioSystem::StopOwner(ObjectId owner, bool mainOnly) {
    for (Voice& v : voices_) {
        if (!(v.owner == owner) || (mainOnly && !v.main)) continue;
        if (v.channel >= 0 && Active(v)) Mix_HaltChannel(v.channel);
        v.channel = -1;
        v.endsAt = 0;
    }
}

bool AudioSystem::OwnerPlaying(ObjectId owner) const {
    for (const Voice& v : voices_)
        if (v.owner == owner && Active(v)) return true;
    return false;
}

int AudioSystem::activeVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [this](const Voice& v) { return Active(v); }));
}

void AudioSystem::AfterLateUpdate() {
    // Taken up in the first frame after it opens (or fails, said then), so later voices never wait.
    if (opener_ && openEnded_) Device();
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [this](const Voice& v) { return !Active(v); }), voices_.end());
}

void AudioSystem::PlayMusic(std::string_view clip, bool loop, float volume) {
    StopMusic();
    const ClipInfo* c = Clip(clip);
    if (!c) return;
    musicName_ = c->name;
    if (Device()) {
        music_ = Mix_LoadMUS(c->path.c_str());
        if (!music_) {
            Debug::LogWarning("cannot play music '" + c->name + "': " + Mix_GetError());
            musicName_.clear();
            return;
        }
        Mix_VolumeMusic(static_cast<int>(std::lround(Mathf::Clamp01(volume * master) * MIX_MAX_VOLUME)));
        Mix_PlayMusic(music_, loop ? -1 : 1);
    } else {
        musicEnds_ = loop ? std::numeric_limits<double>::infinity() : Now() + c->length;
    }
}

void AudioSystem::StopMusic() {
    if (device_) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    musicEnds_ = 0;
    musicName_.clear();
}

bool AudioSystem::MusicPlaying() const {
    if (musicName_.empty()) return false;
    return device_ ? Mix_PlayingMusic() != 0 : Now() < musicEnds_;
}

// ---------------------------------------------------------------------------------------------
// The game's view
// ---------------------------------------------------------------------------------------------

float Audio::ClipLength(std::string_view clip) {
    const ClipInfo* c = AudioSystem::Get().Clip(clip);
    return c ? c->length : 0;
}
bool Audio::ClipExists(std::string_view clip) { return AudioSystem::Get().Clip(clip) != nullptr; }
void Audio::SetMasterVolume(float v) { AudioSystem::Get().master = Mathf::Clamp01(v); }
float Audio::masterVolume() { return AudioSystem::Get().master; }
int Audio::activeVoices() { return AudioSystem::Get().activeVoices(); }
bool Audio::isAudible() { return AudioSystem::Get().audible(); }

RB_REFLECT(AudioSource, Component) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("spatialBlend", &AudioSource::spatialBlend);
    t.Op("Play", &AudioSource::Play);
    t.Op("Stop", &AudioSource::Stop);
}

namespace {
float PanAt(Vector3 position) {
    Camera* cam = Camera::main();
    if (!cam) return 0;
    Vector3 s = cam->WorldToScreenPoint(position);
    return Mathf::Clamp(s.x / static_cast<float>(std::max(1, Screen::width())) * 2 - 1, -1.0f, 1.0f) * 0.8f;
}
}  // namespace

void AudioSource::Start() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    AudioSystem& a = AudioSystem::Get();
    a.StopOwner(id(), true);
    if (clip.empty()) return;
    a.Play(clip, volume, loop, spatialBlend > 0 ? PanAt(transform()->position()) * spatialBlend : 0, id(), true);
}

void AudioSource::PlayOneShot(std::string_view c, float volumeScale) {
    if (c.empty()) return;
    AudioSystem::Get().Play(c, volume * volumeScale, false, spatialBlend > 0 ? PanAt(transform()->position()) * spatialBlend : 0, id(), false);
}

void AudioSource::Stop() { AudioSystem::Get().StopOwner(id(), false); }
bool AudioSource::isPlaying() const { return AudioSystem::Get().OwnerPlaying(id()); }
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::PlayClipAtPoint(std::string_view c, Vector3 position, float volume) {
    AudioSystem::Get().Play(c, volume, false, PanAt(position), ObjectId{}, false);
}

void Music::Play(std::string_view clip, bool loop, float volume) { AudioSystem::Get().PlayMusic(clip, loop, volume); }
void Music::Stop() { AudioSystem::Get().StopMusic(); }
bool Music::isPlaying() { return AudioSystem::Get().MusicPlaying(); }
const std::string& Music::current() { return AudioSystem::Get().musicName(); }

}  // namespace rb
