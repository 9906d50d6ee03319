// The game's clocks. Sampled once per frame, so every component sees the same instant.
#pragma once

namespace rb {

class Time {
public:
    // min(real frame time, 1/3 s) × timeScale; inside FixedUpdate it reads fixedDeltaTime.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);  // 1/60 by default
    static float timeScale();
    static void SetTimeScale(float scale);  // 0 stops fixed steps and game-time waits
    // Game time (advances by deltaTime); inside FixedUpdate it reads the fixed-step clock.
    static float time();
    static float fixedTime();
    static float unscaledTime();
    // Wall-clock seconds since start-up (headless runs advance it by 1/60 a frame too).
    static float realtimeSinceStartup();
    static long frameCount();
    static bool inFixedTimeStep();
};

}  // namespace rb
