#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_hints.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "engine/audio/mixer_library.h"
#include "engine/core/local_file.h"
#include "engine/core/runtime.h"
#include "platform/application.h"
#include "platform/audio.h"
#include "platform/debug.h"
#include "platform/render.h"
#include "platform/time.h"

namespace rb {

namespace {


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

// ---------------------------------------------------------------------------------------------
// The mixer
// ---------------------------------------------------------------------------------------------

namespace {

// The level of each bus before the sum. The clips are synthesised near full scale; a fight sums
// several at once (shots, hits, a blast, the music), and these leave the sum room to do so, so the
// limiter only shapes the rare peaks instead of squashing every moment of a fight.
constexpr float kEffectsGain = 0.32f;
constexpr float kMusicGain = 0.5f;
// The limiter: it looks a little ahead (the mix leaves it that much later) and lowers its gain over
// that time to what brings the coming peak down to the threshold, so a peak is turned down, never
// cut off; it gives the gain back over about 80 ms, slow enough not to pump on every shot, quick
// enough that the fight's next moment is not held down. The ceiling catches what the gain's glide
// leaves over (a few per cent of a peak at most) and is what no sample of the mix exceeds.
constexpr float kLimiterThreshold = 0.84f;
constexpr float kCeiling = 0.89f;  // 1 dB under full scale
constexpr float kLimiterAttack = 4.0f / AudioMixer::kLookahead;
constexpr float kLimiterRelease = 1.0f / (0.08f * AudioMixer::kRate);
// Music gives way a little while effects are loud (a mean square over a block above this level),
// so a fight reads over it; it returns over about half a second.
constexpr float kDuckThreshold = 0.02f;  // mean square of the effects bus, about −17 dBFS RMS
constexpr float kDuckedMusic = 0.6f;
constexpr float kDuckAttack = 0.3f;      // per block
constexpr float kDuckRelease = 0.05f;    // per block

void PutU32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

void AudioMixer::Add(const Voice& v) {
    std::lock_guard<std::mutex> g(lock_);
    int same = 0;
    Voice* oldest = nullptr;
    for (Voice& o : voices_)
        if (o.playing && o.clip == v.clip) {
            ++same;
            if (!oldest) oldest = &o;  // voices_ keeps the order they started in
        }
    if (same >= kMaxVoicesPerClip && oldest) oldest->playing = false;
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& o) { return !o.playing; }), voices_.end());
    voices_.push_back(v);
}

void AudioMixer::StopOwner(ObjectId owner, bool mainOnly) {
    std::lock_guard<std::mutex> g(lock_);
    for (Voice& v : voices_)
        if (v.owner == owner && (!mainOnly || v.main)) v.playing = false;
}

void AudioMixer::StopVoice(int id) {
    std::lock_guard<std::mutex> g(lock_);
    for (Voice& v : voices_)
        if (v.id == id) v.playing = false;
}

bool AudioMixer::OwnerPlaying(ObjectId owner) {
    std::lock_guard<std::mutex> g(lock_);
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.playing && v.owner == owner; });
}

bool AudioMixer::Playing(int id) {
    std::lock_guard<std::mutex> g(lock_);
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.playing && v.id == id; });
}

int AudioMixer::ActiveVoices() {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.playing; }));
}

void AudioMixer::Clear() {
    std::lock_guard<std::mutex> g(lock_);
    voices_.clear();
}

