/*
 * Stores each pose relative to the parent and works out world values by walking up the parent
 * chain on every request, with no cache. World setters go the other way, turning their argument
 * into local values through the parent's inverse. Pose changes end in MarkChanged, which flags the
 * whole subtree. SetParent ties this to the runtime: it relinks the child lists, then settles
 * scene, pose and activation in that order.
 */
#include <algorithm>

#include "engine/core/runtime.h"
#include "platform/debug.h"
#include "platform/object.h"

namespace rb {

namespace {
// A scale axis below this counts as zero: dividing by it would throw the pose to infinity.
constexpr float kZeroScale = 1e-12f;
// A target closer than this (squared) gives no direction to look in: the rotation stays.
constexpr float kLookAtMinSqrDistance = 1e-12f;
}  // namespace

// Descendants are flagged too because their world pose follows this one, so the cost of a setter
// grows with the subtree.
void Transform::MarkChanged() {
    hasChanged = true;
    for (Transform* c : children_) c->MarkChanged();
}

void Transform::SetLocalPosition(Vector3 p) { localPosition_ = p; MarkChanged(); }
void Transform::SetLocalRotation(Quaternion q) { localRotation_ = q.normalized(); MarkChanged(); }
void Transform::SetLocalScale(Vector3 s) { localScale_ = s; MarkChanged(); }

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
// Multiplies axis by axis and ignores rotation, so under a rotated parent with uneven scale the
// result is only approximate.
Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkChanged();
}
void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so the parent's inverse must stand on the left; quaternion
    // products do not commute.
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    MarkChanged();
}
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    MarkChanged();
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale, then rotate, then move. With scale 2, no rotation and position (10, 0, 0), the point
    // (1, 0, 0) becomes (12, 0, 0).
    Vector3 local = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
    return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Undoes TransformPoint from the outermost parent inwards: move, rotation, then scale, so 12
    // becomes 2, then 1. An axis with zero scale has no inverse and yields 0.
    Vector3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(localRotation_) * (local - localPosition_);
    auto div = [](float a, float s) { return std::fabs(s) > kZeroScale ? a / s : 0.0f; };
    return {div(v.x, localScale_.x), div(v.y, localScale_.y), div(v.z, localScale_.z)};
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 d = worldPoint - position();
    if (d.sqrMagnitude() < kLookAtMinSqrDistance) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts the transform itself, so this also refuses self-parenting. A cycle would
    // make every walk up the chain endless.
    if (parent && (parent->IsDestroyed() || parent->IsChildOf(this))) {
        Debug::LogWarning("SetParent refused: the new parent of " + name() + " is destroyed or its own child");
        return;
    }
    // The world pose has to be read while the old parent is still linked.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        Runtime::Get().MoveToScene(gameObject(), parent->gameObject()->sceneHandle());
    }
    if (worldPositionStays) {
        localPosition_ = parent ? parent->InverseTransformPoint(wp) : wp;
        localRotation_ = (parent ? Quaternion::Inverse(parent->rotation()) * wr : wr).normalized();
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        // Unlike InverseTransformPoint, an axis flattened by the parent keeps the world scale
        // instead of 0: world 6 under parent 2 gives 3, under parent 0 it stays 6.
        auto div = [](float a, float s) { return std::fabs(s) > kZeroScale ? a / s : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    MarkChanged();
    GameObject* go = gameObject();
    bool parentActive = !parent || parent->gameObject()->activeInHierarchy();
    // Left until last because activation can run game callbacks, which then see finished links and
    // pose. It is skipped when the active state would not change.
    if (go->activeInHierarchy() != (go->activeSelf() && parentActive))
        Runtime::Get().SetActiveFromParent(go, parentActive);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& ch = parent_->children_;
    return static_cast<int>(std::find(ch.begin(), ch.end(), this) - ch.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& ch = parent_->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    // Clamped after the removal, so the index is the final place: in A, B, C, moving A to 2 gives
    // B, C, A.
    index = std::clamp(index, 0, static_cast<int>(ch.size()));
    ch.insert(ch.begin() + index, this);
}

// Walks one name per level and takes the first live child that matches, without going back to try
// a later sibling of the same name. An empty path returns this transform, and a trailing slash is
// ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (!c->IsDestroyed() && c->gameObject()->name == part) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

}  // namespace rb
