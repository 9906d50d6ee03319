// Drawing the world: the camera, sprite/line/particle renderers, sorting layers, the full-screen
// background, the blur of the world view, pictures decoded from bytes and screen captures.
//
// [SECTION] Screen and sorting layers
// [SECTION] Camera          — orthographic, looks along its forward axis (+x in the arena)
// [SECTION] Renderers       — SpriteRenderer, LineRenderer
// [SECTION] ParticleSystem  — bursts and rates, lifetime, speed, size and colour over life, gravity
// [SECTION] Screen effects  — ScreenBackground, BlurEffect
// [SECTION] Pictures        — Texture2D, ScreenCapture
//
// Conventions: the arena is the plane x = 0, +y is up and +z is the screen's left (the usual
// camera sits at x < 0 with rotation (0, 90, 0)). Screen points are pixels with the origin at the
// bottom left and y up; the immediate-mode pass (gui.h) uses the top left and y down.
// Pictures are SVG files assets/sprites/NAME.svg, rasterised at the size they are drawn at; a
// missing picture logs one warning naming it and draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "math.h"
#include "object.h"
#include "reflect.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// [SECTION] Screen and sorting layers
// ---------------------------------------------------------------------------------------------

class Screen {
public:
    // The drawing surface in pixels (--size, or the window's size as it is resized).
    static int width();
    static int height();
};

// Back to front: "Background", "默认" (the default; "Default" names it too), "Top".
class SortingLayer {
public:
    static constexpr const char* kBackground = "Background";
    static constexpr const char* kDefault = "默认";
    static constexpr const char* kTop = "Top";
    // The layer's place in the drawing order; an unknown name logs one warning and reads as "默认".
    static int GetLayerValueFromName(std::string_view name);
    static const std::vector<std::string>& layers();
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Camera
// ---------------------------------------------------------------------------------------------

class Camera : public Component {
    RB_TYPE(Camera)
public:
    float orthographicSize = 5;                           // half the view's height, world units
    Color backgroundColor = Color::Bytes(40, 44, 56);     // behind everything when no background picture covers it
    int depth = 0;                                        // among several cameras the highest depth is main

    // The enabled camera on an active object tagged "MainCamera", else the enabled one of highest
    // depth; null when the scene has none.
    static Camera* main();

    // Pixels, origin bottom left, y up; z is the distance in front of the camera along its forward axis.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The inverse: screen pixels (x, y) at the distance z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    int pixelWidth() const { return Screen::width(); }
    int pixelHeight() const { return Screen::height(); }
    float aspect() const;
    // World units per screen pixel.
    float unitsPerPixel() const;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Renderers
// ---------------------------------------------------------------------------------------------

// The base of what the camera draws. Drawn back to front by sorting layer, then sortingOrder,
// then distance from the camera (farther first), then creation order.
class Renderer : public Component {
    RB_TYPE(Renderer)
public:
    std::string sortingLayerName = SortingLayer::kDefault;
    int sortingOrder = 0;

    int sortingLayerValue() const { return SortingLayer::GetLayerValueFromName(sortingLayerName); }
    // The renderer draws when its component is enabled and its object active (SetEnabled).

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDetach() override;

private:
    friend class RenderWorld;
    friend class RenderSystem;
    int listIndex_ = -1;
    std::uint64_t seq_ = 0;
};

// A picture by name in the object's local x-y plane, centred on it: in the arena give the object
// rotation (0, 90, 0) to face the camera (or (0, -90, 0) for the mirror image).
class SpriteRenderer : public Renderer {
    RB_TYPE(SpriteRenderer)
public:
    std::string sprite;            // assets/sprites/NAME.svg; empty draws nothing
    Color color = Color::white();
    Vector2 size;                  // world units; zero: the picture's own pixel size / pixelsPerUnit
    float pixelsPerUnit = 100;
    bool flipX = false, flipY = false;

