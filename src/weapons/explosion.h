// A blast: when it goes off it pushes every body in reach away from its centre (light bodies
// less, so that everything that can be thrown flies at the same speed), hurts every body part in
// reach by its distance from the centre, sets off every exploding crate in reach, plays its effect
// and sound, and shakes the camera. Its damage is credited to its damager, which chain reactions
// pass on from crate to crate.
#pragma once

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/render.h"

namespace rb {

class CharacterInformation;

class Explosion : public Component {
    RB_TYPE(Explosion)
public:
    // Scene fields
    Ref<ParticleSystem> particle;  // the blast's look
    Ref<AudioSource> source;       // plays the blast sound
    float radius = 4;              // reach of the push, the damage and the crates set off
    float force = 1000;            // push at the centre, before it is scaled by each body's mass
    float damage = 0;              // damage at the centre, falling to nothing at the radius

    // Runtime state
    Ref<CharacterInformation> damager;  // credited with the damage; may be empty

    void SetDamager(CharacterInformation* info, float dmg);
    // Goes off now; the crates it reaches go off inside this call. A blast goes off once.
    void Explode();

    // A body this heavy or heavier takes the whole push; lighter ones a share in proportion.
    static constexpr float kFullPushMass = 500;
    // Even the lightest body takes this share.
    static constexpr float kLeastPushShare = 0.01f;
    // The push is aimed from this far below the centre, so a blast throws things up and out.
    static constexpr float kPushLift = 1;
    // The blast object is removed this long after it goes off.
    static constexpr float kRemoveAfter = 5;

private:
    bool exploded_ = false;
};

}  // namespace rb
