#include "engine/render/render_system.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/core/runtime.h"
#include "platform/debug.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// The list of world renderers
// ---------------------------------------------------------------------------------------------

namespace {
// Built at first use, so it does not depend on the order in which source files set up their
// statics.
std::vector<Renderer*>& RendererList() {
    static std::vector<Renderer*> list;
    return list;
}
// Raised before it is used, so a seq_ of 0 means never added.
std::uint64_t g_rendererSeq = 0;
}  // namespace

// Adding twice does nothing. seq_ is given once and survives removal, so a renderer switched off
// and on keeps its number although its place in the list changes.
void RenderWorld::Add(Renderer* r) {
    if (r->listIndex_ >= 0) return;
    if (r->seq_ == 0) r->seq_ = ++g_rendererSeq;
    r->listIndex_ = static_cast<int>(RendererList().size());
    RendererList().push_back(r);
}

// Takes constant time by moving the last entry into the gap, so the list's order is not the order
// of adding. An unlisted renderer is ignored, which lets OnDisable and OnDetach both call this.
void RenderWorld::Remove(Renderer* r) {
    auto& list = RendererList();
    int i = r->listIndex_;
    if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<std::size_t>(i)] != r) return;
    list[static_cast<std::size_t>(i)] = list.back();
    list[static_cast<std::size_t>(i)]->listIndex_ = i;
    list.pop_back();
    // Must come last: when r is itself the last entry, the lines above have just written its old
    // index back.
    r->listIndex_ = -1;
}

const std::vector<Renderer*>& RenderWorld::All() { return RendererList(); }

void RenderWorld::Clear() {
    // Without this, Add would take these renderers for listed and never put them back.
    for (Renderer* r : RendererList()) r->listIndex_ = -1;
    RendererList().clear();
}

void Renderer::OnEnable() { RenderWorld::Add(this); }
void Renderer::OnDisable() { RenderWorld::Remove(this); }
void Renderer::OnDetach() { RenderWorld::Remove(this); }

// ---------------------------------------------------------------------------------------------
// The system
// ---------------------------------------------------------------------------------------------

RenderSystem& RenderSystem::Get() {
    static RenderSystem sys;
    return sys;
}

EngineSystem& RenderFacility() { return RenderSystem::Get(); }

namespace {

// Captured frames waiting for a worker: eleven 1280 × 720 frames, two at 3840 × 2160.
constexpr std::size_t kCaptureQueueBytes = std::size_t{40} << 20;
}  // namespace

bool IsDrawing() { return RenderSystem::Get().drawing(); }
int Screen::width() { return RenderSystem::Get().width(); }
int Screen::height() { return RenderSystem::Get().height(); }

void RenderSystem::AddPass(int order, Pass pass, Cover covers) {
    passes_.push_back({order, std::move(pass), std::move(covers)});
    std::stable_sort(passes_.begin(), passes_.end(), [](const PassEntry& a, const PassEntry& b) { return a.order < b.order; });
}

