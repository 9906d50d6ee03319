/*
 * Switches a renderer on and off from a wrapping clock.
 */
#include "weapons/blinking_light.h"

#include <cmath>

#include "platform/render.h"

namespace rb {

RB_REFLECT(BlinkingLight, Component) {
    t.Field("period", &BlinkingLight::period);
    t.Field("onShare", &BlinkingLight::onShare);
}

void BlinkingLight::Update() {
    Renderer* r = GetComponent<Renderer>();
    // Also stops a NaN period; fmod by zero would leave clock_ NaN for good.
    if (!r || !(period > 0)) return;
    clock_ = std::fmod(clock_ + Time::deltaTime(), period);
    bool on = clock_ < period * onShare;
    if (r->enabled() != on) r->SetEnabled(on);
}

}  // namespace rb
