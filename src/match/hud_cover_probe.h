// Measures whether the HUD keeps off the fight: over every frame of a fight (the in-play panel up,
// the game running and no continue offer holding it), the share in which some living fighter's body lies under a picture of the
// interface that hides what is behind it. The run's report carries it as `hud_over_fighter_share`,
// with the frames it counted as `hud_fight_frames`.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/math.h"

namespace rb {

class CharacterInformation;
class Camera;

class HudCoverProbe : public Component {
    RB_TYPE(HudCoverProbe)
public:
    static constexpr const char* kProbe = "hud_over_fighter_share";
    static constexpr const char* kFramesProbe = "hud_fight_frames";
    // A picture at this alpha or more hides the fighter behind it; the HUD's translucent bars and
    // tracks (63% and less) let it show through.
    static constexpr float kOpaqueAlpha = 0.7f;

    // Runtime state
    long fightFrames = 0;
    long coveredFrames = 0;

    // True when a body of a living fighter among `fighters`, seen by `cam`, lies in one of `rects`
    // (screen pixels, bottom left).
    static bool AnyFighterUnder(const std::vector<Rect>& rects, const std::vector<CharacterInformation*>& fighters,
                                const Camera& cam);
    float share() const { return fightFrames > 0 ? static_cast<float>(coveredFrames) / static_cast<float>(fightFrames) : 0; }

    // After the HUD has placed itself for the frame (its anchors run in LateUpdate too, so a moved
    // window is counted one frame late).
    void LateUpdate() override;
};

}  // namespace rb
