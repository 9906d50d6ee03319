// The order in which the engine's facilities take part in a frame, top to bottom: at every point
// of the frame the runtime calls (Init, Simulate, PollInput, AfterLateUpdate, Render, OnReset) they
// run in this order, and Shutdown runs it bottom to top. Every facility is registered here, from
// RegisterEngineSystems, and nowhere else; the autopilot, outside the engine, takes its slot when
// the app installs it. src/engine/core/runtime.h has the frame itself.
#pragma once

namespace rb {

class EngineSystem;

enum class FrameSlot : int {
    Prefs,      // the store: opened first and closed last, so every later start-up may read stored settings
    Text,       // the texts of the chosen language, before anything that may draw one
    Scenes,     // the scene loader: pending loads built a little every frame, templates dropped on a wipe
    Physics,    // the physics step and its contact events, inside every fixed step
    Services,   // adverts, analytics, remote configuration, the web: their news of this frame before input sees it
    Autopilot,  // --autoplay: its touches queued before input takes this frame's (installed by the app)
    Input,      // touches, pointer, keys, pads and the widget events made of them
    Adverts,    // the advert on screen, after input: it takes the events of the frame it covers
    Render,     // drawing the frame, capturing and presenting it
    Audio,      // after drawing: the video is up before the sound device opens, and closed after it goes
    UI,         // the widgets' layout and tweens, after the other facilities of the frame
};

// The facilities, each defined in its own library (engine/<facility>/).
EngineSystem& PrefsFacility();
EngineSystem& TextFacility();
EngineSystem& ScenesFacility();
EngineSystem& PhysicsFacility();
EngineSystem& ServicesFacility();
EngineSystem& InputFacility();
EngineSystem& AdvertsFacility();
EngineSystem& RenderFacility();
EngineSystem& AudioFacility();
EngineSystem& UIFacility();

// Registers every facility above in its slot; the runtime does it once, as it is first reached.
void RegisterEngineSystems();

}  // namespace rb
