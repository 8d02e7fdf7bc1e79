// The view reset before a scene: the game view, the draw distance and the
// first camera, and the race words a scene starts from. The screens run it
// before their scenes, and the outer loop and the race frame before theirs.
#pragma once

namespace tarvex {

// The game view, draw distance and first camera before a new scene.
void ResetView();

}  // namespace tarvex
