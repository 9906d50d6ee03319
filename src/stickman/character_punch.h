// A punching limb's hit detector: a fast contact inside its fighter's hit window hurts the body
// part it meets and pushes it along the aim.
#pragma once

#include <functional>

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class AimHelper;
class CharacterFighting;
class CharacterInformation;

class CharacterPunch : public Component {
    RB_TYPE(CharacterPunch)
public:
    // Scene fields
    Ref<AimHelper> aimHelper;
    float forceMultiplier = 1;

    // Runtime state
    Ref<CharacterFighting> fighting;
    Ref<CharacterInformation> info;
    bool isSetPunch = false;  // this limb is the one swinging

    void Awake() override;
    void OnCollisionEnter(const Collision& c) override;

    // A contact now would count: this limb swings, and the swing is young enough (one shorter than
    // a second counts for its first kHitWindow seconds, a longer one while it pushes).
    bool InHitWindow() const;

    static constexpr float kMinHitSpeed = 5.0f;
    static constexpr float kHitWindow = 0.2f;
    static constexpr float kBareHandDamage = 20.0f;
    // The fists' damage in the fight under way: the match controller sets it while it lives (it
    // grows with the level); unset, fists hit for kBareHandDamage. Called on every landed punch; it
    // only reads.
    inline static std::function<float()> handDamage;
};

}  // namespace rb