void RenderSystem::Init(const EngineOptions& o) {
    // Lets Init be called again with other options. A failure further down leaves canvas_ null and
    // requests an end to the run with exit code 2.
    Shutdown();
    width_ = o.width;
    height_ = o.height;
    quit_ = false;
    captured_ = 0;
    captureDir_ = o.captureDir;
    // At least a millisecond: with zero, the loop in Capture that moves nextCapture_ past the
    // present would never end.
    captureEvery_ = std::max(1e-3, static_cast<double>(o.captureEvery));
    nextCapture_ = captureEvery_;
    if (o.headless) {
        if (captureDir_.empty()) return;  // nothing to look at: no drawing at all
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
        // This renderer draws straight into the surface, so the surface has to outlive it.
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_) {
            Debug::LogError(std::string("cannot create the off-screen renderer: ") + SDL_GetError());
            Runtime::Get().quitRequested = true;
            Runtime::Get().exitCode = 2;
            return;
        }
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Debug::LogError(std::string("cannot open a window (") + SDL_GetError() +
                            "); run with --headless where there is no display");
            Runtime::Get().quitRequested = true;
            Runtime::Get().exitCode = 2;
            return;
        }
        // Without a display SDL falls back to drivers that show nothing; a window nobody can see is
        // a fault, unless SDL_VIDEODRIVER asked for such a driver by name.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // SDL_GetHint also looks at the environment variable of that name, so either way of asking
        // counts.
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && *asked)) {
            // Undone here because Shutdown quits the video subsystem only when there is a window.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            Debug::LogError("no display found (DISPLAY and WAYLAND_DISPLAY name none that answers); run with --headless "
                            "where there is no display");
            Runtime::Get().quitRequested = true;
            Runtime::Get().exitCode = 2;
            return;
        }
        // Comes before any texture is made, since SDL applies this hint when it creates one.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        window_ = SDL_CreateWindow("Ragbrawl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        if (window_ && !renderer_) {
            Debug::LogWarning(std::string("no GPU renderer (") + SDL_GetError() + "); drawing in software");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        // Catches a failed window as well as two failed renderers. A window that did open stays
        // for Shutdown to destroy.
        if (!renderer_) {
            Debug::LogError(std::string("cannot open a window: ") + SDL_GetError());
            Runtime::Get().quitRequested = true;
            Runtime::Get().exitCode = 2;
            return;
        }
        // On a high-density display the output has more pixels than the window has units: 1280 ×
        // 720 may give 2560 × 1440. The canvas and the targets are sized in pixels.
        SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    }
    canvas_ = std::make_unique<Canvas>(renderer_, width_, height_);
    CreateTargets();
    if (!captureDir_.empty())
        writer_ = std::make_unique<FrameWriter>(FrameWriter::WorkersFor(std::thread::hardware_concurrency()), kCaptureQueueBytes);
}

