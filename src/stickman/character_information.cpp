/*
 * Keeps one stickman's shared state current and passes requests on to its health, renderer,
 * particles and weapon. Awake collects the bodies and Start the ground sensors; each Update then
 * turns sensor contacts and frame time into the ground state and timers. Freezing works on that
 * same body list, while immortality is a routine that spans frames and switches the health's
 * damage flag. Sounds pass through one gate that can silence them.
 */
#include "stickman/character_information.h"

#include "platform/widgets.h"
#include "progress/persisten_data.h"
#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_movement.h"
#include "stickman/character_particles.h"
#include "stickman/character_renderer.h"
#include "stickman/part_check_collision.h"
#include "stickman/showcase.h"

namespace rb {

namespace {
// A body spins no faster than this, so a hard hit does not whirl a limb through its joints.
constexpr float kMaxSpin = 20;
// The respawn clock while dead: below zero, so no posture force holds the dead up.
constexpr float kFallenWhileDead = -10;
// The stickman's own sounds play at full volume.
constexpr float kClipVolume = 1.0f;
}  // namespace

RB_REFLECT(CharacterInformation, Component) {
    t.Field("isAlive", &CharacterInformation::isAlive);
    t.Field("sinceWall", &CharacterInformation::sinceWall);
    t.Field("shortestDistanceFromHeadToGround", &CharacterInformation::shortestDistanceFromHeadToGround);
    t.Field("headTransform", &CharacterInformation::headTransform);
    t.Field("mainRig", &CharacterInformation::mainRig);
    t.Field("holderRig", &CharacterInformation::holderRig);
    t.Field("characterRenderer", &CharacterInformation::characterRenderer);
    t.Field("characterHealth", &CharacterInformation::characterHealth);
    t.Field("characterMovement", &CharacterInformation::characterMovement);
    t.Field("tweener", &CharacterInformation::tweener);
    t.Field("isDemo", &CharacterInformation::isDemo);
    t.Field("gethit", &CharacterInformation::gethit);
    t.Field("jump", &CharacterInformation::jump);
    t.Field("pickup", &CharacterInformation::pickup);
    t.Field("swing", &CharacterInformation::swing);
    t.Field("die", &CharacterInformation::die);
    t.Field("menuVisual", &CharacterInformation::menuVisual);
    t.Field("playerLayer", &CharacterInformation::playerLayer);
    t.Field("OutfitSet", &CharacterInformation::OutfitSet);
    t.Op("DeFreeze", &CharacterInformation::DeFreeze);
    t.Op("DropWeapon", &CharacterInformation::DropWeapon);
}

void CharacterInformation::Awake() {
    AudioSource* s = gameObject()->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->loop = false;
    source = s;
    rigidbodies.clear();
    // Gathered here rather than in Start because CharacterMovement copies this list in its own
    // Start.
    for (Rigidbody* r : GetComponentsInChildren<Rigidbody>(true)) rigidbodies.emplace_back(r);
    aimHelper = GetComponentInChildren<AimHelper>(true);
}

void CharacterInformation::Start() {
    groundCheckers.clear();
    for (PartCheckCollision* p : GetComponentsInChildren<PartCheckCollision>(true)) groundCheckers.emplace_back(p);
    for (auto& r : rigidbodies)
        if (r) r->maxAngularVelocity = kMaxSpin;
}

void CharacterInformation::Update() {
    // Set again each dead frame before the time is added, so it hovers just above -10 instead of
    // climbing: a 0.02 s frame leaves -9.98. Respawn sets it to zero and it counts up from there.
    if (!isAlive) isFallen = kFallenWhileDead;
    // Runs before the timers, since sinceGrounded depends on its result; the sinceJumped it tests
    // is therefore last frame's.
    CheckIfGrounded();
    float dt = Time::deltaTime();
    isFallen += dt;
    sinceJumped += dt;
    sinceWall += dt;
    sinceGrounded = isGrounded ? 0 : sinceGrounded + dt;
    // Raised for dead and frozen stickmen too, so a listener that cares must check for itself.
    if (mainRig) OnAnyMove.Invoke(this, mainRig->velocity().magnitude());
}

// Chooses the touching sensor nearest the head. With no contact, the distance and landPosition
// keep their last values, so they mean something only together with isGrounded.
void CharacterInformation::CheckIfGrounded() {
    isGrounded = false;
    if (!headTransform) return;
    Vector3 head = headTransform->position();
    for (auto& sensor : groundCheckers) {
        if (!sensor || !sensor->isGrounded) continue;
        float d = Vector3::Distance(head, sensor->collisionPosition);
        // The isGrounded test lets the first contact replace the distance left from an earlier
        // frame. Once the jump delay is over, contacts at 1.8, 1.2 and 1.5 leave 1.2.
        if (d < shortestDistanceFromHeadToGround || !isGrounded) {
            shortestDistanceFromHeadToGround = d;
            landPosition = sensor->collisionPosition;
        }
        // Feet can still touch the floor just after take-off; without this delay the stickman
        // would count as landed while it is leaving the ground.
        if (sinceJumped > kNoGroundAfterJump) isGrounded = true;
    }
}

// Searched for on each call and may be null, so callers test the result.
CharacterParticles* CharacterInformation::particles() const { return GetComponentInChildren<CharacterParticles>(true); }

// The outfit's id is an index into OutfitSet, and an id outside it hides every entry. Until this
// has run, SetMaxHealth changes nothing and Move gives no walking push, so call it before a
// Respawn that passes a new health.
void CharacterInformation::SetOutFit(const OutfitData& od) {
    activeOutfit = od;
    hasOutfit = true;
    for (std::size_t i = 0; i < OutfitSet.size(); ++i)
        if (OutfitSet[i]) OutfitSet[i]->SetActive(static_cast<int>(i) == od.id);
}

void CharacterInformation::SetColor(Color c) {
    if (characterRenderer) characterRenderer->SetColor(c, true);
    if (CharacterParticles* p = particles()) p->SetParticleColors(c);
}

void CharacterInformation::ShowHit() {
    if (!characterRenderer) return;
    characterRenderer->lerping = characterRenderer->hitTime;
    characterRenderer->SetColor(characterRenderer->hitColor, false);
}

// Refills health but does not revive: isAlive and the bodies' layers are restored by
// CharacterHealth::Respawn.
void CharacterInformation::Heal() {
    if (CharacterParticles* p = particles(); p && mainRig) p->PlayHealthEffect(mainRig->position());
    if (characterHealth) {
        characterHealth->currentHealth = characterHealth->maxHealth;
        characterHealth->ShowHealthBar();
    }
}

void CharacterInformation::Immortal(float duration) {
    // The earlier routine must be stopped, or its ending would cut the new one short: 3 s begun at
    // time 0 and 5 s begun at time 2 would end at 3 instead of 7.
    if (cImmo) StopRoutine(cImmo);
    cImmo = StartRoutine(coroImmortal(duration), "coroImmortal");
}

Routine CharacterInformation::coroImmortal(float duration) {
    if (CharacterParticles* p = particles()) p->PlayImmoEffect();
    if (characterHealth) characterHealth->CanTakeDamage = false;
    // Damage is switched back on only by the lines after this wait. Stopping the routine early
    // skips them, so whoever stops it must start another or restore the flag.
    co_await Wait(duration);
    if (CharacterParticles* p = particles()) p->StopImmoEffect();
    if (characterHealth) characterHealth->CanTakeDamage = true;
}

// Kinematic bodies ignore forces, so the pose holds against gravity and pushes. The caller decides
// whether the frozen stickman can still be touched.
void CharacterInformation::Freeze(bool enableCollider) {
    freeze = true;
    SetBodies(true, enableCollider);
}

void CharacterInformation::DeFreeze() {
    freeze = false;
    SetBodies(false, true);
}

// Switches one collider per body, the one on the body's own object. DeFreeze turns these on even
// if they were off before the freeze.
void CharacterInformation::SetBodies(bool kinematic, bool collidersOn) {
    for (auto& r : rigidbodies) {
        if (!r) continue;
        r->isKinematic = kinematic;
        if (auto* c = r->gameObject()->GetComponent<Collider>()) c->SetEnabled(collidersOn);
    }
}

void CharacterInformation::DropWeapon() {
    if (auto* f = GetComponentInChildren<CharacterFighting>(true)) f->DropWeapon();
}

void CharacterInformation::PlayClip(const std::string& clip) {
    // A showcase stickman keeps quiet while a menu panel covers the view.
    if (menuVisual && !menuVisual->CanPlaySound()) return;
    if (!PersistenData::Sound()) return;
    if (source) source->PlayOneShot(clip, kClipVolume);
}

}  // namespace rb
