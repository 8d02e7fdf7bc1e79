// The computer-racer file of a sample course: section 0 is the main lap, one
// cross-line of the track per centre-line sample; no alternative routes and
// no action bytes.
#pragma once

#include "assets/file_formats.h"
#include "course_plan.h"

namespace tarvex::mkdata {

// The node of section 0 the computer racers start from on the city (166) and
// emerald (168) courses, whatever the grid; 0 elsewhere (the start node is
// then searched near the grid). Node n crosses the track at sample
// (n - StartNode + grid sample) mod SampleCount.
int AIStartNode(int course);

AIFile BuildCourseAI(const CoursePlan& plan);

}  // namespace tarvex::mkdata
