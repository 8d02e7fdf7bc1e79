/*
 * Formats a track number and extension into a relative path.
 */
#include "platform/disc_tracks.h"

#include <cstdio>

namespace tarvex {

std::string DiscTrackFile(int track, const char* extension) {
  char name[48];
  // Track 7 gives track07; a path past 47 characters is cut.
  std::snprintf(name, sizeof name, "music\\track%02d.%s", track, extension);
  return name;
}

}  // namespace tarvex
