// The race's music choice: the course track by course, the players'
// characters and the music options, for the race loop's music step
// (devices/cd_music.h) to play.
#pragma once

namespace tarvex {

// Picks the race's course track by course and the music options.
void ChooseCourseTrack();

}  // namespace tarvex
