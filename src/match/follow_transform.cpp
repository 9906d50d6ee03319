/*
 * Copies the position in Update, so a node moved later in the frame is followed a frame late.
 */
#include "match/follow_transform.h"

namespace rb {

RB_REFLECT(FollowTransform, Component) { t.Field("transformToFollow", &FollowTransform::transformToFollow); }

void FollowTransform::Update() {
    if (transformToFollow) transform()->SetPosition(transformToFollow->position());
}

}  // namespace rb
