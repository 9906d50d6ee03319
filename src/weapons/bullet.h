// What a weapon fires. A Bullet flies straight along the arena plane at a constant speed until it
// touches something; a BounceBullet rebounds off whatever it meets a set number of times; a Grenade
// falls, bounces and explodes. Each carries its damage and its shooter, so hits on body parts,
// and crates set off, are credited to the stickman who fired.
//
// A projectile takes its shooter's collision layer, so it passes through its own fighter and the
// weapon that fired it. Its body is swept every step (continuous collision), so at 100 units/s it
// cannot step over a limb or a wall.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace rb {

class CharacterInformation;
class Explosion;

class Bullet : public Component {
    RB_TYPE(Bullet)
public:
    // Scene fields
    float speed = 100;              // units per second
    Ref<ParticleSystem> hitpar;     // optional impact effect, a child of the projectile
    // The push a hit on a body part gives, along the firing direction. The templates scale it to
    // the fighters' body masses, as the fighter template scales its punches.
    float hitPush = kHitPush;

    // Runtime state
    Vector3 moveDirection;          // the firing direction; hits push along it
    float damage = 0;
    Ref<CharacterInformation> shooter;  // credited with the hit; may be empty

    Rigidbody* body() const { return GetComponent<Rigidbody>(); }

    // A straight shot passes weapons, lying or held: its body goes through theirs.
    void Awake() override;
    // Arms a projectile just made at a muzzle: the shooter's layer, onto the arena plane, facing
    // along it, and away at full speed.
    void SetBullet(float damage, CharacterInformation* shooter);

    // Keeps the speed and follows the facing, whatever it brushes past.
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& c) override;

    // The object the arena's deadly edges carry: a projectile that touches it is gone.
    static constexpr const char* kKillTag = "KillOnTouch";
    // The push of a hit before any scaling.
    static constexpr float kHitPush = 15 * 100;
};

class BounceBullet : public Bullet {
    RB_TYPE(BounceBullet)
public:
    // Scene fields
    int bounceCount = 4;  // contacts left before it vanishes; the last one deals nothing

    // Rebounds off weapons as off anything else.
    void Awake() override {}
    // The physics engine moves and rebounds it; after each frame's work the speed is put back.
    void FixedUpdate() override {}
    void LateUpdate() override;
    void OnCollisionEnter(const Collision& c) override;
};

class Grenade : public Bullet {
    RB_TYPE(Grenade)
public:
    // Scene fields
    int bounceCount = 3;      // contacts left before one with fixed geometry sets it off
    Ref<Explosion> explode;   // the blast, carried as a child

    // Bounces off weapons as off anything else.
    void Awake() override {}
    // Gravity carries it; the weapon switched gravity on when it fired.
    void FixedUpdate() override {}
    void OnCollisionEnter(const Collision& c) override;
    // Explodes now, in the shooter's name.
    void Boom();

    // The blast object stays this long after the grenade goes off, for its effect and sound.
    static constexpr float kBlastLingers = 4;
};

}  // namespace rb
