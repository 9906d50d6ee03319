// A development tool: the WeaponRange scene's driver, for looking at weapons, projectiles, blasts
// and crates and for timing many projectiles in flight. A fighter holds a weapon and keeps its
// trigger down through a window of time, aiming at a target fighter; fixed weapons ("turrets",
// held still in the air) fire once each at their times; optionally a swarm of bouncing shots
// flies about the arena. Report probes: shots fired, hits on the target, blasts, projectiles in
// flight (now and at most).
#pragma once

#include <vector>

#include "platform/core.h"

namespace rb {

class Bullet;
class CharacterInformation;
class Weapon;

class WeaponRange : public Component {
    RB_TYPE(WeaponRange)
public:
    // Scene fields
    Ref<CharacterInformation> shooter;
    Ref<CharacterInformation> target;
    Ref<Weapon> shooterWeapon;            // template handed to the shooter at the start
    float fireFrom = 1, fireUntil = 3;    // seconds: the shooter's trigger is held in between
    std::vector<Ref<Weapon>> turrets;     // weapons in the scene, held still, fired once each
    std::vector<float> turretTimes;       // when each turret fires
    Ref<Bullet> swarmTemplate;            // bouncing shots for timing; none when empty
    int swarmCount = 0;
    float swarmAt = 0.5f;                 // seconds

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void LaunchSwarm();

    // Runtime state
    float clock_ = 0;
    std::vector<bool> turretFired_;
    bool swarmLaunched_ = false;
    int shots_ = 0, hits_ = 0, blasts_ = 0, mostInFlight_ = 0;
    std::uint64_t hitToken_ = 0, shakeToken_ = 0;
};

}  // namespace rb
