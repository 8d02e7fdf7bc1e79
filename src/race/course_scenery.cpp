#include "race/course_scenery.h"

namespace tarvex {

ObjectPhaseBlock ObjectPhases;

}  // namespace tarvex
