// One random weather (or a clear sky) per stage: rain, snow, falling leaves, embers.
#pragma once

#include <vector>

#include "platform/core.h"

namespace rb {

// What the selector needs of one weather effect. The particle system implements it (play with
// its child effects, stop emitting) when the renderer's effects join the game.
class WeatherEffect : public Component {
    RB_TYPE(WeatherEffect)
public:
    virtual void PlayWithChildren() = 0;
    virtual void Stop() = 0;
};

class WeatherSelector : public Component {
    RB_TYPE(WeatherSelector)
public:
    std::vector<Ref<WeatherEffect>> Weather;  // one effect per kind of weather

    // Stops every effect, then plays one of the N effects or, with the same chance as each of
    // them, none: k is drawn from 0..N and k = N is the clear sky. An empty list plays nothing.
    void SetRandomWeather();
};

}  // namespace rb
