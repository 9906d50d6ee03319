// The drawing facility: the window (or the off-screen surface of headless captures), the frame's
// passes, the list of world renderers, and PNG capture. Engine-internal.
//
// A frame (Render, after destruction): background pictures and the passes ordered below zero, the
// world through the main camera, the blur of all that when a BlurEffect is on, then the passes
// ordered above zero (widgets, the immediate-mode pass), capture, present. A window's frame is drawn
// straight into its back buffer; only the blurred part goes through targets, drawn small.
// A pass that says it covers the whole screen this frame (a full-screen advert) hides the rest:
// only it and the passes above it draw.
// Headless without --capture nothing is drawn; passes still run with a null canvas, so widgets
// and the immediate-mode pass keep answering touches.
// A captured frame is copied off the renderer at once and compressed to its PNG file on worker
// threads (FrameWriter); Shutdown waits until every file is written.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/render/canvas.h"
#include "engine/render/frame_writer.h"
#include "platform/render.h"

namespace rb {

class RenderWorld {
public:
    static void Add(Renderer* r);
    static void Remove(Renderer* r);
    static const std::vector<Renderer*>& All();
    static void Clear();
};

// The widget toolkit draws renderers that sit under an interface root itself; the world pass skips
// those for which this test is true.
void SetInterfaceRendererTest(std::function<bool(const Component*)> fn);

class RenderSystem : public EngineSystem {
public:
    static RenderSystem& Get();

    const char* Name() const override { return "render"; }
    void Init(const EngineOptions& o) override;
    void Shutdown() override;
    void AfterLateUpdate() override;
    void Render() override;
    void OnReset() override;
    bool WantsQuit() override { return quit_; }

    // A pass draws into the canvas (null when this run does not draw). Passes with order < 0 are
    // drawn before the world and blurred with it; those with order > 0 after it.
    // `covers`, when given, says (before the frame is drawn) whether the pass will paint every pixel
    // of this frame opaque, as a full-screen advert does: the frame then draws nothing under it,
    // and the passes below it run with a null canvas, as in a run that draws nothing. It is asked
    // once a frame on the main thread and must not change what the game does.
    using Pass = std::function<void(Canvas*)>;
    using Cover = std::function<bool()>;
    void AddPass(int order, Pass pass, Cover covers = nullptr);

    bool drawing() const { return canvas_ != nullptr; }
    Canvas* canvas() const { return canvas_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The window was resized, or a test wants another size (headless).
    void Resize(int w, int h);
    void RequestQuit() { quit_ = true; }
    bool windowed() const { return window_ != nullptr; }
    // The window's size in points, for converting mouse positions to pixels.
    void WindowSize(int& w, int& h) const;

    // Draws a frame now (used by Render and by benchmarks).
    void DrawFrame();
    // The last frame drawn, or null.
    std::shared_ptr<Texture2D> ReadPixels();
    // Frames taken by --capture so far (their files may still be being written).
    int capturedFrames() const { return captured_; }
    // Waits until every captured frame is in its file; says what could not be written.
    void FlushCapture();

private:
    void CreateTargets();
    void DestroyTargets();
    void DrawWorld(Canvas& c);
    // The screen cleared to `clearColor` (unless an opaque backdrop covers it) and the backdrops.
    void DrawBackgrounds(Canvas& c, Color clearColor);
    // Draws a frame into `target` (null: the window's back buffer or the headless surface).
    void DrawFrameInto(SDL_Texture* target);
    void DrawBlur(Canvas& c, const BlurEffect& blur, float strength, SDL_Texture* frameTarget);
    // A render target of w × h pixels in `t`, made again when its size differs; false when none can be made.
    bool EnsureTarget(SDL_Texture*& t, int w, int h);
    void Capture();
    // The frame as drawn so far into `pixels` (rows of `pitch` bytes) in an SDL pixel format.
    bool ReadFrame(Uint32 format, void* pixels, int pitch);
    void CaptureFault(const std::string& what);

    struct PassEntry {
        int order;
        Pass pass;
        Cover covers;
    };
    std::vector<PassEntry> passes_;
    std::unique_ptr<Canvas> canvas_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;   // headless: the frame itself
    SDL_Texture* blurB_ = nullptr;       // the blur's smallest step
    SDL_Texture* blurC_ = nullptr;       // its shifted copies averaged, at the same small size
    SDL_Texture* worldTarget_ = nullptr; // the blurred part of the frame, drawn small
    bool backBufferHoldsFrame_ = false;  // between drawing a frame and presenting it
    int width_ = 1280, height_ = 720;
    bool quit_ = false;
    bool frameDrawn_ = false;
    bool padsStarted_ = false;  // the gamepad subsystem, started after the first present
    std::string captureDir_;
    double captureEvery_ = 1;
    double nextCapture_ = 0;
    int captured_ = 0;
    std::unique_ptr<FrameWriter> writer_;
    int captureFaults_ = 0;  // frames not written since the last flush; the first is said at once
};

}  // namespace rb
