// Joints on btGeneric6DofSpring2Constraint (per-axis limits, springs, motors), their projection,
// and the ConstantForce component.
#include <algorithm>

#include "engine/physics/physics_world.h"
#include "platform/debug.h"

namespace rb {

using detail::Bt;
using detail::JointAxis;
using detail::JointTarget;
using detail::Rb;

RB_REFLECT_RECORD(SoftJointLimit) {
    t.Field("limit", &SoftJointLimit::limit);
    t.Field("bounciness", &SoftJointLimit::bounciness);
}
RB_REFLECT_RECORD(SoftJointLimitSpring) {
    t.Field("spring", &SoftJointLimitSpring::spring);
    t.Field("damper", &SoftJointLimitSpring::damper);
}
RB_REFLECT_RECORD(JointDrive) {
    t.Field("positionSpring", &JointDrive::positionSpring);
    t.Field("positionDamper", &JointDrive::positionDamper);
}
RB_REFLECT_RECORD(JointLimits) {
    t.Field("min", &JointLimits::min);
    t.Field("max", &JointLimits::max);
    t.Field("bounciness", &JointLimits::bounciness);
}
RB_REFLECT_RECORD(JointSpring) {
    t.Field("spring", &JointSpring::spring);
    t.Field("damper", &JointSpring::damper);
    t.Field("targetPosition", &JointSpring::targetPosition);
}
RB_REFLECT_RECORD(JointMotor) {
    t.Field("targetVelocity", &JointMotor::targetVelocity);
    t.Field("force", &JointMotor::force);
}

RB_REFLECT(Joint, Component) {
    t.Field("connectedBody", &Joint::connectedBody);
    t.Field("anchor", &Joint::anchor);
    t.Field("axis", &Joint::axis);
    t.Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
    t.Field("connectedAnchor", &Joint::connectedAnchor);
    t.Field("enableCollision", &Joint::enableCollision);
}

RB_REFLECT(ConfigurableJoint, Joint) {
    t.Field("secondaryAxis", &ConfigurableJoint::secondaryAxis);
    t.Field("xMotion", &ConfigurableJoint::xMotion);
    t.Field("yMotion", &ConfigurableJoint::yMotion);
    t.Field("zMotion", &ConfigurableJoint::zMotion);
    t.Field("angularXMotion", &ConfigurableJoint::angularXMotion);
    t.Field("angularYMotion", &ConfigurableJoint::angularYMotion);
    t.Field("angularZMotion", &ConfigurableJoint::angularZMotion);
    t.Field("linearLimit", &ConfigurableJoint::linearLimit);
    t.Field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit);
    t.Field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit);
    t.Field("angularYLimit", &ConfigurableJoint::angularYLimit);
    t.Field("angularZLimit", &ConfigurableJoint::angularZLimit);
    t.Field("xDrive", &ConfigurableJoint::xDrive);
    t.Field("yDrive", &ConfigurableJoint::yDrive);
    t.Field("zDrive", &ConfigurableJoint::zDrive);
    t.Field("targetPosition", &ConfigurableJoint::targetPosition);
    t.Field("rotationDriveMode", &ConfigurableJoint::rotationDriveMode);
    t.Field("angularXDrive", &ConfigurableJoint::angularXDrive);
    t.Field("angularYZDrive", &ConfigurableJoint::angularYZDrive);
    t.Field("slerpDrive", &ConfigurableJoint::slerpDrive);
    t.Field("targetRotation", &ConfigurableJoint::targetRotation);
    t.Field("projectionMode", &ConfigurableJoint::projectionMode);
    t.Field("projectionDistance", &ConfigurableJoint::projectionDistance);
    t.Field("projectionAngle", &ConfigurableJoint::projectionAngle);
}

RB_REFLECT(CharacterJoint, Joint) {
    t.Field("swingAxis", &CharacterJoint::swingAxis);
    t.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    t.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
    t.Field("swing1Limit", &CharacterJoint::swing1Limit);
    t.Field("swing2Limit", &CharacterJoint::swing2Limit);
    t.Field("twistLimitSpring", &CharacterJoint::twistLimitSpring);
    t.Field("swingLimitSpring", &CharacterJoint::swingLimitSpring);
    t.Field("springMode", &CharacterJoint::springMode);
    t.Field("enableProjection", &CharacterJoint::enableProjection);
    t.Field("projectionDistance", &CharacterJoint::projectionDistance);
    t.Field("projectionAngle", &CharacterJoint::projectionAngle);
}

