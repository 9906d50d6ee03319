// How a stickman looks: one colour per fighter on its limb lines and head, with a hit flash that
// fades back over hitTime.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/render.h"

namespace rb {

class CharacterRenderer : public Component {
    RB_TYPE(CharacterRenderer)
public:
    // Scene fields
    Color baseColor = Color::white();
    std::vector<Ref<LineRenderer>> lines;
    Ref<SpriteRenderer> headRend;
    Color hitColor = Color::white();
    float hitTime = 0.5f;
    float hitColorReduce = 0.5f;

    // Runtime state
    float lerping = 0;  // seconds of the hit flash left

    void Update() override;
    void SetColor(Color c, bool init);
    void FlashColorOnHit();
};

}  // namespace rb
