// Two small components of the "Smoke" scene: they exercise the frame, routines, scheduled calls,
// copying and destruction, and report what they saw as probes.
#pragma once

#include "platform/core.h"

namespace rb {

class Spinner : public Component {
    RB_TYPE(Spinner)
public:
    float degreesPerSecond = 90;
    void Update() override;
};

class SmokeProbe : public Component {
    RB_TYPE(SmokeProbe)
public:
    Ref<GameObject> ballPrefab;   // copied once a second, each copy destroyed half a second later
    Ref<Spinner> spinner;         // a spinner elsewhere in the scene
    float spawnEvery = 1.0f;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void Ping();

private:
    Routine Spawner();
    int updates_ = 0, fixedSteps_ = 0, spawned_ = 0, pings_ = 0;
    RoutineHandle coroSpawn_;
};

}  // namespace rb
