// The weather in the Direct3D renderer: each view's share of the rain drops
// or snow flakes as quads in the effects page's draw bucket.
#include "d3d/weather_particles.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_DrawWeather(s32 view) { Unbuilt("D3D_DrawWeather", {view}); }

}  // namespace tarvex
