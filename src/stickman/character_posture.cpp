/*
 * Holds a stickman up, turns it, swings its limbs and keeps its parts in the arena plane. The
 * components do not call each other; most of them read the shared hub, whose ground contact and
 * timers decide when they push. Balance and standing push only while isFallen is above zero, which
 * rules out a dead stickman; stepping checks isAlive instead, and turning checks neither. The
 * plane pin comes last in the frame, in LateUpdate, and writes transforms directly instead of
 * adding forces.
 */
#include "stickman/character_posture.h"

#include "stickman/character_information.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// CharacterBalance
// ---------------------------------------------------------------------------------------------

RB_REFLECT(CharacterBalance, Component) {
    t.Field("info", &CharacterBalance::info);
    t.Field("leftKnee", &CharacterBalance::leftKnee);
    t.Field("rightKnee", &CharacterBalance::rightKnee);
    t.Field("leftLeg", &CharacterBalance::leftLeg);
    t.Field("rightLeg", &CharacterBalance::rightLeg);
    t.Field("balanceForce", &CharacterBalance::balanceForce);
}

void CharacterBalance::Update() {
    if (info && info->isFallen > 0 && info->isGrounded) StayBalanced();
}

void CharacterBalance::StayBalanced() {
    if (!leftLeg || !rightLeg) return;
    Vector3 lu = leftLeg->transform()->up(), ru = rightLeg->transform()->up();
    // The knee of the more upright leg; the right one on a tie.
    Rigidbody* knee = Vector3::Angle(lu, Vector3::up()) < Vector3::Angle(ru, Vector3::up()) ? leftKnee.get() : rightKnee.get();
    if (!knee) return;
    // Adding the two up vectors keeps only the lean the legs share. Legs spread evenly, (0, 0.8,
    // 0.6) and (0, 0.8, -0.6), cancel to no push; both leaning at z = 0.6 give h.z = 1.2, and the
    // knee is pushed that way.
    Vector3 s = lu + ru;
    Vector3 h{s.x, 0, s.z};
    knee->AddForce(h * 10000.0f * balanceForce * Time::deltaTime(), ForceMode::Acceleration);
}

// ---------------------------------------------------------------------------------------------
// CharacterRotation
// ---------------------------------------------------------------------------------------------

RB_REFLECT(CharacterRotation, Component) {
    t.Field("lookingRight", &CharacterRotation::lookingRight);
    t.Field("rotationForce", &CharacterRotation::rotationForce);
    t.Field("hip", &CharacterRotation::hip);
    t.Field("headSlot", &CharacterRotation::headSlot);
}

void CharacterRotation::Update() {
    if (!hip) return;
    Vector3 hipPos = hip->position();
    Vector3 target;
    if (lookingRight) {
        if (headSlot) headSlot->SetLocalScale({1, 1, 1});
        target = hipPos + Vector3::forward() * 10.0f;
    } else {
        if (headSlot) headSlot->SetLocalScale({-1, 1, 1});
        target = hipPos - Vector3::forward() * 10.0f;
    }
    targetPosition = target;
    Vector3 local = hip->transform()->InverseTransformPoint(target);
    float x = local.x;
    // A target straight behind has x = 0: the turn would wait for numerical noise to start it,
    // seconds later. Behind the hip, turn as hard as for a target at the side, toward the side the
    // target leans to.
    if (local.z < 0) x = (x < 0 ? -1.0f : 1.0f) * std::sqrt(local.x * local.x + local.z * local.z);
    // The torque grows with x and fades out as a target ahead comes into line. With an unscaled
    // hip, a target at local (6, 0, 8) counts as 6, at (6, 0, -8) as the full 10, and one straight
    // behind at (0, 0, -10) also as 10, since zero takes the positive side.
    hip->AddTorque(Vector3::up() * Time::deltaTime() * rotationForce * (0 - x), ForceMode::Acceleration);
}

// ---------------------------------------------------------------------------------------------
// CharacterStanding
// ---------------------------------------------------------------------------------------------

RB_REFLECT(CharacterStanding, Component) {
    t.Field("rigToLift", &CharacterStanding::rigToLift);
    t.Field("standForceCurve", &CharacterStanding::standForceCurve);
    t.Field("standForceMultiplier", &CharacterStanding::standForceMultiplier);
    t.Field("gravityForceMultiplayer", &CharacterStanding::gravityForceMultiplayer);
    t.Field("duckRig", &CharacterStanding::duckRig);
    t.Field("useGravity", &CharacterStanding::useGravity);
    t.Field("leftKneeForce", &CharacterStanding::leftKneeForce);
    t.Field("rightKneeForce", &CharacterStanding::rightKneeForce);
    t.Field("info", &CharacterStanding::info);
}

void CharacterStanding::Start() {
    // The hub gathered every body of the stickman when it was created.
    if (info) rigs = info->rigidbodies;
}

void CharacterStanding::FixedUpdate() {
    if (!info) return;
    if (info->freeze) {
        // Clearing the count here means a thaw in mid-air starts with a gentle pull again.
        gravity = 0;
        return;
    }
    if (Time::timeScale() < 0.1f) return;
    if (leftKneeForce && rightKneeForce) {
        // Tests the timer, not isGrounded, so the knee helpers ride out a brief loss of contact.
        bool on = info->sinceGrounded < 0.3f && info->isFallen > 0;
        leftKneeForce->SetEnabled(on);
        rightKneeForce->SetEnabled(on);
    }
    // gravity counts seconds in the air, so the pull grows as the fall lasts.
    // CharacterMovement::Jump seeds it with half of jumpTime, 0.25 at the default 0.5; a step that
    // still sees isGrounded wipes that seed.
    if (!info->isGrounded && useGravity) gravity += Time::fixedDeltaTime();
    else gravity = 0;
    if (info->isFallen > 0) {
        ApplyGravity();
        if (info->isGrounded) Stand();
    }
}

