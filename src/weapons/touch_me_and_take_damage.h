// A surface that hurts on contact: the touch itself takes `damage` from a body part, and every
// physics step the contact lasts takes damage × 2 × the step, in nobody's name and without a push.
// Hits below one point count for nothing, so a gentle surface hurts only when first touched.
#pragma once

#include "platform/core.h"

namespace rb {

class TouchMeAndTakeDamage : public Component {
    RB_TYPE(TouchMeAndTakeDamage)
public:
    // Scene fields
    float damage = 10;

    void OnCollisionEnter(const Collision& c) override;
    void OnCollisionStay(const Collision& c) override;

    // A lasting contact hurts this many times `damage` per second.
    static constexpr float kLastingRate = 2;
};

}  // namespace rb
