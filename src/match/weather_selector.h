// One random weather (or a clear sky) per stage: rain, snow, falling leaves, embers.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/render.h"

namespace rb {

class WeatherSelector : public Component {
    RB_TYPE(WeatherSelector)
public:
    // Scene fields
    std::vector<Ref<ParticleSystem>> Weather;  // one effect per kind of weather

    // Stops every effect, then plays one of the N effects with its children or, with the same
    // chance as each of them, none: k is drawn from 0..N and k = N is the clear sky. An empty list
    // plays nothing.
    void SetRandomWeather();
};

}  // namespace rb