void CharacterStanding::ApplyGravity() {
    // With a 0.02 s step and 0.5 s in the air this is 0.01 times the multiplier; on the ground it
    // is zero.
    Vector3 a = Vector3::down() * Time::fixedDeltaTime() * gravity * gravityForceMultiplayer;
    for (auto& r : rigs) {
        if (!r) continue;
        Transform* parent = r->transform()->parent();
        // Only the direct parent's tag is read, so a body deeper under a tagged object is still
        // pulled.
        if (parent && parent->gameObject()->CompareTag("IgnoreRigidbody")) continue;
        r->AddForce(a, ForceMode::Acceleration);
    }
}

void CharacterStanding::Stand() {
    if (!rigToLift || !info) return;
    // The curve sets the lift from the head's height; the second term adds 100 per unit of speed
    // in whatever direction, so 200 at speed 2.
    float lift = standForceCurve.Evaluate(info->shortestDistanceFromHeadToGround) * standForceMultiplier +
                 100.0f * rigToLift->velocity().magnitude();
    rigToLift->AddForce(Vector3::up() * lift * Time::fixedDeltaTime(), ForceMode::Acceleration);
}

// ---------------------------------------------------------------------------------------------
// CharacterStep
// ---------------------------------------------------------------------------------------------

RB_REFLECT(CharacterStep, Component) {
    t.Field("leftLeg", &CharacterStep::leftLeg);
    t.Field("rightLeg", &CharacterStep::rightLeg);
    t.Field("leftElbow", &CharacterStep::leftElbow);
    t.Field("leftHand", &CharacterStep::leftHand);
    t.Field("rightElbow", &CharacterStep::rightElbow);
    t.Field("rightHand", &CharacterStep::rightHand);
    t.Field("leftKnee", &CharacterStep::leftKnee);
    t.Field("rightKnee", &CharacterStep::rightKnee);
    t.Field("torque", &CharacterStep::torque);
    t.Field("force", &CharacterStep::force);
    t.Field("info", &CharacterStep::info);
    t.Field("hip", &CharacterStep::hip);
    t.Field("legAngle", &CharacterStep::legAngle);
    t.Field("switchTime", &CharacterStep::switchTime);
    t.Field("side", &CharacterStep::side);
    t.Op("PlayRunAnimation", &CharacterStep::PlayRunAnimation);
    t.Op("StopRunAnimation", &CharacterStep::StopRunAnimation);
}

void CharacterStep::Update() {
    if (!info) return;
    if (!info->isAlive) {
        running = false;
        return;
    }
    float dt = Time::deltaTime();
    // Counts on while the stickman is not running too, so the first leg swap of a run need not
    // wait a full switchTime.
    counter += dt;
    if (running && info->sinceGrounded < 0.5f && hip) {
        Vector3 right = hip->right();
        if (leftLeg) leftLeg->AddTorque(right * dt * side * torque, ForceMode::Acceleration);
        if (rightLeg) rightLeg->AddTorque(-right * dt * side * torque, ForceMode::Acceleration);
        Vector3 pull = hip->forward() * dt * force;
        for (Rigidbody* arm : {leftElbow.get(), leftHand.get(), rightElbow.get(), rightHand.get()})
            if (arm) arm->AddForce(pull, ForceMode::Acceleration);
    }
    // A swap reverses both leg torques through side. It needs recent ground contact and legs
    // spread beyond legAngle as well as the time, so a slow stride is not cut off before it has
    // opened.
    if (leftLeg && rightLeg && running && counter > switchTime && info->sinceGrounded < 0.1f &&
        Vector3::Angle(rightLeg->transform()->up(), leftLeg->transform()->up()) > legAngle) {
        counter = 0;
        side = -side;
    }
}

void CharacterStep::PlayRunAnimation() {
    running = true;
    for (CharacterJoint* k : {leftKnee.get(), rightKnee.get()})
        if (k) k->twistLimitSpring = {40, 5};
}

void CharacterStep::StopRunAnimation() {
    running = false;
    // The spring drops to a tenth of its running value, 40 to 4, and loses its damping, so the
    // knees are looser out of a run.
    for (CharacterJoint* k : {leftKnee.get(), rightKnee.get()})
        if (k) k->twistLimitSpring = {4, 0};
}

// ---------------------------------------------------------------------------------------------
// CharacterStayInDimension
// ---------------------------------------------------------------------------------------------

RB_REFLECT(CharacterStayInDimension, Component) { t.Field("type", &CharacterStayInDimension::type); }

void CharacterStayInDimension::LateUpdate() { Pin(); }

void CharacterStayInDimension::Pin() {
    Transform* t = transform();
    if (type == Type::position || type == Type::positionAndRotation) {
        Vector3 p = t->position();
        // Skips the write when the part is already on the plane.
        if (p.x != 0) t->SetPosition({0, p.y, p.z});
    }
    if (type == Type::rotation || type == Type::positionAndRotation) {
        // Dropping x from the parent's forward keeps the part facing along the plane; its own
        // rotation is overwritten each frame.
        Vector3 f = t->parent() ? t->parent()->forward() : Vector3::forward();
        t->SetRotation(Quaternion::LookRotation({0, f.y, f.z}, Vector3::up()));
    }
}

}  // namespace rb
