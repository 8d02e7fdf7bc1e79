// One frame's drawing of the character and course screens, as their loops
// hand it to the frame's end (rectangles and models, queued before the
// background), from the state the screen's entry and frames left. The
// frame benchmarks draw it over and over.
#pragma once

namespace tarvex {

void DrawCharacterSelectFrame();
void DrawCourseSelectFrame();

}  // namespace tarvex
