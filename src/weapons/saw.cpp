#include "weapons/saw.h"

#include "platform/widgets.h"
#include "progress/persisten_data.h"
#include "stickman/character_part.h"

namespace rb {

RB_REFLECT(Saw, Component) {
    t.Field("rotator", &Saw::rotator);
    t.Field("rotateSide", &Saw::rotateSide);
    t.Field("rotateSpeed", &Saw::rotateSpeed);
    t.Field("torqueHit", &Saw::torqueHit);
    t.Field("sawHitClip", &Saw::sawHitClip);
}

void Saw::Awake() {
    if (rotateSide == 0) rotateSide = Random::Range(-1.0f, 1.0f) > 0 ? 1 : -1;
    sawAudio = gameObject()->AddComponent<AudioSource>();
    sawAudio->playOnAwake = false;
    sawAudio->volume = kVolume;
    if (auto* trip = GetComponent<TweenPosition>()) {
        trip->duration = Random::Range(kTripMin, kTripMax);
        trip->style = UITweenStyle::PingPong;
    }
}

// Growing the blade's third Euler angle is a turn about its own z axis, whatever the other two are.
void Saw::Update() {
    if (!rotator) return;
    float degrees = rotateSpeed * static_cast<float>(rotateSide) * Time::deltaTime();
    rotator->SetLocalRotation(rotator->localRotation() * Quaternion::AngleAxis(degrees, Vector3::forward()));
}

Vector3 Saw::SpinAxis() const {
    // The blade turns about its own z; seen from the camera only the part along the arena's
    // normal (x) shows, and that is the turn the arena's bodies can follow.
    Vector3 blade = (rotator ? rotator.get() : transform())->forward();
    float side = Mathf::Sign(static_cast<float>(rotateSide)) * (rotateSpeed < 0 ? -1.0f : 1.0f);
    return Vector3{Mathf::Sign(blade.x) * side, 0, 0};
}

Vector3 Saw::EdgeDirection(Vector3 normal) const {
    // The touch sits on the rim opposite the normal, seen from the hub; the rim there moves across it.
    Vector3 outward{0, -normal.y, -normal.z};
    return Vector3::Cross(SpinAxis(), outward.normalized()).normalized();
}

void Saw::Shove(const Collision& c) {
    if (!c.rigidbody || c.contacts.empty()) return;
    Vector3 f = EdgeDirection(c.contacts.front().normal) * (torqueHit * kShoveShare);
    c.rigidbody->AddForce(f, ForceMode::Force);
    c.rigidbody->AddTorque(SpinAxis() * torqueHit, ForceMode::Force);
    if (c.gameObject)
        if (auto* part = c.gameObject->GetComponent<CharacterPart>()) part->TakeDamage(kHitDamage, nullptr, f);
}

void Saw::OnCollisionEnter(const Collision& c) {
    Shove(c);
    if (sawAudio && !sawHitClip.empty() && PersistenData::Sound()) sawAudio->PlayOneShot(sawHitClip);
}

void Saw::OnCollisionStay(const Collision& c) { Shove(c); }

}  // namespace rb
