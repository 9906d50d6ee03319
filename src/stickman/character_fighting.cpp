#include "stickman/character_fighting.h"

#include "match/camera_shake_controller.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_looks.h"
#include "stickman/character_posture.h"
#include "weapons/weapon.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// AimHelper
// ---------------------------------------------------------------------------------------------

RB_REFLECT(AimHelper, Component) {
    t.Field("aimTarget", &AimHelper::aimTarget);
    t.Field("aimPosition", &AimHelper::aimPosition);
    t.Field("aimAccuracy", &AimHelper::aimAccuracy);
}

Vector3 AimHelper::Value() const {
    if (!aimTarget) return Vector3::forward();
    return (aimTarget->position() - transform()->position()).normalized();
}

void AimHelper::TargetAim(Vector3 targetPosition) {
    if (aimTarget) aimTarget->SetPosition(targetPosition);
}

void AimHelper::JoystickAim(Vector2 value) {
    if (aimTarget) aimTarget->SetLocalPosition(Vector3{0, value.y, -value.x}.normalized() * aimAccuracy);
}

// ---------------------------------------------------------------------------------------------
// CharacterFighting
// ---------------------------------------------------------------------------------------------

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

void CharacterFighting::Awake() {
    if (leftHand) leftHandPunch = leftHand->GetComponent<CharacterPunch>();
    if (rightHand) rightHandPunch = rightHand->GetComponent<CharacterPunch>();
    if (leftKnee) leftKneePunch = leftKnee->GetComponent<CharacterPunch>();
    rotation = GetComponent<CharacterRotation>();
}

void CharacterFighting::Update() {
    if (weapon && aimHelper && aimHelper->aimTarget && aimHelper->aimPosition) {
        if (Rigidbody* body = weapon->body()) {
            float s = aimHelper->aimTarget->localPosition().z >= 0 ? 1.0f : -1.0f;
            Vector3 p = aimHelper->aimPosition->position() + transform()->forward() * s * 0.5f;
            HoldWeaponPosition(body, p, positionHoldForce);
            HoldWeaponRotation(body, aimHelper->Value(), rotationHoldForce);
        }
    }
    float dt = Time::deltaTime();
    counter += dt;
    sincePunch += dt;
    punchCD += dt;
}

void CharacterFighting::Attack() {
    bool acted = hasWeapon() ? DoShoot() : DoPunch();
    if (!acted || !aimHelper || !aimHelper->aimTarget || !aimHelper->aimPosition) return;
    if (CameraShakeController* shake = CameraShakeController::Instance())
        shake->AddShake(-(aimHelper->aimTarget->position() - aimHelper->aimPosition->position()).normalized());
}

bool CharacterFighting::DoPunch() {
    if (sincePunch < kPunchEvery || !info) return false;
    if (info->sinceGrounded > 0.3f || info->sinceJumped < 0.4f) {
        StartRoutine(DoPunch(leftKnee, 3, punchTime, punchCurve, leftKneePunch), "DoPunch");
        return true;
    }
    if (hitLeft) StartRoutine(DoPunch(leftHand, 1.5f, punchTime, punchCurve, leftHandPunch), "DoPunch");
    else StartRoutine(DoPunch(rightHand, 1.5f, punchTime, punchCurve, rightHandPunch), "DoPunch");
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
        if (torso) torso->AddForce(d * dt * multiplier * punchForce * 0.03f * c, ForceMode::Acceleration);
        rig->SetVelocity(rig->velocity() * 0.9f);
        co_await NextFixedStep();
    }
    stopHit = false;
    isSwinging = false;
    if (punchPart) punchPart->isSetPunch = false;
}

bool CharacterFighting::DoShoot() {
    // Firing (the weapon's Shoot and its projectiles) arrives with the weapons; until then an
    // armed attack fires nothing.
    return false;
}

void CharacterFighting::PickupWeapon(Weapon* w, bool forcePick) {
    if (!w || !info) return;
    if (hasWeapon()) {
        if (!forcePick) return;
        DropWeapon();
    }
    Rigidbody* body = w->body();
    w->transform()->SetLocalScale({1, 1, 1});
    if (body) body->angularDrag = 20;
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
    Weapon* w = weapon.get();
    w->owner = nullptr;
    Rigidbody* body = w->body();
    if (body) {
        body->AddForce({0, 10, 0}, ForceMode::Force);
        body->AddTorque({0, 1000, 0}, ForceMode::Force);
    }
    if (auto* pin = w->GetComponent<CharacterStayInDimension>()) pin->SetEnabled(true);
    StartRoutine(FalseIgnorer(3, w), "FalseIgnorer");
    if (holdWeaponJoint) Destroy(holdWeaponJoint.get());
    holdWeaponJoint = nullptr;
    if (body) {
        body->AddForce({0, 50, 0}, ForceMode::Impulse);
        body->AddTorque(Vector3{1, 0, 0} * 1000000.0f, ForceMode::Acceleration);
        body->angularDrag = 0;
    }
    w->transform()->SetLocalScale({1.25f, 1.25f, 1.25f});
    weapon = nullptr;
    OnWeaponChange.Invoke(false);
}

Routine CharacterFighting::FalseIgnorer(float delay, Ref<Weapon> w) {
    co_await Wait(delay);
    if (w) SetWeaponLayer(0, w.get());
}

int CharacterFighting::GetWeaponCurrentAmmo() const { return weapon ? weapon->currentAmmo : 0; }

void CharacterFighting::SetWeaponLayer(int layer, Weapon* w) {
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
    rig->AddTorque(Vector3::Cross(right, aimDir) * a * force * 1.0f * Time::deltaTime(), ForceMode::Acceleration);
}

// ---------------------------------------------------------------------------------------------
// CharacterPunch
// ---------------------------------------------------------------------------------------------

RB_REFLECT(CharacterPunch, Component) {
    t.Field("aimHelper", &CharacterPunch::aimHelper);
    t.Field("forceMultiplier", &CharacterPunch::forceMultiplier);
}

void CharacterPunch::Awake() {
    fighting = GetComponentInParent<CharacterFighting>();
    info = GetComponentInParent<CharacterInformation>();
}

void CharacterPunch::OnCollisionEnter(const Collision& c) {
    if (!fighting || !info) return;
    if (c.relativeVelocity.magnitude() < kMinHitSpeed) return;
    const CharacterFighting& f = *fighting;
    bool inWindow = (f.sincePunch <= kHitWindow || f.punchTime >= 1) && (f.punchTime <= 1 || f.isSwinging) && isSetPunch;
    if (!inWindow) return;
    if (!c.rigidbody) {
        fighting->stopHit = true;
        fighting->sincePunch = 0;
        return;
    }
    if (!info->isAlive) return;
    if (auto* part = c.rigidbody->GetComponent<CharacterPart>()) {
        Vector3 aim = aimHelper ? aimHelper->Value() : Vector3::forward();
        Vector3 force = aim * (forceMultiplier * 15.0f) * 75.0f;
        part->TakeDamage(kBareHandDamage, info.get(), force);
    }
}

}  // namespace rb
