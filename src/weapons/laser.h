// Laser beams on a stage. Each frame a beam casts a ray from its start point and is drawn as a
// two-point line from there to where the ray stopped; the end marker sits on that point. A plain
// Laser hurts nobody and reaches maxLaserDistance along its start point's right axis; the
// LaserTurret (laser_turret.h) shoots from its own position through its start point and hurts the
// body parts it rests on.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace rb {

// What every beam has: the line, where it starts, its end marker, its reach and its last cast.
class LaserBase : public Component {
    RB_TYPE(LaserBase)
public:
    // Scene fields
    Ref<LineRenderer> laserbeam;         // drawn as a two-point line
    Ref<Transform> startRaycastPoint;    // where the beam starts
    Ref<Transform> endLaser;             // the end marker, moved each frame
    float maxLaserDistance = 50;         // reach of the ray, world units

    // Runtime state
    RaycastHit hit;  // the last cast's result
    Ray ray;         // the last ray cast

    void Update() override = 0;

protected:
    // Casts `ray` up to the reach into `hit`.
    bool Cast();
    // The beam's two points: the start point and the end marker (or `end` without a marker).
    void Draw(Vector3 end);
};

class Laser : public LaserBase {
    RB_TYPE(Laser)
public:
    void Update() override;
};

// A wider, fainter line under a beam, on its own object: each frame, after the beams have moved,
// it takes the beam's points.
class LaserGlow : public Component {
    RB_TYPE(LaserGlow)
public:
    // Scene fields
    Ref<LineRenderer> beam;   // the beam followed

    void LateUpdate() override;
};

}  // namespace rb
