// Race set-up: weather choice, the rival race and the podium.
#pragma once

namespace tarvex {

void ChooseWeather();
void InitRivalRace();
void InitPodium();
void ResetRaceStart();

}  // namespace tarvex
