// One body part of a stickman: it forwards hits to the stickman's health (the head's as head
// shots), takes the hit's push, kills on the arena's deadly edges and picks up free weapons.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterFighting;
class CharacterHealth;
class CharacterInformation;

class CharacterPart : public Component {
    RB_TYPE(CharacterPart)
public:
    // Scene fields
    float maxHp = 100;
    float multiplier = 1;
    float physicsMultiplier = 1;
    float weakness = 1;
    bool isGun = false;
    float gunHp = 1;
    std::vector<Ref<CharacterPart>> parts;
    bool isHead = false;

    // Runtime state
    Ref<CharacterFighting> fighting;
    Ref<Rigidbody> rig;
    Ref<CharacterHealth> health;

    void Start() override;
    void OnCollisionEnter(const Collision& c) override;
    void TakeDamage(float damage, CharacterInformation* info, Vector3 force);
};

}  // namespace rb