void AudioMixer::MixLocked(float* sum, int frames) {
    const std::size_t n = static_cast<std::size_t>(frames) * kChannels;
    std::fill(sum, sum + n, 0.0f);
    // Effects first, measured, then the music under them.
    double effectsPower = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const AudioBus bus = pass == 0 ? AudioBus::Effects : AudioBus::Music;
        if (bus == AudioBus::Music) {
            const float ms = static_cast<float>(effectsPower / static_cast<double>(n));
            const float target = ms > kDuckThreshold ? kDuckedMusic : 1.0f;
            musicDuck_ += (target - musicDuck_) * (target < musicDuck_ ? kDuckAttack : kDuckRelease);
        }
        const float busGain = bus == AudioBus::Effects ? kEffectsGain : kMusicGain * musicDuck_;
        for (Voice& v : voices_) {
            if (!v.playing || v.clip->bus != bus) continue;
            const float l = v.left * busGain / 32768.0f, r = v.right * busGain / 32768.0f;
            for (int f = 0; f < frames && v.playing; ++f) {
                if (v.at >= v.frames) {
                    if (!v.loop || v.frames == 0) {
                        v.playing = false;
                        break;
                    }
                    v.at = 0;
                }
                sum[2 * f] += v.samples[2 * v.at] * l;
                sum[2 * f + 1] += v.samples[2 * v.at + 1] * r;
                ++v.at;
            }
            if (!v.loop && v.at >= v.frames) v.playing = false;
        }
        if (bus == AudioBus::Effects)
            for (std::size_t i = 0; i < n; ++i) effectsPower += static_cast<double>(sum[i]) * sum[i];
    }
    // The limiter (see its constants). The window's lowest wanted gain is kept as it moves, and
    // looked for again only when the frame that held it leaves.
    for (int f = 0; f < frames; ++f) {
        const float peak = std::max(std::fabs(sum[2 * f]), std::fabs(sum[2 * f + 1]));
        const float wanted = peak > kLimiterThreshold ? kLimiterThreshold / peak : 1.0f;
        const std::size_t at = lookaheadAt_;
        const float outL = delay_[2 * at], outR = delay_[2 * at + 1];
        const float left = wanted_[at];
        delay_[2 * at] = sum[2 * f];
        delay_[2 * at + 1] = sum[2 * f + 1];
        wanted_[at] = wanted;
        lookaheadAt_ = (at + 1) % kLookahead;
        if (wanted <= windowLowest_) {
            windowLowest_ = wanted;
        } else if (left <= windowLowest_) {
            windowLowest_ = *std::min_element(wanted_.begin(), wanted_.end());
        }
        limiterGain_ += (windowLowest_ - limiterGain_) * (windowLowest_ < limiterGain_ ? kLimiterAttack : kLimiterRelease);
        sum[2 * f] = std::clamp(outL * limiterGain_, -kCeiling, kCeiling);
        sum[2 * f + 1] = std::clamp(outR * limiterGain_, -kCeiling, kCeiling);
    }
}

void AudioMixer::Render(std::int16_t* out, int frames) {
    std::lock_guard<std::mutex> g(lock_);
    const std::size_t n = static_cast<std::size_t>(frames) * kChannels;
    if (sum_.size() < n) sum_.resize(n);
    MixLocked(sum_.data(), frames);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(sum_[i], -1.0f, 1.0f) * 32767.0f));
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.playing; }), voices_.end());
    if (capture_) {
        // Little-endian 16-bit samples, as the WAV header says.
        if (std::fwrite(out, sizeof(std::int16_t), n, capture_) != n) {
            std::fclose(capture_);
            capture_ = nullptr;
            return;
        }
        capturedFrames_ += static_cast<std::uint64_t>(frames);
        // The header follows every second of sound, so a run that is killed leaves a playable file.
        if (capturedFrames_ - headerWrittenAt_ >= kRate) WriteCaptureHeader();
    }
}

bool AudioMixer::OpenCapture(const std::string& path) {
    std::lock_guard<std::mutex> g(lock_);
    capture_ = std::fopen(path.c_str(), "wb");
    if (!capture_) return false;
    capturedFrames_ = 0;
    WriteCaptureHeader();
    return true;
}

void AudioMixer::CloseCapture() {
    std::lock_guard<std::mutex> g(lock_);
    if (!capture_) return;
    WriteCaptureHeader();
    std::fclose(capture_);
    capture_ = nullptr;
}

void AudioMixer::WriteCaptureHeader() {
    const std::uint32_t data = static_cast<std::uint32_t>(std::min<std::uint64_t>(capturedFrames_ * kChannels * 2, 0xFFFFFFF0u));
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU32(h + 20, 1 | (kChannels << 16));                     // PCM, channels
    PutU32(h + 24, kRate);
    PutU32(h + 28, kRate * kChannels * 2);                     // bytes a second
    PutU32(h + 32, (kChannels * 2) | (16 << 16));              // block size, bits
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, data);
    const long end = std::ftell(capture_);
    std::fseek(capture_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, capture_);
    std::fflush(capture_);
    if (end > static_cast<long>(sizeof h)) std::fseek(capture_, end, SEEK_SET);
    headerWrittenAt_ = capturedFrames_;
}

// ---------------------------------------------------------------------------------------------
// The system
// ---------------------------------------------------------------------------------------------

