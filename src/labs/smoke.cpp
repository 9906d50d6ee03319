/*
 * Exercises timers, routines and object lifetime, with counters that show each mechanism ran.
 * Start sets off two independent loops, the Spawner routine and a Ping that reschedules itself,
 * and Update publishes their counts along with the frame and fixed-step totals.
 */
#include "labs/smoke.h"

namespace rb {

RB_REFLECT(Spinner, Component) { t.Field("degreesPerSecond", &Spinner::degreesPerSecond); }

void Spinner::Update() { transform()->Rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }

RB_REFLECT(SmokeProbe, Component) {
    t.Field("ballPrefab", &SmokeProbe::ballPrefab);
    t.Field("spinner", &SmokeProbe::spinner);
    t.Field("spawnEvery", &SmokeProbe::spawnEvery);
    t.Op("Ping", &SmokeProbe::Ping);
}

void SmokeProbe::Start() {
    coroSpawn_ = StartRoutine(Spawner(), "Spawner");
    Invoke("Ping", 0.5f);
}

void SmokeProbe::FixedUpdate() { ++fixedSteps_; }

void SmokeProbe::Update() {
    ++updates_;
    Application::SetProbe("smoke_updates", updates_);
    Application::SetProbe("smoke_fixed_steps", fixedSteps_);
    Application::SetProbe("smoke_spawned", spawned_);
    Application::SetProbe("smoke_pings", pings_);
    // The scene's own spinner is taken off, leaving the balls, provided each copy carries one
    // Spinner.
    Application::SetProbe("smoke_live_balls", static_cast<double>(FindObjectsOfType<Spinner>().size()) - (spinner ? 1 : 0));
    if (spinner) Application::SetProbe("smoke_spinner_yaw", spinner->transform()->eulerAngles().y);
}

void SmokeProbe::Ping() {
    ++pings_;
    Invoke("Ping", 0.5f);
}

Routine SmokeProbe::Spawner() {
    for (;;) {
        co_await Wait(spawnEvery);
        if (!ballPrefab) continue;
        // Balls cycle through z 0 to 4: with 7 spawned so far the next appears at 2.
        GameObject* ball = Instantiate(ballPrefab.get(), {0, 2, static_cast<float>(spawned_ % 5)}, Quaternion::identity());
        ++spawned_;
        Destroy(ball, 0.5f);
    }
}

}  // namespace rb
