/*
 * Launches projectiles and settles what each contact does. SetBullet has to run before the first
 * contact: it stores the damage and shooter that the collision handlers later pass to a body part,
 * a crate or the grenade's blast. After launch a plain bullet has its velocity rewritten every
 * physics step, a bouncing one only has its speed corrected after each frame, and a grenade is
 * left to the physics engine.
 */
#include "weapons/bullet.h"

#include "stickman/character_information.h"
#include "stickman/character_part.h"
#include "weapons/bomb_crate.h"
#include "weapons/explosion.h"
#include "weapons/weapon.h"

namespace rb {

namespace {
// The facing is taken from a point this far ahead, flattened onto the plane.
constexpr float kFacingLookAhead = 5;
// An impact effect outlives its projectile this long, enough for its sparks to fade.
constexpr float kHitEffectLingers = 1.1f;

bool IsKillEdge(const Collision& c) { return c.gameObject && c.gameObject->CompareTag(Bullet::kKillTag); }
}  // namespace

RB_REFLECT(Bullet, Component) {
    t.Field("speed", &Bullet::speed);
    t.Field("hitpar", &Bullet::hitpar);
    t.Field("hitPush", &Bullet::hitPush);
}

RB_REFLECT(BounceBullet, Bullet) { t.Field("bounceCount", &BounceBullet::bounceCount); }

RB_REFLECT(Grenade, Bullet) {
    t.Field("bounceCount", &Grenade::bounceCount);
    t.Field("explode", &Grenade::explode);
    t.Op("Boom", &Grenade::Boom);
}

void Bullet::Awake() {
    if (Rigidbody* b = body()) b->passes |= Weapon::kPassClass;
}

void Bullet::SetBullet(float dmg, CharacterInformation* who) {
    if (who && who->mainRig) gameObject()->SetLayerRecursively(who->mainRig->gameObject()->layer());
    shooter = who;
    Transform* t = transform();
    Vector3 p = t->position();
    t->SetPosition({0, p.y, p.z});
    // Flattening drops the sideways part of the aim: from the origin, a forward of (0.6, 0, 0.8)
    // looks ahead to (3, 0, 4), so the shot faces (0, 0, 4), straight along z. The direction and
    // velocity below are read after this turn.
    Vector3 ahead = t->position() + t->forward() * kFacingLookAhead;
    t->LookAt({0, ahead.y, ahead.z}, Vector3::up());
    damage = dmg;
    moveDirection = t->forward();
    if (Rigidbody* b = body()) b->SetVelocity(t->forward() * speed);
}

void Bullet::FixedUpdate() {
    // Weapon::MultipleShoot turns its shots after SetBullet has set their velocity, so reading the
    // facing again here is what spreads the fan.
    if (Rigidbody* b = body()) b->SetVelocity(transform()->forward() * speed);
}

void Bullet::OnCollisionEnter(const Collision& c) {
    if (IsKillEdge(c)) {
        Destroy(gameObject());
        return;
    }
    if (c.rigidbody) {
        if (auto* part = c.rigidbody->GetComponent<CharacterPart>())
            part->TakeDamage(damage, shooter.get(), moveDirection * hitPush);
        else if (auto* crate = c.rigidbody->GetComponent<BombCrate>())
            crate->Blow(shooter.get());
    }
    if (hitpar) {
        // Detached first, since destroying the projectile would take its children along.
        hitpar->transform()->SetParent(nullptr);
        hitpar->Play();
        Destroy(hitpar->gameObject(), kHitEffectLingers);
    }
    Destroy(gameObject());
}

void BounceBullet::LateUpdate() {
    Rigidbody* b = body();
    if (!b) return;
    Vector3 v = b->velocity();
    // Nothing to rescale when it was stopped dead: it keeps still rather than pick a direction.
    if (v.sqrMagnitude() > 0) b->SetVelocity(v.normalized() * speed);
}

void BounceBullet::OnCollisionEnter(const Collision& c) {
    // Counted before the hit is looked at: from 4, three contacts can act and the fourth only
    // removes the shot.
    if (--bounceCount <= 0) {
        Destroy(gameObject());
        return;
    }
    if (!c.rigidbody) return;
    if (auto* part = c.rigidbody->GetComponent<CharacterPart>()) {
        part->TakeDamage(damage, shooter.get(), transform()->forward() * hitPush);
        Destroy(gameObject());
    } else if (auto* crate = c.rigidbody->GetComponent<BombCrate>()) {
        crate->Blow(shooter.get());
    }
}

void Grenade::OnCollisionEnter(const Collision& c) {
    if (IsKillEdge(c)) {
        Destroy(gameObject());
        return;
    }
    --bounceCount;
    if (c.rigidbody) {
        if (c.rigidbody->GetComponent<CharacterPart>()) Boom();
        else if (auto* crate = c.rigidbody->GetComponent<BombCrate>()) crate->Blow(shooter.get());
        // A contact with a body uses up a bounce but skips the check below, so a count that runs
        // out here sets the grenade off at its next contact with fixed geometry.
        return;
    }
    if (bounceCount <= 0) Boom();
}

void Grenade::Boom() {
    // Several contacts can arrive before the destroyed grenade is gone; only the first call gets
    // through.
    if (IsDestroyed() || gameObject()->IsDestroyed()) return;
    if (Explosion* e = explode.get()) {
        e->damage = damage;
        e->damager = shooter;
        e->transform()->SetParent(nullptr);
        e->Explode();
        Destroy(e->gameObject(), kBlastLingers);
    }
    Destroy(gameObject());
}

}  // namespace rb
