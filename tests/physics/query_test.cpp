#include "physics_support.h"
