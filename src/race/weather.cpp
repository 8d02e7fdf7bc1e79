/*
 * Holds the lightning flash state, while the weather and ground-effect functions only hand their
 * names to Unbuilt.
 */
#include "race/weather.h"

#include "race/course_effects.h"
#include "shell/unbuilt.h"

namespace tarvex {

s32 LightningFrames = 0;
s32 LightningLight[3] = {0, 0, 0};

void InitWeather() { Unbuilt("InitWeather"); }
void UpdateWeather() { Unbuilt("UpdateWeather"); }
void StepGroundEffects() { Unbuilt("StepGroundEffects"); }
void SpawnGroundEffect(s32 view) { Unbuilt("SpawnGroundEffect", {view}); }

// Touches no bucket itself; view is only passed along with the name.
void PXL_DrawWeather(s32 view) { Unbuilt("PXL_DrawWeather", {view}); }

}  // namespace tarvex