RB_REFLECT(HingeJoint, Joint) {
    t.Field("useLimits", &HingeJoint::useLimits);
    t.Field("limits", &HingeJoint::limits);
    t.Field("useSpring", &HingeJoint::useSpring);
    t.Field("spring", &HingeJoint::spring);
    t.Field("useMotor", &HingeJoint::useMotor);
    t.Field("motor", &HingeJoint::motor);
}

RB_REFLECT(ConstantForce, Component) {
    t.Field("force", &ConstantForce::force);
    t.Field("relativeForce", &ConstantForce::relativeForce);
    t.Field("torque", &ConstantForce::torque);
    t.Field("relativeTorque", &ConstantForce::relativeTorque);
}

namespace {
using Motion = ConfigurableJointMotion;
using Spring = JointAxis::Spring;
constexpr float kDeg = Mathf::Deg2Rad;
// Bullet's XYZ angle order needs the middle (y) angle inside ±90 degrees.
constexpr float kMaxMiddleAngle = 89.0f;
// The last (z) angle of that order reaches half a turn either way.
constexpr float kMaxLastAngle = 180.0f;
// An axis whose vertical part is at least this is too close to "up" to build a frame from "up".
constexpr float kNearlyVertical = 0.9f;

// Orders the two bounds and turns degrees into radians, so swapped limits still work: 20 and -70
// give lo = -1.222 and hi = 0.349. The order matters because ApplyTarget uses a lower bound above
// the upper one to mean "free".
JointAxis Axis(Motion m, float loDeg, float hiDeg, float bounce) {
    JointAxis a;
    a.motion = m;
    a.lo = std::min(loDeg, hiDeg) * kDeg;
    a.hi = std::max(loDeg, hiDeg) * kDeg;
    a.bounce = bounce;
    return a;
}

// The target must already be in solver units: a distance for the linear axes, radians for the
// angular ones. A locked axis, or a drive with neither spring nor damper, keeps the axis as it
// was.
void Drive(JointAxis& a, const JointDrive& d, float target) {
    if (a.motion == Motion::Locked || (d.positionSpring <= 0 && d.positionDamper <= 0)) return;
    a.spring = Spring::Drive;
    a.stiffness = std::max(0.0f, d.positionSpring);
    a.damping = std::max(0.0f, d.positionDamper);
    a.target = target;
}

// Must run after Axis(), which returns a fresh JointAxis and would wipe the spring. In SoftLimit
// mode the spring replaces the hard limit. In the other mode it pulls towards angle 0 while the
// hard limits stay in force.
void LimitSpring(JointAxis& a, const SoftJointLimitSpring& s, JointSpringMode mode) {
    if (a.motion == Motion::Locked || (s.spring <= 0 && s.damper <= 0)) return;
    a.spring = mode == JointSpringMode::SoftLimit ? Spring::SoftLimit : Spring::Drive;
    a.stiffness = std::max(0.0f, s.spring);
    a.damping = std::max(0.0f, s.damper);
    a.target = 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Joint components: their fields as solver axes
// ---------------------------------------------------------------------------------------------

Joint::~Joint() { PhysicsWorld::Get().ForgetJoint(this); }
void Joint::OnEnable() { PhysicsWorld::Get().AddJoint(this); }
// Disabling, detaching and destroying may follow one another for the same joint. RemoveJoint
// returns early once the joint has left the list, so the repeats do nothing.
void Joint::OnDisable() { PhysicsWorld::Get().RemoveJoint(this); }
void Joint::OnDetach() { PhysicsWorld::Get().RemoveJoint(this); }
Rigidbody* Joint::body() const { return GetComponent<Rigidbody>(); }

// Axes 0 to 2 are the linear x, y, z and axes 3 to 5 the angular ones, the numbering ApplyTarget
// hands to Bullet. SyncJoints compares the result with the last one applied, so everything that
// should reach the solver has to be written into the target here.
void ConfigurableJoint::Describe(JointTarget& s) const {
    const float lin = std::fabs(linearLimit.limit);
    Motion linear[3] = {xMotion, yMotion, zMotion};
    const JointDrive* linearDrives[3] = {&xDrive, &yDrive, &zDrive};
    for (int i = 0; i < 3; ++i) {
        JointAxis& a = s.axes[i];
        // SyncJoints reuses one JointTarget for all joints, so without this reset a spring or
        // motor from the joint described before would leak into this one.
        a = JointAxis{};
        a.motion = linear[i];
        a.lo = -lin;  // a distance, not an angle
        a.hi = lin;
        a.bounce = linearLimit.bounciness;
        Drive(a, *linearDrives[i], targetPosition[i]);
    }
    float y = std::min(std::fabs(angularYLimit.limit), kMaxMiddleAngle);
    float z = std::fabs(angularZLimit.limit);
    // The twist axis has a single bounce value in the solver, so the larger of the two ends'
    // bounciness serves both.
    s.axes[3] = Axis(angularXMotion, lowAngularXLimit.limit, highAngularXLimit.limit,
                     std::max(lowAngularXLimit.bounciness, highAngularXLimit.bounciness));
    s.axes[4] = Axis(angularYMotion, -y, y, angularYLimit.bounciness);
    s.axes[5] = Axis(angularZMotion, -z, z, angularZLimit.bounciness);
    bool slerp = rotationDriveMode == RotationDriveMode::Slerp;
    // In slerp mode one drive feeds all three angular axes. Otherwise x has its own drive, and y
    // and z share one.
    const JointDrive& dx = slerp ? slerpDrive : angularXDrive;
    const JointDrive& dyz = slerp ? slerpDrive : angularYZDrive;
    // The target angles matter only when a drive uses them, so the matrix conversion is skipped
    // for undriven joints and the target stays zero.
    bool anyDrive = dx.positionSpring > 0 || dx.positionDamper > 0 || dyz.positionSpring > 0 || dyz.positionDamper > 0;
    btVector3 target(0, 0, 0);
    // Bullet reads a joint's angles off the inverse of the relative turn (see BuildJoint).
    if (anyDrive && !(targetRotation == Quaternion::identity()))
        btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(Bt(targetRotation.normalized())).transpose(), target);
    Drive(s.axes[3], dx, target.x());
    Drive(s.axes[4], dyz, target.y());
    Drive(s.axes[5], dyz, target.z());
    bool project = projectionMode == JointProjectionMode::PositionAndRotation;
    // Projection closes the whole gap between the anchors, so it is allowed only when all three
    // linear axes are locked. On a limited or free axis it would undo movement the joint permits.
    // The rotation flag follows the same rule for the angular axes.
    s.projectPosition = project && xMotion == Motion::Locked && yMotion == Motion::Locked && zMotion == Motion::Locked;
    s.projectRotation = project && angularXMotion == Motion::Locked && angularYMotion == Motion::Locked &&
                        angularZMotion == Motion::Locked;
    s.projectionDistance = std::max(0.0f, projectionDistance);
    s.projectionAngle = std::max(0.0f, projectionAngle);
}

void CharacterJoint::Describe(JointTarget& s) const {
    for (int i = 0; i < 3; ++i) s.axes[i] = JointAxis{};
    s.axes[3] = Axis(Motion::Limited, lowTwistLimit.limit, highTwistLimit.limit,
                     std::max(lowTwistLimit.bounciness, highTwistLimit.bounciness));
    LimitSpring(s.axes[3], twistLimitSpring, springMode);
    // The sign of a swing limit is ignored and its size is capped: 120 becomes ±89 on this middle
    // axis, while the last axis may go up to ±180.
    float s1 = std::min(std::fabs(swing1Limit.limit), kMaxMiddleAngle);
    float s2 = std::min(std::fabs(swing2Limit.limit), kMaxLastAngle);
    // A swing limit of zero locks the axis instead of giving it an empty range, and LimitSpring
    // then leaves that axis without a spring.
    s.axes[4] = Axis(s1 > 0 ? Motion::Limited : Motion::Locked, -s1, s1, swing1Limit.bounciness);
    s.axes[5] = Axis(s2 > 0 ? Motion::Limited : Motion::Locked, -s2, s2, swing2Limit.bounciness);
    LimitSpring(s.axes[4], swingLimitSpring, springMode);
    LimitSpring(s.axes[5], swingLimitSpring, springMode);
    // Only the position is projected: the angular axes of this joint have ranges to move in, so
    // pulling the rotation back to the zero pose would fight them.
    s.projectPosition = enableProjection;
    s.projectRotation = false;
    s.projectionDistance = std::max(0.0f, projectionDistance);
    s.projectionAngle = std::max(0.0f, projectionAngle);
}

void HingeJoint::Describe(JointTarget& s) const {
    for (int i = 0; i < 3; ++i) s.axes[i] = JointAxis{};
    // The hinge turns about axis 3, the x axis of the joint frame. Without limits the zero bounds
    // given here are not used, since ApplyTarget writes its own "free" pair for that motion.
    s.axes[3] = useLimits ? Axis(Motion::Limited, limits.min, limits.max, limits.bounciness) : Axis(Motion::Free, 0, 0, 0);
    s.axes[4] = JointAxis{};
    s.axes[5] = JointAxis{};
    if (useSpring && (spring.spring > 0 || spring.damper > 0)) {
        s.axes[3].spring = Spring::Drive;
        s.axes[3].stiffness = std::max(0.0f, spring.spring);
        s.axes[3].damping = std::max(0.0f, spring.damper);
        s.axes[3].target = spring.targetPosition * kDeg;
    }
    // ApplyTarget switches the motor on when motorForce is above zero, so a motor without force is
    // left out altogether. The target velocity goes from degrees to radians: 90 becomes about
    // 1.571.
    if (useMotor && motor.force > 0) {
        s.axes[3].motorVelocity = motor.targetVelocity * kDeg;
        s.axes[3].motorForce = motor.force;
    }
    s.projectPosition = s.projectRotation = false;
}

float HingeJoint::angle() const { return PhysicsWorld::Get().HingeAngle(this); }

// ---------------------------------------------------------------------------------------------
// The world's side
// ---------------------------------------------------------------------------------------------

void PhysicsWorld::AddJoint(Joint* j) {
    // The state is made on first use and survives disabling; ForgetJoint frees it. The `warned`
    // flag therefore persists too, and a misconfigured joint does not warn again each time it is
    // enabled.
    if (!j->state_) {
        j->state_ = new JointState();
        j->state_->owner = j;
    }
    JointState& s = *j->state_;
    if (s.index >= 0) return;
    s.index = static_cast<int>(joints_.size());
    // No constraint is built yet. SyncJoints does that when it finds a listed joint without one,
    // by which time the bodies may have joined the world.
    joints_.push_back(&s);
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    JointState* s = j->state_;
    if (!s || s->index < 0) return;
    DestroyConstraint(*s);
    // The last joint fills the hole, so removal takes constant time but changes the order of
    // joints_. With five joints, removing index 1 moves the one at 4 to 1. If the joint is itself
    // the last, it is written onto itself, so its own index must be set to -1 only after the pop.
    JointState* last = joints_.back();
    joints_[static_cast<std::size_t>(s->index)] = last;
    last->index = s->index;
    joints_.pop_back();
    s->index = -1;
}

void PhysicsWorld::ForgetJoint(Joint* j) {
    // The constraint must leave the world and both bodies' joint lists before the state is freed,
    // because those lists point at it. A joint that was never added has a null state, and both
    // steps then do nothing.
    RemoveJoint(j);
    delete j->state_;
    j->state_ = nullptr;
}

// Collects the settings that are baked in when the constraint is built. A change in any of them
// makes SyncJoints destroy and rebuild it, while limits, drives and motors go through Describe and
// are updated in place.
detail::JointFrameKey PhysicsWorld::FrameKeyOf(const Joint* j) const {
    detail::JointFrameKey k;
    k.connected = j->connectedBody.id();
    k.anchor = j->anchor;
    k.axis = j->axis;
    k.secondary = j->SecondaryAxis();
    k.autoConfigure = j->autoConfigureConnectedAnchor;
    // With auto-configuration connectedAnchor is a result that BuildJoint writes, not an input, so
    // it stays out of the key and a change to it causes no rebuild.
    if (!k.autoConfigure) k.connectedAnchor = j->connectedAnchor;
    k.enableCollision = j->enableCollision;
    return k;
}

void PhysicsWorld::BuildJoint(JointState& js) {
    Joint* J = js.owner;
    Rigidbody* self = J->body();
    // A body that exists but has not joined the world is no error: the joint stays without a
    // constraint, and SyncJoints tries again on its next pass. Only a missing Rigidbody is
    // reported, and only once.
    if (!self || !self->state_ || !self->state_->inWorld) {
        if (!self && !js.warned) {
            Debug::LogWarning(J->GetType().name + " on " + J->name() + " has no Rigidbody on its object; it holds nothing");
            js.warned = true;
        }
        return;
    }
    Rigidbody* other = J->connectedBody.get();
    // A set id with no object behind it differs from having no connected body. Without this check
    // the joint would fall through and pin its body to the world.
    if (J->connectedBody.id() && !other) return;  // the connected body is gone
    if (other && (!other->state_ || !other->state_->inWorld)) return;
    if (other == self) {
        if (!js.warned) {
            Debug::LogWarning(J->GetType().name + " on " + J->name() + " is connected to its own body; it holds nothing");
            js.warned = true;
        }
        return;
    }
    // The joint frame: x along `axis`, y along the secondary axis made perpendicular.
    Transform* t = self->transform();
    Quaternion q = t->rotation();
    Vector3 anchorWorld = t->TransformPoint(J->anchor);
    // A zero axis cannot be normalized, so the body's own right direction stands in for it on the
    // next line.
    Vector3 x = (q * J->axis).normalized();
    if (x == Vector3::zero()) x = q * Vector3::right();
    Vector3 y0 = q * J->SecondaryAxis();
    // Takes the part along x out of the secondary axis. With x = (1,0,0) and a secondary axis of
    // (1,1,0), the dot product is 1 and (0,1,0) remains. If the two are parallel nothing remains,
    // and the fallback below picks world up, or right when x is nearly vertical.
    Vector3 y = (y0 - x * Vector3::Dot(y0, x)).normalized();
    if (y == Vector3::zero()) {
        Vector3 any = std::fabs(x.y) < kNearlyVertical ? Vector3::up() : Vector3::right();
        y = (any - x * Vector3::Dot(any, x)).normalized();
    }
    Vector3 z = Vector3::Cross(x, y);
    // btMatrix3x3 takes its elements row by row, so this order makes x, y and z the columns of the
    // frame.
    btMatrix3x3 frame(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btMatrix3x3 invSelf = btMatrix3x3(Bt(q)).transpose();
    // The frame is stored relative to the object's origin, not the mass centre, so ApplyTarget can
    // work out the solver's frame again from the current centre. The object's scale is already in
    // anchorWorld.
    js.frameSelf = btTransform(invSelf * frame, invSelf * Bt(anchorWorld - t->position()));
    if (other) {
        Transform* to = other->transform();
        if (J->autoConfigureConnectedAnchor) J->connectedAnchor = to->InverseTransformPoint(anchorWorld);
        Vector3 connectedWorld = to->TransformPoint(J->connectedAnchor);
        btMatrix3x3 invOther = btMatrix3x3(Bt(to->rotation())).transpose();
        // Both sides are given the same world frame, so the pose at the moment of building becomes
        // the joint's zero angle. Limits, drive targets and the hinge angle count from there, and
        // a rebuild takes a new zero.
        js.frameOther = btTransform(invOther * frame, invOther * Bt(connectedWorld - to->position()));
    } else {
        // With no connected body, connectedAnchor is a point in world space.
        if (J->autoConfigureConnectedAnchor) J->connectedAnchor = anchorWorld;
        js.frameOther = btTransform(frame, Bt(J->connectedAnchor));
    }
    BodyState& bs = *self->state_;
    // Bullet places a rigid body's origin at its mass centre, so the anchor is shifted by the
    // centre's offset.
    btTransform inSelf(js.frameSelf.getBasis(), js.frameSelf.getOrigin() - bs.com);
    // This body is Bullet's "A": its angles then read as this body's turn relative to the other,
    // in x-y-z order (with "B" first they come out negated).
    if (other) {
        BodyState& bo = *other->state_;
        btTransform inOther(js.frameOther.getBasis(), js.frameOther.getOrigin() - bo.com);
        js.c = std::make_unique<btGeneric6DofSpring2Constraint>(*bs.rb, *bo.rb, inSelf, inOther, RO_XYZ);
        bo.joints.push_back(&js);
    } else {
        js.c = std::make_unique<btGeneric6DofSpring2Constraint>(*bs.rb, btTypedConstraint::getFixedBody(), inSelf,
                                                                js.frameOther, RO_XYZ);
    }
    bs.joints.push_back(&js);
    js.self = self;
    js.other = other;
    // Taken after the anchor was configured above, so the key describes the constraint as it was
    // really built. ApplyTarget below also relies on self, other and want being set first.
    js.key = FrameKeyOf(J);
    J->Describe(js.want);
    ApplyTarget(js, false);
    // Bullet's second argument turns collisions between the two linked bodies off, hence the
    // negation.
    world_->addConstraint(js.c.get(), !J->enableCollision);
    bs.rb->activate(true);
    if (other) other->state_->rb->activate(true);
}

void PhysicsWorld::DestroyConstraint(JointState& js) {
    if (!js.c) return;
    // The world holds a raw pointer to the constraint, so it has to let go before the reset below
    // frees it.
    if (world_) world_->removeConstraint(js.c.get());
    for (Rigidbody* r : {js.self, js.other})
        if (r && r->state_) {
            auto& v = r->state_->joints;
            v.erase(std::remove(v.begin(), v.end(), &js), v.end());
            // A sleeping body that this joint held up has to wake, or it would stay hanging in
            // place.
            r->state_->rb->activate(true);
        }
    js.c.reset();
    js.self = js.other = nullptr;
}

// With toggleOnly false, everything in js.want is written to the constraint. With it true, only
// the soft limit springs are brought up to date with the current angles, which is cheap enough to
// repeat on every sync.
void PhysicsWorld::ApplyTarget(JointState& js, bool toggleOnly) {
    btGeneric6DofSpring2Constraint& c = *js.c;
    if (!toggleOnly) {
        btTransform inSelf(js.frameSelf.getBasis(), js.frameSelf.getOrigin() - js.self->state_->com);
        btTransform inOther = js.frameOther;
        // Without a connected body the frame is already in world space and has no mass centre to
        // subtract.
        if (js.other) inOther.setOrigin(inOther.getOrigin() - js.other->state_->com);
        c.setFrames(inSelf, inOther);
        js.softLimits = false;
        for (int i = 0; i < 6; ++i) {
            const JointAxis& a = js.want.axes[i];
            bool soft = a.spring == Spring::SoftLimit;
            js.softLimits |= soft;
            // Equal bounds lock an axis, so a Locked motion passes through the cases below with
            // both left at zero.
            float lo = 0, hi = 0;
            if (a.motion == Motion::Limited && !soft) {
                lo = a.lo;
                hi = a.hi;
            } else if (a.motion == Motion::Free || soft) {
                lo = 1;  // lower above upper: free
                hi = -1;
            }
            c.setLimit(i, lo, hi);
            c.setBounce(i, std::clamp(a.bounce, 0.0f, 1.0f));
            if (a.spring == Spring::Drive) {
                c.enableSpring(i, true);
                c.setStiffness(i, a.stiffness);
                c.setDamping(i, a.damping);
                // Bullet's linear offsets run from this anchor to the other's: the opposite sign.
                c.setEquilibriumPoint(i, i < 3 ? -a.target : a.target);
            } else {
                c.enableSpring(i, false);
            }
            c.enableMotor(i, a.motorForce > 0);
            c.setTargetVelocity(i, a.motorVelocity);
            c.setMaxMotorForce(i, a.motorForce);
        }
    }
    if (!js.softLimits) return;
    // A soft limit is a spring that acts only beyond the limit, pulling back to it.
    c.calculateTransforms();
    // Soft limits are handled on the angular axes alone; getAngle counts those from 0, hence i -
    // 3.
    for (int i = 3; i < 6; ++i) {
        const JointAxis& a = js.want.axes[i];
        if (a.spring != Spring::SoftLimit) continue;
        float angle = c.getAngle(i - 3);
        // With limits of ±0.35, an angle of 0.5 gives the bound 0.35, and the spring pulls back to
        // it. An angle of 0.2 is its own bound, so the spring is switched off and the joint turns
        // freely.
        float bound = angle < a.lo ? a.lo : (angle > a.hi ? a.hi : angle);
        bool beyond = bound != angle;
        c.enableSpring(i, beyond);
        if (beyond) {
            c.setStiffness(i, a.stiffness);
            c.setDamping(i, a.damping);
            c.setEquilibriumPoint(i, bound);
        }
    }
}

// Brings each listed joint in line with its component: no constraint yet means try to build, a
// changed frame key means rebuild, a changed description means update in place. An update in place
// keeps the joint's zero pose, which a rebuild does not.
void PhysicsWorld::SyncJoints() {
    JointTarget want;
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        JointState& js = *joints_[i];
        if (!js.c) {
            BuildJoint(js);
            continue;
        }
        if (!(FrameKeyOf(js.owner) == js.key)) {
            DestroyConstraint(js);
            BuildJoint(js);
            continue;
        }
        js.owner->Describe(want);
        if (!(want == js.want)) {
            js.want = want;
            ApplyTarget(js, false);
            // Sleeping bodies are not simulated, so without waking them a new target or motor
            // speed would have no visible effect.
            js.self->state_->rb->activate(true);
            if (js.other) js.other->state_->rb->activate(true);
        } else if (js.softLimits) {
            // Nothing was edited, but the bodies may have turned past a soft limit or back inside
            // it since the last pass.
            ApplyTarget(js, true);
        }
    }
}

// Bullet's joints stretch under load and have no projection: a body whose anchor drifted beyond
// the tolerance is moved back, and its velocity away from the anchor is taken out.
void PhysicsWorld::ProjectJoints() {
    for (JointState* jp : joints_) {
        JointState& js = *jp;
        if (!js.c || !(js.want.projectPosition || js.want.projectRotation)) continue;
        // b: this body (Bullet's A), a: the connected one (Bullet's B), null for the world.
        btRigidBody& b = *js.self->state_->rb;
        btRigidBody* a = js.other ? js.other->state_->rb.get() : nullptr;
        // The joint's own body is the one to move. The connected body is moved only when the own
        // one is static or kinematic, and when neither can move the joint is skipped.
        bool moveSelf = !b.isStaticOrKinematicObject();
        if (!moveSelf && (!a || a->isStaticOrKinematicObject())) continue;
        const btTransform& offB = js.c->getFrameOffsetA();
        const btTransform& offA = js.c->getFrameOffsetB();
        // Both joint frames in world space. They coincide when a fully locked joint is satisfied,
        // so their difference is the drift to correct.
        btTransform fa = a ? a->getWorldTransform() * offA : offA;
        btTransform fb = b.getWorldTransform() * offB;
        btRigidBody& moved = moveSelf ? b : *a;
        if (js.want.projectRotation) {
            btQuaternion rel = fa.getRotation().inverse() * fb.getRotation();
            // The shortest way round is measured, so a relative turn of 350 degrees counts as 10.
            float angle = std::fabs(rel.getAngleShortestPath()) * Mathf::Rad2Deg;
            if (angle > js.want.projectionAngle) {
                if (moveSelf) {
                    // Solves pose * offB = fa for the body's pose. This lines up the anchors as
                    // well as the rotation, so the position step below usually finds little left
                    // to do.
                    b.setWorldTransform(fa * offB.inverse());
                    b.setAngularVelocity(a ? a->getAngularVelocity() : btVector3(0, 0, 0));
                } else {
                    a->setWorldTransform(fb * offA.inverse());
                    a->setAngularVelocity(b.getAngularVelocity());
                }
                // Bullet derives the pose it reports through motion states from the interpolation
                // transform, which would otherwise still hold the pose before the correction.
                moved.setInterpolationWorldTransform(moved.getWorldTransform());
                // The position step below reads both frames, so they are taken again from the
                // corrected poses.
                fa = a ? a->getWorldTransform() * offA : offA;
                fb = b.getWorldTransform() * offB;
            }
        }
        if (js.want.projectPosition) {
            btVector3 err = fb.getOrigin() - fa.getOrigin();
            btScalar len = err.length();
            // The length check also guards the division below when the tolerance is zero. Beyond
            // the tolerance the whole error is removed, not just the excess: with a tolerance of
            // 0.1 and a gap of 0.3, the body moves by 0.3.
            if (len > js.want.projectionDistance && len > 0) {
                btVector3 n = err / len;
                // Velocity at the anchor point, so the body's spin counts as well as its linear
                // motion.
                btVector3 vb = b.getVelocityInLocalPoint(fb.getOrigin() - b.getCenterOfMassPosition());
                btVector3 va = a ? a->getVelocityInLocalPoint(fa.getOrigin() - a->getCenterOfMassPosition()) : btVector3(0, 0, 0);
                btScalar separating = (vb - va).dot(n);
                if (moveSelf) {
                    b.getWorldTransform().getOrigin() -= err;
                    // Only the speed that widens the gap is removed; motion that closes it or runs
                    // across it is kept.
                    if (separating > 0) b.setLinearVelocity(b.getLinearVelocity() - n * separating);
                } else {
                    // The error runs from the connected anchor to this body's, so the connected
                    // body moves along it, where the own body moves against it.
                    a->getWorldTransform().getOrigin() += err;
                    if (separating > 0) a->setLinearVelocity(a->getLinearVelocity() + n * separating);
                }
                moved.setInterpolationWorldTransform(moved.getWorldTransform());
            }
        }
    }
}

// Gives 0 while no constraint exists. The angles are recalculated first, because Bullet caches
// them and the bodies may have moved since. Angle 0 here is axis 3 of the joint target, counted
// from the pose in which the constraint was built.
float PhysicsWorld::HingeAngle(const Joint* j) {
    if (!j->state_ || !j->state_->c) return 0;
    j->state_->c->calculateTransforms();
    return j->state_->c->getAngle(0) * Mathf::Rad2Deg;
}

// ---------------------------------------------------------------------------------------------
// ConstantForce
// ---------------------------------------------------------------------------------------------

ConstantForce::~ConstantForce() { PhysicsWorld::Get().RemoveConstantForce(this); }
void ConstantForce::OnEnable() { PhysicsWorld::Get().AddConstantForce(this); }
void ConstantForce::OnDisable() { PhysicsWorld::Get().RemoveConstantForce(this); }
void ConstantForce::OnDetach() { PhysicsWorld::Get().RemoveConstantForce(this); }

void PhysicsWorld::AddConstantForce(ConstantForce* f) {
    if (f->slot_ >= 0) return;
    f->slot_ = static_cast<int>(constantForces_.size());
    // The body is looked up once, here, and is null when the object has no Rigidbody at that
    // moment.
    constantForces_.push_back({f, f->GetComponent<Rigidbody>()});
}

void PhysicsWorld::RemoveConstantForce(ConstantForce* f) {
    if (f->slot_ < 0) return;
    auto i = static_cast<std::size_t>(f->slot_);
    // Same swap with the last entry as in RemoveJoint. When the component is itself the last, the
    // line below writes its old slot back, so the -1 that marks it as absent has to come at the
    // end.
    constantForces_[i] = constantForces_.back();
    constantForces_[i].component->slot_ = f->slot_;
    constantForces_.pop_back();
    f->slot_ = -1;
}

}  // namespace rb
