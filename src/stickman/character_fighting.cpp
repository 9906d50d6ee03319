#include "stickman/character_fighting.h"

#include "stickman/aim_helper.h"
#include "stickman/character_information.h"
#include "stickman/character_particles.h"
#include "stickman/character_punch.h"
#include "stickman/character_stay_in_dimension.h"
#include "stickman/held_weapon.h"

namespace rb {

namespace {
// A held weapon sits this far ahead of the aim's shoulder, on the side aimed at.
constexpr float kHoldAhead = 0.5f;
// This long off the ground, or this soon after a jump, an attack is a knee kick.
constexpr float kAirborneAfter = 0.3f;
constexpr float kJustJumped = 0.4f;
// The knee kick swings twice as hard as a hand punch: the leg is heavier.
constexpr float kKickMultiplier = 3.0f;
constexpr float kPunchMultiplier = 1.5f;
// The torso takes this share of the limb's push, so the fighter leans into a blow.
constexpr float kTorsoFollow = 0.03f;
// Each step of a swing keeps this share of the limb's speed, so the curve shapes the swing and
// momentum does not carry it on.
constexpr float kSwingKeep = 0.9f;
// Held, a weapon's spin is damped hard so the hand steers it; dropped, it spins freely.
constexpr float kHeldAngularDrag = 20;
constexpr float kFreeAngularDrag = 0;
// A dropped weapon is lifted, tossed up and twisted out of the hand...
constexpr Vector3 kDropLift{0, 10, 0};
constexpr Vector3 kDropTwist{0, 1000, 0};
constexpr Vector3 kDropToss{0, 50, 0};
// ...and set turning end over end: far past its spin cap, so it leaves at the cap's speed.
constexpr float kDropSpin = 1000000.0f;
// A weapon on the floor is drawn larger, so it reads as something to pick up.
constexpr float kDroppedScale = 1.25f;
// A dropped weapon keeps its holder's layer this long, so it does not hit (or go back to) the
// fighter who just let it go.
constexpr float kKeepHolderLayerFor = 3;
}  // namespace

RB_REFLECT(CharacterFighting, Component) {
    t.Field("aimHelper", &CharacterFighting::aimHelper);
    t.Field("rotationHoldForce", &CharacterFighting::rotationHoldForce);
    t.Field("positionHoldForce", &CharacterFighting::positionHoldForce);
    t.Field("leftHand", &CharacterFighting::leftHand);
    t.Field("rightHand", &CharacterFighting::rightHand);
    t.Field("leftKnee", &CharacterFighting::leftKnee);
    t.Field("rightKnee", &CharacterFighting::rightKnee);
    t.Field("rightElbow", &CharacterFighting::rightElbow);
    t.Field("torso", &CharacterFighting::torso);
    t.Field("rightArm", &CharacterFighting::rightArm);
    t.Field("holdPosition", &CharacterFighting::holdPosition);
    t.Field("info", &CharacterFighting::info);
    t.Field("punchForce", &CharacterFighting::punchForce);
    t.Field("punchTime", &CharacterFighting::punchTime);
    t.Field("punchCurve", &CharacterFighting::punchCurve);
    t.Op("Attack", &CharacterFighting::Attack);
    t.Op("DropWeapon", &CharacterFighting::DropWeapon);
}

bool CharacterFighting::hasWeapon() const { return static_cast<bool>(weapon); }

void CharacterFighting::Awake() {
    if (leftHand) leftHandPunch = leftHand->GetComponent<CharacterPunch>();
    if (rightHand) rightHandPunch = rightHand->GetComponent<CharacterPunch>();
    if (leftKnee) leftKneePunch = leftKnee->GetComponent<CharacterPunch>();
}

void CharacterFighting::Update() {
    if (weapon && aimHelper && aimHelper->aimTarget && aimHelper->aimPosition) {
        if (Rigidbody* body = weapon->body()) {
            float s = aimHelper->aimTarget->localPosition().z >= 0 ? 1.0f : -1.0f;
            Vector3 p = aimHelper->aimPosition->position() + transform()->forward() * s * kHoldAhead;
            HoldWeaponPosition(body, p, positionHoldForce);
            HoldWeaponRotation(body, aimHelper->Value(), rotationHoldForce);
        }
    }
    sincePunch += Time::deltaTime();
}

bool CharacterFighting::BeginAttack() {
    bool acted = hasWeapon() ? DoShoot() : DoPunch();
    if (!acted || !aimHelper || !aimHelper->aimTarget || !aimHelper->aimPosition) return acted;
    CharacterInformation::OnCameraShake.Invoke(
        -(aimHelper->aimTarget->position() - aimHelper->aimPosition->position()).normalized());
    return true;
}

bool CharacterFighting::DoPunch() {
    if (sincePunch < kPunchEvery || !info) return false;
    if (info->sinceGrounded > kAirborneAfter || info->sinceJumped < kJustJumped) {
        StartRoutine(DoPunch(leftKnee, kKickMultiplier, punchTime, punchCurve, leftKneePunch), "DoPunch");
        return true;
    }
    if (hitLeft) StartRoutine(DoPunch(leftHand, kPunchMultiplier, punchTime, punchCurve, leftHandPunch), "DoPunch");
    else StartRoutine(DoPunch(rightHand, kPunchMultiplier, punchTime, punchCurve, rightHandPunch), "DoPunch");
    hitLeft = !hitLeft;
    return true;
}

Routine CharacterFighting::DoPunch(Ref<Rigidbody> rig, float multiplier, float timeToPunch, AnimationCurve curve,
                                   Ref<CharacterPunch> punchPart) {
    sincePunch = 0;
    float t = 0;
    if (punchPart) punchPart->isSetPunch = true;
    if (rig && aimHelper && aimHelper->aimTarget)
        if (CharacterParticles* p = info->particles()) p->PlayPunchEffect(rig->position(), aimHelper->aimTarget->position());
    info->PlaySwing();
    bool curveWasPositive = false;
    while (t < 1 && info && info->isAlive && !stopHit && rig) {
        if (!curveWasPositive && curve.Evaluate(t) > 0) {
            curveWasPositive = true;
            isSwinging = true;
        }
        float dt = Time::fixedDeltaTime();
        t += dt / timeToPunch;
        Vector3 d = aimHelper ? aimHelper->Value().normalized() : Vector3::forward();
        float c = curve.Evaluate(t);
        rig->AddForce(d * dt * multiplier * punchForce * c, ForceMode::Acceleration);
        if (torso) torso->AddForce(d * dt * multiplier * punchForce * kTorsoFollow * c, ForceMode::Acceleration);
        rig->SetVelocity(rig->velocity() * kSwingKeep);
        co_await NextFixedStep();
    }
    stopHit = false;
    isSwinging = false;
    if (punchPart) punchPart->isSetPunch = false;
}

bool CharacterFighting::DoShoot() {
    if (!weapon || !aimHelper || !aimHelper->aimTarget) return false;
    return weapon->Shoot(aimHelper->aimTarget->position());
}

void CharacterFighting::PickupWeapon(HeldWeapon* w, bool forcePick) {
    if (!w || !info) return;
    if (hasWeapon()) {
        if (!forcePick) return;
        DropWeapon();
    }
    OnAnyPickUp.Invoke(info.get());
    Rigidbody* body = w->body();
    w->transform()->SetLocalScale({1, 1, 1});
    if (body) body->angularDrag = kHeldAngularDrag;
    info->PlayPickup();
    weapon = w;
    w->owner = info;
    if (holdPosition) w->transform()->SetPosition(holdPosition->position());
    if (torso) SetWeaponLayer(torso->gameObject()->layer(), w);
    if (body && rightHand) holdWeaponJoint = AttachHand(body, rightHand.get());
    if (auto* pin = w->GetComponent<CharacterStayInDimension>()) pin->SetEnabled(false);
    OnWeaponChange.Invoke(true);
}

void CharacterFighting::DropWeapon() {
    if (!weapon) return;
    HeldWeapon* w = weapon.get();
    w->owner = nullptr;
    Rigidbody* body = w->body();
    if (body) {
        body->AddForce(kDropLift, ForceMode::Force);
        body->AddTorque(kDropTwist, ForceMode::Force);
    }
    if (auto* pin = w->GetComponent<CharacterStayInDimension>()) pin->SetEnabled(true);
    StartRoutine(FalseIgnorer(kKeepHolderLayerFor, w), "FalseIgnorer");
    if (holdWeaponJoint) Destroy(holdWeaponJoint.get());
    holdWeaponJoint = nullptr;
    if (body) {
        body->AddForce(kDropToss, ForceMode::Impulse);
        body->AddTorque(Vector3::right() * kDropSpin, ForceMode::Acceleration);
        body->angularDrag = kFreeAngularDrag;
    }
    w->transform()->SetLocalScale(Vector3::one() * kDroppedScale);
    weapon = nullptr;
    OnWeaponChange.Invoke(false);
}

Routine CharacterFighting::FalseIgnorer(float delay, Ref<HeldWeapon> w) {
    co_await Wait(delay);
    if (w) SetWeaponLayer(0, w.get());
}

int CharacterFighting::GetWeaponCurrentAmmo() const { return weapon ? weapon->currentAmmo : 0; }

void CharacterFighting::SetWeaponLayer(int layer, HeldWeapon* w) {
    if (!w) return;
    for (auto& c : w->cols)
        if (c) c->gameObject()->SetLayer(layer);
}

ConfigurableJoint* CharacterFighting::AttachHand(Rigidbody* startRig, Rigidbody* endRig) {
    auto* j = startRig->gameObject()->AddComponent<ConfigurableJoint>();
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Free;
    j->projectionMode = JointProjectionMode::PositionAndRotation;
    j->anchor = startRig->transform()->InverseTransformPoint(endRig->position());
    j->autoConfigureConnectedAnchor = true;
    j->connectedBody = endRig;
    return j;
}

void CharacterFighting::HoldWeaponPosition(Rigidbody* rig, Vector3 position, float force) {
    rig->AddForce((position - rig->position()) * force * Time::deltaTime(), ForceMode::Acceleration);
}

void CharacterFighting::HoldWeaponRotation(Rigidbody* rig, Vector3 aimDir, float force) {
    Vector3 right = rig->transform()->right();
    float a = Vector3::Angle(right, aimDir);
    rig->AddTorque(Vector3::Cross(right, aimDir) * a * force * Time::deltaTime(), ForceMode::Acceleration);
}

}  // namespace rb
