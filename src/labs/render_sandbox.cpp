/*
 * Runs the sandbox scene from two endless routines and a per-frame update. Start launches the
 * routines, which toggle the blur and replay the bursts on their own timers, while Update moves
 * the player, handles the jump and ripples the line. References are checked before use, so a scene
 * may leave some unset.
 */
#include "labs/render_sandbox.h"

#include <cmath>

#include "platform/audio.h"
#include "platform/input.h"

namespace rb {

RB_REFLECT(RenderSandbox, Component) {
    t.Field("blur", &RenderSandbox::blur);
    t.Field("blurEvery", &RenderSandbox::blurEvery);
    t.Field("player", &RenderSandbox::player);
    t.Field("speed", &RenderSandbox::speed);
    t.Field("jumpEffect", &RenderSandbox::jumpEffect);
    t.Field("jumpSound", &RenderSandbox::jumpSound);
    t.Field("bursts", &RenderSandbox::bursts);
    t.Field("burstEvery", &RenderSandbox::burstEvery);
    t.Field("wave", &RenderSandbox::wave);
}

void RenderSandbox::Start() {
    StartRoutine(Blink(), "SandboxBlink");
    StartRoutine(Bursts(), "SandboxBursts");
}

Routine RenderSandbox::Blink() {
    for (;;) {
        co_await Wait(blurEvery);
        // The wait comes before this check, so a missing blur still suspends each round and does
        // not spin forever within one frame.
        if (!blur) continue;
        blur->SetEnabled(!blur->enabled());
        ++blurToggles_;
        Application::SetProbe("sandbox_blur_toggles", blurToggles_);
    }
}

Routine RenderSandbox::Bursts() {
    for (;;) {
        // Playing before waiting puts the first burst at the start, not burstEvery seconds later.
        for (auto& b : bursts)
            if (b) b->Play();
        co_await Wait(burstEvery);
    }
}

void RenderSandbox::Update() {
    if (player) {
        Vector3 move;
        // +z is the screen's left.
        if (Input::GetButton("left")) move.z += 1;
        if (Input::GetButton("right")) move.z -= 1;
        if (Input::GetButton("up")) move.y += 1;
        if (Input::GetButton("down")) move.y -= 1;
        // Opposite keys cancel out; the sum is not normalised, so at speed 4 a diagonal covers
        // about 5.7 units a second.
        player->Translate(move * speed * Time::deltaTime());
        Vector3 p = player->position();
        Application::SetProbe("sandbox_player_y", p.y);
        Application::SetProbe("sandbox_player_z", p.z);
        if (Input::GetButtonDown("jump")) {
            ++jumps_;
            Application::SetProbe("sandbox_jumps", jumps_);
            if (jumps_ == 1) Application::SetProbe("sandbox_first_jump_frame", static_cast<double>(Time::frameCount()));
            if (jumpEffect) {
                jumpEffect->transform()->SetPosition(p);
                jumpEffect->Play();
            }
            if (jumpSound) jumpSound->PlayOneShot("jump");
        }
        if (jumpSound) Application::SetProbe("sandbox_sound_playing", jumpSound->isPlaying() ? 1 : 0);
    }
    if (wave) {
        float t = Time::time();
        for (int i = 0; i < wave->positionCount(); ++i) {
            Vector3 q = wave->GetPosition(i);
            // Heights swing between -3.55 and -2.85, and each point is 0.8 radians ahead of the
            // one before, so the ripple travels along the line.
            q.y = -3.2f + 0.35f * std::sin(t * 3 + static_cast<float>(i) * 0.8f);
            wave->SetPosition(i, q);
        }
    }
}

}  // namespace rb
