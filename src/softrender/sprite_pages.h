// The pages of the built-in item model, given after a course's or a scene's
// pages are loaded.
#pragma once

namespace tarvex {

// Gives the built-in item model's polygons the page TPageRole[TPSLOT_PLAYER0].
void AssignSpritePagesA();
// The scenes' twin of AssignSpritePagesA: nothing to assign.
void AssignSpritePagesB();

}  // namespace tarvex
