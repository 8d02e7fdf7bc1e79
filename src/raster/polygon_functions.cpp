#include "raster/polygon_functions.h"

#include "shell/unbuilt.h"

namespace tarvex {

namespace {
// Empty until the rasteriser's members exist.
PolygonFunctions EmptyFunctions = {};
}  // namespace

PolygonFunctions* pRender = &EmptyFunctions;

void InitPolygonPointers() { Unbuilt("InitPolygonPointers"); }
void ResetPolygonFunctionPointers() { Unbuilt("ResetPolygonFunctionPointers"); }

}  // namespace tarvex
