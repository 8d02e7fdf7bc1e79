// Race set-up: weather choice, the rival race and the podium.
#pragma once

namespace tarvex {

void ChooseWeather();
void InitRivalRace();
void InitPodium();
void ResetRaceStart();
// The racers' places on the start grid, and their start states.
void SetStartGrid();
void InitRacerStates();

}  // namespace tarvex
