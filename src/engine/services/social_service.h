// The engine side of the simulated social SDK (platform/social.h). Engine-internal.
#pragma once

namespace rb {

class SocialService {
public:
    // The frame point: initialisation ends and queued callbacks run (main thread).
    static void Pump();
    // The SDK's own interface covers the game (false) or gives it back (true) at the next frame
    // point; the simulation never does this by itself.
    static void HideGame(bool isGameShown);
    // Back to an SDK never initialised (tests, restarts).
    static void Reset();
};

}  // namespace rb
