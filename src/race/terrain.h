// The course's terrain block and the floor queries over it.
#pragma once

namespace tarvex {

// After LoadTerrain: points the terrain arrays into the loaded block.
void InitCollisionPointers();

}  // namespace tarvex
