// A development tool: the StickmanLab scene's driver. Keys (or an --input script) walk, jump and
// punch with stickman 0, kill and respawn it; the others stand by. Every frame it measures the
// fighters and writes the measurements as report probes.
#pragma once

#include <vector>

#include "platform/core.h"
#include "progress/outfit_data.h"

namespace rb {

class CharacterInformation;

class StickmanLab : public Component {
    RB_TYPE(StickmanLab)
public:
    std::vector<Ref<CharacterInformation>> stickmen;
    std::vector<Color> colors;
    OutfitData outfit;
    float health = 100;
    std::vector<int> outfitIds;  // per stickman; missing entries wear `outfit`

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    Routine MeasureAfterPinning();
    void Jump(CharacterInformation& s);
    void AimAtNearest(CharacterInformation& s);
    void CountHit(CharacterInformation* attacker, float damage);
    float HeadAboveFeet(const CharacterInformation& s) const;

    std::vector<float> standingHeight_;
    std::vector<float> startZ_;
    float idleDrift_ = 0;
    float standingRig_ = 0;
    int frames_ = 0, uprightFrames_ = 0, hits_ = 0, nanCount_ = 0;
    float maxPlaneOffset_ = 0, jumpHeight_ = 0;
    // Walking bookkeeping for stickman 0: the direction walked and where that walk began.
    int walkDir_ = 0;
    float walkStartZ_ = 0;
    float bestPlus_ = 0, bestMinus_ = 0;
    bool walkedPlus_ = false, walkedMinus_ = false, facedLeft_ = false, facedRight_ = false;
    std::vector<std::uint64_t> hitTokens_;
};

}  // namespace rb
