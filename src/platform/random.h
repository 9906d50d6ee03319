// One seedable generator for everything random in the game.
#pragma once

#include <cstdint>

#include "math.h"

namespace rb {

class Random {
public:
    static void InitState(std::uint32_t seed);
    // An integer in [a, b); a when b <= a.
    static int Range(int a, int b);
    // A float in [a, b], both ends included.
    static float Range(float a, float b);
    static float value();  // [0, 1]
    static Vector2 insideUnitCircle();
};

}  // namespace rb
