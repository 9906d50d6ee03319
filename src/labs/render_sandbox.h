// The component of the "RenderSandbox" scene: it toggles the blur every second, moves a sprite
// with the bound actions (left/right/up/down, jump), replays the burst effects, waves a line, and
// reports what it saw as probes.
#pragma once

#include "platform/core.h"
#include "platform/render.h"

namespace rb {

class AudioSource;

class RenderSandbox : public Component {
    RB_TYPE(RenderSandbox)
public:
    Ref<BlurEffect> blur;
    float blurEvery = 1;                      // seconds of game time between blur toggles
    Ref<Transform> player;                    // moved by the actions
    float speed = 4;                          // world units a second
    Ref<ParticleSystem> jumpEffect;           // played at the player on "jump"
    Ref<AudioSource> jumpSound;
    std::vector<Ref<ParticleSystem>> bursts;  // replayed every burstEvery seconds
    float burstEvery = 1.5f;
    Ref<LineRenderer> wave;                   // its points ripple

    void Start() override;
    void Update() override;

private:
    Routine Blink();
    Routine Bursts();
    int jumps_ = 0;
    int blurToggles_ = 0;
};

}  // namespace rb
