// Turns a controller's commands into pushes: Move walks along the arena and sets the facing side,
// Jump cancels vertical speed and throws the bodies up (and off a known wall), Sit throws some down.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterInformation;
class CharacterStanding;
class CharacterRotation;

class CharacterMovement : public Component {
    RB_TYPE(CharacterMovement)
public:
    // Scene fields
    Ref<Rigidbody> rigsToMove;
    std::vector<Ref<Rigidbody>> rigsToDown;
    float forceMultiplier = 0;
    float jumpForceMultiplier = 0;
    float jumpTime = 0.5f;
    Ref<CharacterStanding> standing;
    Ref<CharacterInformation> info;

    // Runtime state
    std::vector<Ref<Rigidbody>> rigidbodies;
    Ref<CharacterRotation> rotation;

    void Start() override;
    // Called once per physics step (player) or per frame (computer): Δt is that step's time.
    void Move(float direction);
    // `force`: a jump the game makes (a hop at kForcedJumpScale of a full one), off the wall only
    // when `forceWallJump`; otherwise the player's jump, off the wall when one is known.
    void Jump(bool force, bool forceWallJump);
    void Sit();

    static constexpr float kNoWalkAfterPunch = 0.25f;
    static constexpr float kMainPush = 700.0f;
    static constexpr float kForcedJumpScale = 0.3f;
};

}  // namespace rb
