#include "raster/surface.h"

namespace tarvex {

void* SurfacePtr = nullptr;

}  // namespace tarvex
