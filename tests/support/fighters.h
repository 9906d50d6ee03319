// Fighters from the real "Stickman" template and the floor they stand on, for tests of fighting.
#pragma once

#include "platform/core.h"
#include "stickman/character_information.h"

namespace rb::test {

// A box tagged "Ground" along the arena, its top at y = 0, `length` long.
GameObject* MakeFloor(float length = 40);

// A fighter from the "Stickman" template at `at`, on the layer of its slot (9 + slot), in the plain
// outfit, just respawned with `health`.
CharacterInformation* SpawnFighter(Vector3 at, int slot, float health = 100);

}  // namespace rb::test
