// A light that blinks: the renderer on this object is shown for the first part of every period
// and hidden for the rest (a grenade's fuse light).
#pragma once

#include "platform/core.h"

namespace rb {

class BlinkingLight : public Component {
    RB_TYPE(BlinkingLight)
public:
    // Scene fields
    float period = 0.25f;  // seconds of one blink
    float onShare = 0.5f;  // share of each period the light is on

    void Update() override;

private:
    float clock_ = 0;
};

}  // namespace rb
