// Engine facilities (physics, input, drawing, sound) plug into the frame through this interface.
// Each has one instance, registered in its slot of the frame order (frame_order.h); the runtime
// calls them at fixed points of the frame.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/frame_order.h"

namespace rb {

struct EngineOptions {
    bool headless = true;
    int width = 1280;
    int height = 720;
    std::uint32_t seed = 0;
    std::string dataDir;
    std::string assetDir;
    std::string captureDir;    // empty: no capture
    float captureEvery = 1.0f; // seconds of game time between captured frames
    std::string audioCapture;  // a WAV file the sound mix is written to; empty: none
    std::string inputFile;     // timed presses to replay, empty for none
    bool autoplay = false;
    std::string autoplayMode = "quick";  // quick or versus
    int autoplayPlayers = 2;             // versus: the people the pilot plays for
    bool autoplayNovice = false;  // the pilot plays as a first-time player
    // What the simulated advert viewer does when nobody watches (headless, autoplay): watch, skip,
    // nofill or fail.
    std::string ads = "watch";
    // Where the remote configuration is fetched from (http, https or file); empty: the bundled one.
    std::string remoteConfigUrl;
    // The language of the texts for this run (--language: 0 中文, 1 English, 2 Tiếng Việt); -1: the
    // player's stored choice, else the system's language.
    int language = -1;
};

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual const char* Name() const = 0;
    virtual void Init(const EngineOptions&) {}
    virtual void Shutdown() {}
    // Inside a fixed step, after every FixedUpdate: the physics step and its contact events.
    virtual void Simulate(float /*dt*/) {}
    // Before Update: touch, pointer, key and widget events.
    virtual void PollInput() {}
    // After every LateUpdate.
    virtual void AfterLateUpdate() {}
    // After destruction: draw the frame (and OnGUI), capture it, present it.
    virtual void Render() {}
    // The world was wiped (tests): drop every cached reference to objects.
    virtual void OnReset() {}
    // A window close request, say.
    virtual bool WantsQuit() { return false; }
};

// Puts `system` in `slot` of the frame order; systems run in the order of their slots.
void RegisterSystem(EngineSystem* system, FrameSlot slot);

}  // namespace rb
