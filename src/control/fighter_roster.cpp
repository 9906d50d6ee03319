#include "control/fighter_roster.h"

namespace rb {

RB_REFLECT(FighterRoster, Component) {}

}  // namespace rb
