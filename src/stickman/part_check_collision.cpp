/*
 * A collision is judged by its first contact's angle from up: ground is remembered on this sensor,
 * while a wall is reported to the shared info.
 */
#include "stickman/part_check_collision.h"

#include "stickman/character_information.h"

namespace rb {

RB_REFLECT(PartCheckCollision, Component) {
    t.Field("info", &PartCheckCollision::info);
    t.Field("isVitalPart", &PartCheckCollision::isVitalPart);
}

void PartCheckCollision::Start() { isVitalPart = true; }

void PartCheckCollision::FixedUpdate() {
    // The first step after a report only spends JustSwitched; the next clears isGrounded unless a
    // new contact has set both again.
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

}  // namespace rb
