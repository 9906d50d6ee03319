#include "stickman/showcase.h"

namespace rb {

RB_REFLECT(Showcase, Component) {}

}  // namespace rb
