/*
 * Takes both figures from the heights of a fighter's rigidbodies, skipping empty slots in the
 * list.
 */
#include "labs/fighter_measures.h"

#include <algorithm>

#include "platform/core.h"
#include "platform/physics.h"
#include "stickman/character_information.h"

namespace rb {

float LowestBody(const CharacterInformation& s) {
    float lowest = Mathf::Infinity;
    for (const auto& r : s.rigidbodies)
        if (r) lowest = std::min(lowest, r->position().y);
    return lowest;
}

float HeadAboveFeet(const CharacterInformation& s) {
    // A head without bodies gives minus infinity.
    return s.headTransform ? s.headTransform->position().y - LowestBody(s) : 0;
}

}  // namespace rb
