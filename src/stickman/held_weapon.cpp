#include "stickman/held_weapon.h"

namespace rb {

RB_REFLECT(HeldWeapon, Component) {}

}  // namespace rb
