// A development tool: the HazardLab scene's driver, for looking at the stage hazards with fighters
// in them (a travelling saw, a laser turret, a harmless laser, a platform that gives way over a
// gap, a surface that hurts, the arena's edges). It dresses and colours the fighters and, every
// frame, reports probes: each fighter's health ("health_0", ...), how many are alive, how many
// platforms have fallen, and the hits the fighters have taken.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core.h"

namespace rb {

class CharacterHealth;
class CharacterInformation;
class UnstablePlatf;

class HazardLab : public Component {
    RB_TYPE(HazardLab)
public:
    // Scene fields
    std::vector<Ref<CharacterInformation>> stickmen;
    std::vector<Color> colors;
    float health = 100;
    std::vector<Ref<UnstablePlatf>> platforms;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Listening {
        Ref<CharacterHealth> health;
        std::uint64_t token = 0;
    };
    int hits_ = 0;
    std::vector<Listening> listening_;
};

}  // namespace rb