// The order matters: queued frames are written while the writer still exists, textures and canvas
// go before the renderer they belong to, and the renderer before its surface or window. Handles
// are set to null, so a second call finds nothing to free.
void RenderSystem::Shutdown() {
    FlushCapture();
    writer_.reset();
    DestroyTargets();
    canvas_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (window_) {
        SDL_DestroyWindow(window_);
        if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        padsStarted_ = false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    window_ = nullptr;
    frameDrawn_ = false;
}

void RenderSystem::CreateTargets() {
    // The frame goes straight into the window's back buffer (or the headless surface); the blur's
    // targets are made when a blur is first drawn, at the size it needs.
    DestroyTargets();
}

void RenderSystem::DestroyTargets() {
    for (SDL_Texture** t : {&blurB_, &blurC_, &worldTarget_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
}

void RenderSystem::Resize(int w, int h) {
    if (w <= 0 || h <= 0 || (w == width_ && h == height_)) return;
    width_ = w;
    height_ = h;
    // The new size is kept even when nothing is drawn, so Screen reports it.
    if (!renderer_) return;
    if (surface_) {
        // Headless: a new surface and renderer of the new size.
        canvas_.reset();
        // Textures cannot outlive or change their renderer, so they go first, and CreateTargets
        // makes new ones below.
        DestroyTargets();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        canvas_ = std::make_unique<Canvas>(renderer_, w, h);
    } else {
        // The window's renderer is kept; only the canvas and the target textures take the new
        // size.
        canvas_->Resize(w, h);
    }
    CreateTargets();
}

void RenderSystem::WindowSize(int& w, int& h) const {
    // Window units, which on a high-density display are fewer than the pixels in width_ and
    // height_.
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    else { w = width_; h = height_; }
}

void RenderSystem::OnReset() {
    RenderWorld::Clear();
    // ReadPixels gives null until the next frame is drawn. captured_ is left alone, so file
    // numbers run on and later frames do not overwrite earlier ones.
    frameDrawn_ = false;
    nextCapture_ = captureEvery_;
}

void RenderSystem::AfterLateUpdate() {
    float dt = Time::deltaTime();
    // A system may destroy nothing here, but playing children can add to the list: iterate a copy.
    std::vector<Renderer*> list = RenderWorld::All();
    for (Renderer* r : list)
        if (auto* ps = ComponentAs<ParticleSystem>(r)) ps->Simulate(dt);
}

void RenderSystem::Render() {
    if (!canvas_) {
        for (auto& p : passes_) p.pass(nullptr);
        return;
    }
    DrawFrameInto(nullptr);
    // Until the present the back buffer holds the frame, so the capture reads it there.
    backBufferHoldsFrame_ = true;
    Capture();
    backBufferHoldsFrame_ = false;
    if (window_) {
        SDL_RenderPresent(renderer_);
        // Gamepads start after the first frame is on screen (scanning the input devices costs
        // milliseconds a person would wait for the window); pads already plugged in then arrive as
        // added devices like any other. They are optional: without them keys and touches still play.
        if (!padsStarted_) {
            padsStarted_ = true;
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Debug::Log(std::string("no gamepad support: ") + SDL_GetError());
        }
    }
}

void RenderSystem::DrawFrame() { DrawFrameInto(nullptr); }

namespace {
// Under the backgrounds: the main camera's colour, else a dark slate.
Color ClearColour() {
    Camera* cam = Camera::main();
    return cam ? cam->backgroundColor : Color::Bytes(40, 44, 56);
}
}  // namespace

void RenderSystem::DrawFrameInto(SDL_Texture* frameTarget) {
    if (!canvas_) return;
    Canvas& c = *canvas_;
    c.BeginFrame();
    // A pass that paints the whole screen hides all under it: none of that is drawn.
    for (std::size_t i = passes_.size(); i-- > 0;) {
        if (!passes_[i].covers || !passes_[i].covers()) continue;
        SDL_SetRenderTarget(renderer_, frameTarget);
        c.SetClip(nullptr);
        // A clear is nearly free, and leaves no undefined pixel should the cover end before it is drawn.
        c.Clear(ClearColour());
        for (std::size_t k = 0; k < passes_.size(); ++k) passes_[k].pass(k < i ? nullptr : &c);
        c.SetClip(nullptr);
        frameDrawn_ = true;
        return;
    }
    const BlurEffect* blur = nullptr;
    for (BlurEffect* b : FindObjectsOfType<BlurEffect>())
        if (b->enabled()) { blur = b; break; }
    float strength = 0;
    if (blur) {
        // What is blurred is smeared anyway: it is drawn small, straight into the blur's first step
        // (twice its last), which at the usual strengths is a small share of the screen's pixels.
        strength = std::clamp(blur->radius * static_cast<float>(height_) / 720.0f, 2.0f, 48.0f);
        int bw = std::max(1, static_cast<int>(static_cast<float>(width_) / strength));
        int bh = std::max(1, static_cast<int>(static_cast<float>(height_) / strength));
        int aw = std::min(width_, bw * 2), ah = std::min(height_, bh * 2);
        if (!EnsureTarget(worldTarget_, aw, ah) || !EnsureTarget(blurB_, bw, bh) || !EnsureTarget(blurC_, bw, bh)) blur = nullptr;
    }
    SDL_SetRenderTarget(renderer_, blur ? worldTarget_ : frameTarget);
    if (blur) {
        int tw = 0, th = 0;
        SDL_QueryTexture(worldTarget_, nullptr, nullptr, &tw, &th);
        SDL_RenderSetScale(renderer_, static_cast<float>(tw) / static_cast<float>(width_),
                           static_cast<float>(th) / static_cast<float>(height_));
    }
    c.SetClip(nullptr);
    DrawBackgrounds(c, ClearColour());
    for (auto& p : passes_)
        if (p.order < 0) p.pass(&c);
    DrawWorld(c);
    if (blur) {
        SDL_RenderSetScale(renderer_, 1, 1);
        SDL_SetRenderTarget(renderer_, frameTarget);
        c.SetClip(nullptr);
        DrawBlur(c, *blur, strength, frameTarget);
    }
    for (auto& p : passes_)
        if (p.order >= 0) p.pass(&c);
    c.SetClip(nullptr);
    frameDrawn_ = true;
}

void RenderSystem::DrawBackgrounds(Canvas& c, Color clearColor) {
    std::vector<ScreenBackground*> bgs = FindObjectsOfType<ScreenBackground>();
    std::stable_sort(bgs.begin(), bgs.end(), [](auto* a, auto* b) { return a->order < b->order; });
    bool first = true;
    for (ScreenBackground* bg : bgs) {
        if (!bg->enabled() || bg->sprite.empty()) continue;
        const SpriteInfo* info = SpriteLibrary::Info(bg->sprite);
        if (!info) continue;
        // Scaled to cover the screen, centred.
        float s = std::max(static_cast<float>(width_) / info->width, static_cast<float>(height_) / info->height);
        float w = info->width * s, h = info->height * s;
        TextureRef t = c.Sprite(bg->sprite, w, h);
        SDL_FRect dst{(static_cast<float>(width_) - w) * 0.5f, (static_cast<float>(height_) - h) * 0.5f, w, h};
        // The first backdrop, opaque, replaces every pixel: no clear under it (nor blending, as any
        // opaque picture at full alpha).
        if (first && !(t.opaque && bg->color.a >= 1)) c.Clear(clearColor);
        c.DrawTexture(t, dst, bg->color);
        first = false;
    }
    if (first) c.Clear(clearColor);
}

bool RenderSystem::EnsureTarget(SDL_Texture*& t, int w, int h) {
    int tw = 0, th = 0;
    if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    if (t && tw == w && th == h) return true;
    if (t) SDL_DestroyTexture(t);
    t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t != nullptr;
}

void RenderSystem::DrawBlur(Canvas&, const BlurEffect& blur, float strength, SDL_Texture* frameTarget) {
    // The world, drawn small, is scaled down once more with linear filtering, a few shifted copies
    // of it are averaged at that small size, and the result is drawn up over the screen once,
    // without blending: the screen's pixels are written once, the averaging costs a few thousand.
    SDL_SetTextureBlendMode(worldTarget_, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(renderer_, blurB_);
    SDL_RenderCopy(renderer_, worldTarget_, nullptr, nullptr);
    int bw = 0, bh = 0;
    SDL_QueryTexture(blurB_, nullptr, nullptr, &bw, &bh);
    SDL_SetRenderTarget(renderer_, blurC_);
    SDL_SetTextureBlendMode(blurB_, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(blurB_, 255, 255, 255);
    SDL_SetTextureAlphaMod(blurB_, 255);
    SDL_RenderCopy(renderer_, blurB_, nullptr, nullptr);
    // Shifted copies averaged in: alpha 1/2, 1/3, 1/4 keeps each an equal share. The shifts are
    // half the strength in screen pixels, so half a pixel of the small picture.
    SDL_SetTextureBlendMode(blurB_, SDL_BLENDMODE_BLEND);
    const float sx = static_cast<float>(bw) / static_cast<float>(width_), sy = static_cast<float>(bh) / static_cast<float>(height_);
    const float px = strength * 0.5f;
    const SDL_FPoint shifts[3] = {{px, px}, {-px, px}, {0, -px}};
    for (int i = 0; i < 3; ++i) {
        SDL_SetTextureAlphaMod(blurB_, static_cast<Uint8>(255 / (i + 2)));
        SDL_FRect d{(shifts[i].x - px) * sx, (shifts[i].y - px) * sy, static_cast<float>(bw) + 2 * px * sx, static_cast<float>(bh) + 2 * px * sy};
        SDL_RenderCopyF(renderer_, blurB_, nullptr, &d);
    }
    SDL_SetRenderTarget(renderer_, frameTarget);
    SDL_SetTextureBlendMode(blurC_, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(blurC_, blur.tint.R8(), blur.tint.G8(), blur.tint.B8());
    SDL_SetTextureAlphaMod(blurC_, 255);
    SDL_FRect full{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    SDL_RenderCopyF(renderer_, blurC_, nullptr, &full);
}

bool RenderSystem::ReadFrame(Uint32 format, void* pixels, int pitch) {
    if (!window_ || backBufferHoldsFrame_) return SDL_RenderReadPixels(renderer_, nullptr, format, pixels, pitch) == 0;
    // A window's back buffer is undefined after the present: the frame is drawn again, from the
    // same state, into a target of its own, read and let go (reading is rare: a shared picture).
    SDL_Texture* t = nullptr;
    if (!EnsureTarget(t, width_, height_)) return false;
    DrawFrameInto(t);
    int rc = SDL_RenderReadPixels(renderer_, nullptr, format, pixels, pitch);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(t);
    return rc == 0;
}

std::shared_ptr<Texture2D> RenderSystem::ReadPixels() {
    if (!renderer_ || !frameDrawn_) return nullptr;
    auto tex = std::make_shared<Texture2D>(width_, height_);
    if (!ReadFrame(SDL_PIXELFORMAT_RGBA32, tex->pixels().data(), width_ * 4)) {
        Debug::LogWarning(std::string("cannot read the screen: ") + SDL_GetError());
        return nullptr;
    }
    // The frame has no transparency.
    auto& px = tex->pixels();
    // RGBA32 means the bytes lie in memory as R, G, B, A on any machine, so alpha is every fourth
    // byte from index 3.
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    tex->Apply();
    return tex;
}

void RenderSystem::Capture() {
    if (captureDir_.empty() || !writer_ || !frameDrawn_) return;
    double t = Runtime::Get().clock().unscaledTime;
    // The 1e-6 forgives rounding in the added-up times. A late frame gives one file, not several:
    // with an interval of 0.1, a frame at 0.35 with 0.1 due is saved once, and the next is due at
    // 0.4.
    if (t + 1e-6 < nextCapture_) return;
    while (nextCapture_ <= t + 1e-6) nextCapture_ += captureEvery_;
    // Counted before the read, so a frame that cannot be read leaves a gap in the file numbers.
    ++captured_;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", captured_);
    std::string path = (std::filesystem::path(captureDir_) / name).string();
    // The frame's own format: the copy is all the main thread does; the rest is the writer's.
    std::vector<std::uint8_t> argb = writer_->Buffer(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    if (ReadFrame(SDL_PIXELFORMAT_ARGB8888, argb.data(), width_ * 4))
        writer_->Write(std::move(path), width_, height_, std::move(argb));
    else
        CaptureFault("cannot read the frame for " + path + ": " + SDL_GetError());
    // These may come from earlier frames, since the workers finish after Write has returned.
    for (const std::string& fault : writer_->TakeFaults()) CaptureFault(fault);
}

void RenderSystem::CaptureFault(const std::string& what) {
    // A full disk fails every frame after it: the first is said, the rest counted until the end.
    if (captureFaults_++ == 0) Debug::LogWarning(what);
}

void RenderSystem::FlushCapture() {
    if (!writer_) return;
    // Has to come before TakeFaults, or the faults of frames still being written would be missed.
    writer_->Flush();
    for (const std::string& fault : writer_->TakeFaults()) CaptureFault(fault);
    // One less, because CaptureFault has already logged the first.
    if (captureFaults_ > 1) Debug::LogWarning(std::to_string(captureFaults_ - 1) + " more captured frames could not be written");
    captureFaults_ = 0;
}

std::shared_ptr<Texture2D> ScreenCapture::ReadScreenPixels() {
    auto t = RenderSystem::Get().ReadPixels();
    if (!t) {
        // Static, so a game that reads the screen each frame gets the warning once.
        static bool warned = false;
        if (!warned) Debug::LogWarning("reading the screen: this run draws nothing (headless without --capture)");
        warned = true;
    }
    return t;
}

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
    auto t = ReadScreenPixels();
    // With nothing drawn, t is null: Save is not called and the result is false.
    return t && t->Save(path);
}

}  // namespace rb
