#include "race/course_music.h"

#include <algorithm>
#include <iterator>

#include "base/settings.h"
#include "devices/cd_music.h"
#include "race/race_state.h"

namespace tarvex {

void ChooseCourseTrack() {
  s32 offset = 6 - 6 * GameSettings.Vocals;
  // A replay plays the other version of the course music.
  if (PlayState == PLAY_REPLAY) offset = 6 - offset;
  bool characterNine = false;
  const s32 players = std::min<s32>(PlayerCount, static_cast<s32>(std::size(Players)));
  for (s32 i = 0; i < players; ++i) characterNine = characterNine || Players[i].type == 9;
  // A course id outside the table (from a damaged network record) has no
  // track, like course 0.
  const s32 course = Course >= COURSE_NONE && Course < CourseTrackCount ? Course : 0;
  const s32 track = (Course == COURSE_EMERALD && characterNine ? CourseCDTrack[6] : CourseCDTrack[course]) + offset;
  if (PlayState != PLAY_LIVE) CDMusicState = 2;
  RaceCDTrack = track;
}

}  // namespace tarvex
