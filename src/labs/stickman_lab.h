// A development tool: the StickmanLab scene's driver. Keys (or an --input script) walk, jump and
// punch with stickman 0, kill and respawn it; the others stand by, and come back a while after they
// die when respawnAfter is set. Every frame it measures the fighters and writes the measurements as
// report probes (beside the stickmen's own, StanceProbe): how still they stand, and how stickman 0 walks, turns and jumps.
#pragma once

#include <array>
#include <vector>

#include "platform/core.h"
#include "progress/outfit_data.h"

namespace rb {

class CharacterInformation;
class PartCheckCollision;

class StickmanLab : public Component {
    RB_TYPE(StickmanLab)
public:
    // Scene fields
    std::vector<Ref<CharacterInformation>> stickmen;
    std::vector<Color> colors;
    OutfitData outfit;
    float health = 100;
    std::vector<int> outfitIds;  // per stickman; missing entries wear `outfit`
    float respawnAfter = 0;      // seconds a dead stand-by fighter lies before it comes back; 0: never

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    // One foot of stickman 0: where its line ends, and the sensor of the body it ends on.
    struct Foot {
        Ref<Transform> point;
        Ref<PartCheckCollision> sensor;
        Vector3 last;
    };

    Routine MeasureAfterPinning();
    void Jump(CharacterInformation& s);
    void AimAtNearest(CharacterInformation& s);
    void CountHit(CharacterInformation* attacker, float damage);
    float LowestFootPoint() const;
    void RespawnStandBys();
    void MeasureUpright();
    void MeasureStride(CharacterInformation& s, float dt);
    void MeasureTurn(CharacterInformation& s, float dt);
    void MeasureJump(CharacterInformation& s, float dt);
    void MeasureFooting(CharacterInformation& s);
    void MeasureIdle(CharacterInformation& s, float dt);

    // Runtime state
    std::vector<float> startZ_;
    std::vector<bool> disturbed_;  // driven or hit: no longer counts toward the idle drift
    std::vector<float> deadFor_;
    float idleDrift_ = 0;
    int hits_ = 0, nanCount_ = 0;
    float maxPlaneOffset_ = 0;
    std::array<Foot, 2> feet_;
    // Walking bookkeeping for stickman 0: the direction walked, for how long, and where that walk began.
    int walkDir_ = 0;
    float walkHeld_ = 0;
    float walkStartZ_ = 0;
    float bestPlus_ = 0, bestMinus_ = 0;
    bool walkedPlus_ = false, walkedMinus_ = false, facedLeft_ = false, facedRight_ = false;
    // The stride: which foot leads, reversals counted and the walking time they were counted over.
    int leadingFoot_ = 0;
    int reversals_ = 0;
    float strideTime_ = 0;
    long walkFrames_ = 0, plantedFrames_ = 0;
    // The turn from standing: seconds since the key press, while one is under way.
    float standingFor_ = 0;
    bool turning_ = false;
    float turnClock_ = 0, slowestTurn_ = 0;
    // The last ground jump: time in the air, where the feet left from and how high they got.
    bool inJump_ = false;
    float airClock_ = 0, takeOffFeet_ = 0, peakFeet_ = 0;
    float highestGround_ = 0;  // the highest ground stickman 0 has stood on
    // Idle: seconds since the last command, and the hip's yaw rate squared, summed over idle frames.
    float sinceCommand_ = 0;
    double yawSquares_ = 0;
    long idleFrames_ = 0;
    std::vector<std::uint64_t> hitTokens_;
};

}  // namespace rb
