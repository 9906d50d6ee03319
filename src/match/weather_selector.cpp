/*
 * Stops the effects in the list and starts at most one, picked at random with one extra outcome
 * for a clear sky.
 */
#include "match/weather_selector.h"

namespace rb {

RB_REFLECT(WeatherSelector, Component) {
    t.Field("Weather", &WeatherSelector::Weather);
    t.Op("SetRandomWeather", &WeatherSelector::SetRandomWeather);
}

void WeatherSelector::SetRandomWeather() {
    int n = static_cast<int>(Weather.size());
    int k = Random::Range(0, n + 1);
    for (const Ref<ParticleSystem>& effect : Weather)
        if (effect) effect->Stop(true);
    // With 4 effects k runs from 0 to 4, and 4 starts nothing; an empty slot that is drawn also
    // gives a clear sky.
    if (k < n && Weather[static_cast<std::size_t>(k)]) Weather[static_cast<std::size_t>(k)]->Play(true);
}

}  // namespace rb
