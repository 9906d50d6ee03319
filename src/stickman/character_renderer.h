// How a stickman looks: one colour per fighter on its limb lines and head, with a hit flash that
// fades back over hitTime. The limbs on the side turned away from the camera are drawn a shade
// darker, so that a fighter standing side-on reads as two arms and two legs rather than one pole.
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
    // The depth cue: the node whose right axis tells which side faces the camera (the hip), the
    // limb lines of each side (among `lines`), and the brightness of the far side (1: no cue).
    Ref<Transform> facing;
    std::vector<Ref<LineRenderer>> leftLines, rightLines;
    float farShade = 1;

    // Runtime state
    float lerping = 0;  // seconds of the hit flash left
    bool rightIsFar = true;  // a fighter made facing +z turns its right side away from the camera

    void Update() override;
    void SetColor(Color c, bool init);
    void FlashColorOnHit();
    // `c` as the far side's lines show it.
    Color Shaded(Color c) const;

private:
    bool IsFar(const LineRenderer* l) const;
    Color shown_ = Color::white();  // the colour the figure shows now (the fighter's, or the flash's)
};

}  // namespace rb
