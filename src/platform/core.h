// Everything a game component needs from the engine's core, in one include.
#pragma once

#include "application.h"
#include "debug.h"
#include "event.h"
#include "math.h"
#include "object.h"
#include "random.h"
#include "reflect.h"
#include "routine.h"
#include "scene.h"
#include "time.h"
