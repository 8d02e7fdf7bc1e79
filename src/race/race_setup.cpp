#include "race/race_setup.h"

#include "shell/unbuilt.h"

namespace tarvex {

void ChooseWeather() { Unbuilt("ChooseWeather"); }
void InitRivalRace() { Unbuilt("InitRivalRace"); }
void InitPodium() { Unbuilt("InitPodium"); }
void ResetRaceStart() { Unbuilt("ResetRaceStart"); }
void SetStartGrid() { Unbuilt("SetStartGrid"); }
void InitRacerStates() { Unbuilt("InitRacerStates"); }

}  // namespace tarvex
