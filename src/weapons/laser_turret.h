// A laser turret: it shoots a beam from its own position out through its start point, and every
// frame the beam rests on a body part that part is hurt a little, in nobody's name and without a
// push; the hit window turns that into a few points every tenth of a second.
#pragma once

#include "weapons/laser.h"

namespace rb {

class LaserTurret : public LaserBase {
    RB_TYPE(LaserTurret)
public:
    void Update() override;

    // What the beam asks of a body part each frame.
    static constexpr float kDamage = 3;
    // A beam that hits nothing is drawn this far from the turret, whatever its reach.
    static constexpr float kClearLength = 50;

private:
    bool warned_ = false;
};

}  // namespace rb
