#include "stickman/character_information.h"

#include "match/camera_shake_controller.h"
#include "platform/widgets.h"
#include "progress/persisten_data.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_looks.h"
#include "stickman/character_movement.h"
#include "weapons/weapon.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// PartCheckCollision
// ---------------------------------------------------------------------------------------------

RB_REFLECT(PartCheckCollision, Component) {
    t.Field("info", &PartCheckCollision::info);
    t.Field("isVitalPart", &PartCheckCollision::isVitalPart);
}

void PartCheckCollision::Start() { isVitalPart = true; }

void PartCheckCollision::FixedUpdate() {
    if (JustSwitched) JustSwitched = false;
    else isGrounded = false;
}

void PartCheckCollision::Sense(const Collision& c) {
    if (c.contacts.empty() || !c.gameObject || !c.gameObject->CompareTag("Ground")) return;
    const ContactPoint& first = c.contacts.front();
    float a = Vector3::Angle(Vector3::up(), first.normal);
    if (a > kWallAngle) return;
    if (a <= kGroundAngle) {
        isGrounded = true;
        JustSwitched = true;
        collisionPosition = first.point;
        return;
    }
    if (info) {
        info->sinceWall = 0;
        info->wallNormal = first.normal;
    }
}

// ---------------------------------------------------------------------------------------------
// CharacterInformation
// ---------------------------------------------------------------------------------------------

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
    for (Rigidbody* r : GetComponentsInChildren<Rigidbody>(true)) rigidbodies.emplace_back(r);
    aimHelper = GetComponentInChildren<AimHelper>(true);
}

void CharacterInformation::Start() {
    groundCheckers.clear();
    for (PartCheckCollision* p : GetComponentsInChildren<PartCheckCollision>(true)) groundCheckers.emplace_back(p);
    for (auto& r : rigidbodies)
        if (r) r->maxAngularVelocity = 20;
}

void CharacterInformation::Update() {
    if (!isAlive) isFallen = -10;
    CheckIfGrounded();
    float dt = Time::deltaTime();
    isFallen += dt;
    sinceJumped += dt;
    sinceWall += dt;
    sinceGrounded = isGrounded ? 0 : sinceGrounded + dt;
}

void CharacterInformation::CheckIfGrounded() {
    isGrounded = false;
    if (!headTransform) return;
    Vector3 head = headTransform->position();
    for (auto& sensor : groundCheckers) {
        if (!sensor || !sensor->isGrounded) continue;
        float d = Vector3::Distance(head, sensor->collisionPosition);
        if (d < shortestDistanceFromHeadToGround || !isGrounded) {
            shortestDistanceFromHeadToGround = d;
            landPosition = sensor->collisionPosition;
        }
        if (sinceJumped > kNoGroundAfterJump) isGrounded = true;
    }
}

CharacterParticles* CharacterInformation::particles() const { return GetComponentInChildren<CharacterParticles>(true); }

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

void CharacterInformation::Heal() {
    if (CharacterParticles* p = particles(); p && mainRig) p->PlayHealthEffect(mainRig->position());
    if (characterHealth) {
        characterHealth->currentHealth = characterHealth->maxHealth;
        characterHealth->ShowHealthBar();
    }
}

void CharacterInformation::Immortal(float duration) {
    if (cImmo) StopRoutine(cImmo);
    cImmo = StartRoutine(coroImmortal(duration), "coroImmortal");
}

Routine CharacterInformation::coroImmortal(float duration) {
    if (CharacterParticles* p = particles()) p->PlayImmoEffect();
    if (characterHealth) characterHealth->CanTakeDamage = false;
    co_await Wait(duration);
    if (CharacterParticles* p = particles()) p->StopImmoEffect();
    if (characterHealth) characterHealth->CanTakeDamage = true;
}

void CharacterInformation::Freeze(bool enableCollider) {
    freeze = true;
    SetBodies(true, enableCollider);
}

void CharacterInformation::DeFreeze() {
    freeze = false;
    SetBodies(false, true);
}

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
    if (!PersistenData::Sound()) return;
    if (source) source->PlayOneShot(clip, 1.0f);
}

}  // namespace rb