    // The size drawn before the object's scale: `size`, or the picture's own size.
    Vector2 drawnSize() const;
};

// A thick line through points, with round ends and joints, colours blended from start to end.
class LineRenderer : public Renderer {
    RB_TYPE(LineRenderer)
public:
    std::vector<Vector3> positions;  // world points, or local ones when useWorldSpace is false
    Color startColor = Color::white();
    Color endColor = Color::white();
    float startWidth = 0.12f;        // world units
    float endWidth = 0.12f;
    bool useWorldSpace = true;
    bool roundCaps = true;           // round ends and joints

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
    void SetPosition(int i, Vector3 p);
    Vector3 GetPosition(int i) const;
    void SetColors(Color start, Color end) { startColor = start; endColor = end; }
    // The i-th point in world space.
    Vector3 WorldPoint(int i) const;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] ParticleSystem
// ---------------------------------------------------------------------------------------------

struct ParticleBurst {
    RB_RECORD(ParticleBurst)
    float time = 0;   // seconds after Play
    int count = 10;
};

enum class ParticleShape : int { Cone, Sphere, Circle };
RB_ENUM_NAMES(ParticleShape, "Cone", "Sphere", "Circle")

enum class ParticleStopBehavior : int { StopEmitting, StopEmittingAndClear };
RB_ENUM_NAMES(ParticleStopBehavior, "StopEmitting", "StopEmittingAndClear")

// Particles live in world space (or in the interface's reference layout when the system sits
// under an interface root, widgets.h). They advance with game time after every LateUpdate.
// Cone: along the object's forward axis (LookAt aims it), within `shapeAngle` degrees;
// Sphere: any direction; Circle: any direction in the arena plane (y-z).
class ParticleSystem : public Renderer {
    RB_TYPE(ParticleSystem)
public:
    // main
    float duration = 1;                 // seconds of emission per play
    bool looping = false;
    bool playOnAwake = true;
    float startLifetimeMin = 1, startLifetimeMax = 1;
    float startSpeedMin = 2, startSpeedMax = 2;
    float startSizeMin = 0.1f, startSizeMax = 0.1f;
    Color startColor = Color::white();  // each particle's colour at birth (SetStartColor changes it)
    float gravityModifier = 0;          // × 9.81 downwards
    float drag = 0;                     // fraction of speed lost per second
    int maxParticles = 1000;
    // emission
    float rateOverTime = 10;            // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    // shape
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;              // cone half-angle, degrees
    float shapeRadius = 0;              // particles start this far from the centre at most
    // over lifetime: the birth colour is multiplied by the blend from colorStart to colorEnd
    Color colorStart = Color::white();
    Color colorEnd = Color::white();
    AnimationCurve sizeOverLifetime;    // multiplies the start size; empty keeps it
    std::string sprite = "particle";    // picture of one particle

    // Starts emitting from the beginning when not already emitting (and the children with it).
    void Play(bool withChildren = true);
    // Stops emitting; with StopEmitting the particles already out live on.
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    void Emit(int count);
    void SetStartColor(Color c) { startColor = c; }
    void PlayOp() { Play(true); }   // "Play" in the table: with the children
    void StopOp() { Stop(true); }   // "Stop" in the table: with the children, particles finish
    bool isEmitting() const { return emitting_; }
    // Emitting, or particles still alive.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool isStopped() const { return !isPlaying(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Total particles emitted since the object was created (tests and probes).
    long emittedCount() const { return emitted_; }

    struct Particle {
        Vector3 position, velocity;
        float age = 0, lifetime = 1;
        float size = 0.1f, birthSize = 0.1f;  // now, and at birth
        Color color, birthColor;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    // Engine: advances the system by dt seconds.
    void Simulate(float dt);

    void OnEnable() override;

private:
    void EmitOne();
    void PlaySelf();
    std::vector<Particle> particles_;
    bool emitting_ = false;
    bool playedOnce_ = false;
    float time_ = 0;
    float rateDebt_ = 0;
    std::size_t nextBurst_ = 0;
    long emitted_ = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Screen effects
// ---------------------------------------------------------------------------------------------

// A picture that covers the whole screen behind the world (scaled to cover, keeping its shape).
class ScreenBackground : public Component {
    RB_TYPE(ScreenBackground)
public:
    std::string sprite;
    Color color = Color::white();
    int order = 0;   // among several, higher draws later
};

// While enabled (and its object active) the world view, background included, is drawn blurred
// under the interface.
class BlurEffect : public Component {
    RB_TYPE(BlurEffect)
public:
    float radius = 8;   // strength, in pixels of a 720-pixel-high screen
    Color tint = Color::white();
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Pictures
// ---------------------------------------------------------------------------------------------

// A picture held as RGBA bytes, for downloaded pictures and screen captures. Draw it with the
// interface's texture widget or the immediate-mode pass.
class Texture2D {
public:
    Texture2D(int width, int height);
    // A PNG, JPEG, GIF, BMP or SVG file's bytes; null (reason in *error) when they are not a picture
    // or declare more than 4096 pixels a side, which is refused from the header, before decoding.
    static std::shared_ptr<Texture2D> Decode(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    // Row-major RGBA, top row first. Call Apply after changing them.
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    void Apply() { ++version_; }
    Color GetPixel(int x, int y) const;  // x from the left, y from the top
    bool EncodeToPNG(std::vector<std::uint8_t>& out) const;
    // PNG, or JPEG when the path ends in .jpg/.jpeg. False (and a warning) when it cannot write.
    bool Save(const std::string& path) const;

    std::uint64_t uid() const { return uid_; }
    std::uint64_t version() const { return version_; }

private:
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t uid_;
    std::uint64_t version_ = 1;
};

class ScreenCapture {
public:
    // The last frame drawn (read after it, from a routine waiting for EndOfFrame). Null when the
    // run does not draw (headless without --capture).
    static std::shared_ptr<Texture2D> ReadScreenPixels();
    // Saves the last frame drawn to a PNG (or JPEG) file; false when nothing is drawn or it fails.
    static bool CaptureScreenshot(const std::string& path);
};

// True when this run draws frames (a window, or headless with --capture).
bool IsDrawing();

}  // namespace rb
