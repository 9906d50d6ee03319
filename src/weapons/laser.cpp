/*
 * Finds where a beam stops and lays its line and marker there, working in world space. Cast and
 * Draw both read the shared ray, so an Update must set it before calling either. The glow copies
 * the line in LateUpdate, once the Update calls of that frame are over.
 */
#include "weapons/laser.h"

namespace rb {

RB_REFLECT(LaserBase, Component) {
    t.Field("laserbeam", &LaserBase::laserbeam);
    t.Field("startRaycastPoint", &LaserBase::startRaycastPoint);
    t.Field("endLaser", &LaserBase::endLaser);
    t.Field("maxLaserDistance", &LaserBase::maxLaserDistance);
}

RB_REFLECT(Laser, LaserBase) {}

RB_REFLECT(LaserGlow, Component) { t.Field("beam", &LaserGlow::beam); }

bool LaserBase::Cast() { return Physics::Raycast(ray, hit, maxLaserDistance); }

void LaserBase::Draw(Vector3 end) {
    if (endLaser) endLaser->SetPosition(end);
    if (!laserbeam) return;
    Vector3 a = ray.origin, b = endLaser ? endLaser->position() : end;
    // A line in local space reads its points relative to its own object, so the world points are
    // converted first.
    if (!laserbeam->useWorldSpace) {
        a = laserbeam->transform()->InverseTransformPoint(a);
        b = laserbeam->transform()->InverseTransformPoint(b);
    }
    laserbeam->SetPositionCount(2);
    laserbeam->SetPosition(0, a);
    laserbeam->SetPosition(1, b);
}

void Laser::Update() {
    if (!startRaycastPoint) return;
    ray = Ray(startRaycastPoint->position(), startRaycastPoint->right());
    // Put in world terms, so the marker need not hang straight under the start point.
    Draw(Cast() ? hit.point : ray.GetPoint(maxLaserDistance));
}

void LaserGlow::LateUpdate() {
    auto* line = GetComponent<LineRenderer>();
    if (!line || !beam) return;
    // The copied points are world positions; in local space this object's own transform would
    // shift them again.
    line->useWorldSpace = true;
    line->SetPositionCount(beam->positionCount());
    for (int i = 0; i < beam->positionCount(); ++i) line->SetPosition(i, beam->WorldPoint(i));
}

}  // namespace rb