namespace {

// SDL_mixer's music hook: the whole mix is ours (no SDL_mixer channel or music plays), written
// over the silence SDL_mixer starts each buffer with.
void SDLCALL MixHook(void* mixer, Uint8* stream, int len) {
    static_cast<AudioMixer*>(mixer)->Render(reinterpret_cast<std::int16_t*>(stream), len / (AudioMixer::kChannels * 2));
}

// Headless with a capture file: the device that only decodes. Its thread asks for buffers too;
// it gets silence, and the mix advances with the frames instead.
void SDLCALL SilenceHook(void*, Uint8* stream, int len) { std::memset(stream, 0, static_cast<std::size_t>(len)); }

// One frame of a headless run is 1/60 s of sound.
constexpr int kHeadlessFrameSamples = AudioMixer::kRate / 60;
// A clip that failed to decode is tried again this often, this many times in all.
constexpr double kRetryAfter = 1.0;
constexpr int kLoadAttempts = 3;

}  // namespace

AudioSystem& AudioSystem::Get() {
    static AudioSystem sys;
    return sys;
}

EngineSystem& AudioFacility() { return AudioSystem::Get(); }

// A program that never shut the system down still ends its opening thread.
AudioSystem::~AudioSystem() {
    if (opener_) SDL_WaitThread(opener_, nullptr);
}

