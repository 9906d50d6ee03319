/*
 * Each correction is chosen by type and written to the node's world transform, so
 * positionAndRotation runs both.
 */
#include "stickman/character_stay_in_dimension.h"

namespace rb {

RB_REFLECT(CharacterStayInDimension, Component) { t.Field("type", &CharacterStayInDimension::type); }

void CharacterStayInDimension::LateUpdate() { Pin(); }

void CharacterStayInDimension::Pin() {
    Transform* t = transform();
    if (type == Type::position || type == Type::positionAndRotation) {
        Vector3 p = t->position();
        if (p.x != 0) t->SetPosition({0, p.y, p.z});
    }
    if (type == Type::rotation || type == Type::positionAndRotation) {
        // The facing comes from the parent with x dropped; a node without a parent faces world +z.
        Vector3 f = t->parent() ? t->parent()->forward() : Vector3::forward();
        t->SetRotation(Quaternion::LookRotation({0, f.y, f.z}, Vector3::up()));
    }
}

}  // namespace rb
