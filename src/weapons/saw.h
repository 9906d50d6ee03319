// A spinning saw blade on a stage. It travels to and fro between two points of its template (the
// position tween on its object) and spins its blade; whatever body touches it is shoved along the
// blade's moving edge and set spinning the same way, and a touched body part is hurt, on the first
// contact and on every physics step the contact lasts. Nobody is credited with the hit: a death
// still counts for the last enemy who hit within the kill-credit window.
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class Saw : public Component {
    RB_TYPE(Saw)
public:
    // Scene fields
    Ref<Transform> rotator;     // the blade that spins, about its own z axis
    int rotateSide = 0;         // +1 or -1; 0 in the template picks one at random when the saw is made
    float rotateSpeed = 540;    // degrees per second
    float torqueHit = 8;        // strength of the shove (and of the spin) given to what touches the blade
    std::string sawHitClip = "saw_hit";  // played when something starts touching the blade

    // Runtime state
    Ref<AudioSource> sawAudio;  // made when the saw is made

    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const Collision& c) override;
    void OnCollisionStay(const Collision& c) override;

    // The blade's angular direction: a unit vector along the arena's normal, turned by the spin side.
    Vector3 SpinAxis() const;
    // The way the blade's edge moves where something touches it; `normal` points into the saw.
    Vector3 EdgeDirection(Vector3 normal) const;

    // What one touch takes from a body part; the hit window keeps it to one hit a window.
    static constexpr float kHitDamage = 15;
    // The shove is this share of torqueHit; the spin takes all of it.
    static constexpr float kShoveShare = 0.25f;
    // Quiet: saws grind all through a fight.
    static constexpr float kVolume = 0.1f;
    // Each trip from one end of the tween to the other takes between these many seconds.
    static constexpr float kTripMin = 1, kTripMax = 2;

private:
    void Shove(const Collision& c);
};

}  // namespace rb