void AudioSystem::Init(const EngineOptions& o) {
    Shutdown();
    capturePath_ = o.audioCapture;
    headlessCapture_ = o.headless && !capturePath_.empty();
    // Headless without a capture, or a run that is already stopping (no window, a bad option): no device.
    if ((o.headless && !headlessCapture_) || Runtime::Get().quitRequested) return;
    opened_ = false;
    openFault_.clear();
    openEnded_ = false;
    // See the header: SDL's lazy CPU detection is not safe on two threads at once.
    (void)SDL_HasSSE2();
    if (headlessCapture_) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    auto open = [](void* self) -> int {
        AudioSystem& a = *static_cast<AudioSystem*>(self);
        std::string why;
        const MixerLibrary* mix = MixerLibrary::Get(&why);
        if (!mix) {
            a.openFault_ = why;
            a.openEnded_ = true;
            return 0;
        }
        // SDL's error text is per thread: it is taken here, and said by the main thread. A failed
        // open leaves the subsystem up until Shutdown (see the header).
        a.subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        // No format change allowed: SDL converts for a device that wants another, and the mixer
        // always writes 16-bit stereo at its rate.
        if (!a.subsystem_ || mix->open_audio_device(AudioMixer::kRate, AUDIO_S16SYS, AudioMixer::kChannels, 1024, nullptr, 0) != 0) {
            a.openFault_ = SDL_GetError();
        } else {
            mix->allocate_channels(0);
            if (a.headlessCapture_) mix->hook_music(SilenceHook, nullptr);
            else mix->hook_music(MixHook, &a.mixer_);
            a.mix_ = mix;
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
        device_ = true;
        if (!capturePath_.empty() && !mixer_.OpenCapture(capturePath_))
            Debug::LogWarning("cannot write the sound capture '" + capturePath_ + "': " + std::strerror(errno));
    } else {
        Debug::LogWarning("no sound device (" + openFault_ + "): playing silently");
    }
}

void AudioSystem::Shutdown() {
    Device();  // a device still opening is waited for, then closed
    silent_.clear();
    if (device_) {
        mix_->hook_music(nullptr, nullptr);  // waits for the device's thread to leave the mixer
        mixer_.Clear();
        mixer_.CloseCapture();
        for (auto& [n, c] : clips_)
            if (c && c->chunk) mix_->free_chunk(c->chunk);
        mix_->close_audio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (headlessCapture_) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
    subsystem_ = false;
    headlessCapture_ = false;
    clips_.clear();
    device_ = false;
    mix_ = nullptr;
    musicName_.clear();
    musicVoice_ = 0;
}

void AudioSystem::OnReset() {
    mixer_.Clear();
    silent_.clear();
    musicName_.clear();
    musicVoice_ = 0;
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
    AudioBus bus = AudioBus::Effects;
    if (safe)
        for (const char* dir : {"sounds", "music"}) {
            std::string p = Application::assetPath() + "/" + dir + "/" + n + ".ogg";
            std::error_code ec;
            if (fs::exists(p, ec)) {
                path = p;
                bus = std::strcmp(dir, "music") == 0 ? AudioBus::Music : AudioBus::Effects;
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
            info->bus = bus;
        }
    }
    ClipInfo* out = info.get();
    clips_.emplace(n, std::move(info));
    return out;
}

// Null when the clip does not decode (yet): a failure is said once and tried again a few times,
// a second apart, before the clip is given up for the run.
Mix_Chunk* AudioSystem::Chunk(ClipInfo& c) {
    if (c.chunk || c.loadAttempts >= kLoadAttempts || Now() < c.retryAt) return c.chunk;
    ++c.loadAttempts;
    c.chunk = mix_->load_wav_rw(SDL_RWFromFile(c.path.c_str(), "rb"), 1);
    if (!c.chunk) {
        c.retryAt = Now() + kRetryAfter;
        if (c.loadAttempts == 1)
            Debug::LogWarning("cannot load sound clip '" + c.name + "': " + Mix_GetError() + " (trying again)");
        else if (c.loadAttempts == kLoadAttempts)
            Debug::LogWarning("sound clip '" + c.name + "' still does not load: it plays nothing");
    }
    return c.chunk;
}

int AudioSystem::Play(std::string_view clip, float volume, bool loop, float pan, ObjectId owner, bool main) {
    ClipInfo* c = Find(clip);
    if (!c) return 0;
    const int id = nextVoice_++;
    if (Device()) {
        Mix_Chunk* chunk = Chunk(*c);
        if (!chunk) return 0;
        AudioMixer::Voice v;
        v.id = id;
        v.owner = owner;
        v.main = main;
        v.clip = c;
        v.samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        v.frames = chunk->alen / (AudioMixer::kChannels * 2);
        v.loop = loop;
        // Equal loudness across the pan: the far side falls off, the near side stays.
        const float p = Mathf::Clamp(pan, -1.0f, 1.0f);
        const float gain = Mathf::Clamp01(volume * master);
        v.left = gain * std::min(1.0f, 1 - p);
        v.right = gain * std::min(1.0f, 1 + p);
        mixer_.Add(v);
    } else {
        silent_.push_back({id, owner, main, loop ? std::numeric_limits<double>::infinity() : Now() + c->length});
    }
    return id;
}

void AudioSystem::StopOwner(ObjectId owner, bool mainOnly) {
    if (device_) mixer_.StopOwner(owner, mainOnly);
    for (SilentVoice& v : silent_)
        if (v.owner == owner && (!mainOnly || v.main)) v.endsAt = 0;
}

bool AudioSystem::OwnerPlaying(ObjectId owner) {
    if (device_) return mixer_.OwnerPlaying(owner);
    const double now = Now();
    return std::any_of(silent_.begin(), silent_.end(), [&](const SilentVoice& v) { return v.owner == owner && now < v.endsAt; });
}

int AudioSystem::activeVoices() {
    if (device_) return mixer_.ActiveVoices();
    const double now = Now();
    return static_cast<int>(std::count_if(silent_.begin(), silent_.end(), [&](const SilentVoice& v) { return now < v.endsAt; }));
}

void AudioSystem::AfterLateUpdate() {
    // Taken up in the first frame after it opens (or fails, said then), so later voices never wait.
    if (opener_ && openEnded_) Device();
    if (device_ && headlessCapture_) {
        std::int16_t frame[kHeadlessFrameSamples * AudioMixer::kChannels];
        mixer_.Render(frame, kHeadlessFrameSamples);
    }
    const double now = Now();
    silent_.erase(std::remove_if(silent_.begin(), silent_.end(), [&](const SilentVoice& v) { return now >= v.endsAt; }), silent_.end());
}

void AudioSystem::PlayMusic(std::string_view clip, bool loop, float volume) {
    StopMusic();
    musicVoice_ = Play(clip, volume, loop, 0, ObjectId{}, true);
    if (musicVoice_) musicName_ = std::string(clip);
}

void AudioSystem::StopMusic() {
    if (device_) mixer_.StopVoice(musicVoice_);
    for (SilentVoice& v : silent_)
        if (v.id == musicVoice_) v.endsAt = 0;
    musicVoice_ = 0;
    musicName_.clear();
}

bool AudioSystem::MusicPlaying() {
    if (!musicVoice_) return false;
    if (device_) return mixer_.Playing(musicVoice_);
    const double now = Now();
    return std::any_of(silent_.begin(), silent_.end(), [&](const SilentVoice& v) { return v.id == musicVoice_ && now < v.endsAt; });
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
