// Whether a course set-up tinted the colours it loaded by a given light: the
// tinted track and character colours against the same files read afresh.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "assets/character_models.h"
#include "assets/file_formats.h"
#include "assets/track.h"
#include "display/framework.h"

namespace tarvex::testing {

// The channel deltas, in whole units, of a light on the track (c - 128) / 8
// or on the characters c / 8 - 16; none for black; 96 more in Direct3D.
inline std::array<s32, 3> TintDeltas(const s32 (&light)[3], bool characters) {
  std::array<s32, 3> d{};
  const bool black = light[0] == 0 && light[1] == 0 && light[2] == 0;
  for (int c = 0; c < 3; ++c) {
    if (!black) d[c] = characters ? light[c] / 8 - 16 : (light[c] - 128) / 8;
    if (RenderMode == RENDER_D3D) d[c] += 96;
  }
  return d;
}

inline s32 Tinted(s32 loaded, s32 delta) {
  return static_cast<s32>(std::clamp<s64>(s64{loaded} + s64{delta} * 8192 + 4096, 0, 256 * 8192 - 1));
}

// Reads the character gouraud tables again, and the course's geometry
// unless `trackToo` is false (the emerald course colours its track at
// random), and checks the colours the set-up left against them.
inline ::testing::AssertionResult TintedBy(s32 course, const s32 (&light)[3], bool trackToo) {
  const s32 entries = std::clamp(MODELVERTEXCOUNT, 0, ModelVertexMax) * GouraudDirections;
  const std::vector<GouraudColour> characters(ModelGouraud, ModelGouraud + entries);
  const std::vector<TrackVertex> track(TrackVertices, TrackVertices + std::clamp(TrackVertexCount, 0, TrackVertexMax));
  if (entries == 0) return ::testing::AssertionFailure() << "no character colours loaded";
  LoadCharacterGouraudTables();
  const std::array<s32, 3> dc = TintDeltas(light, true);
  for (s32 i = 0; i < entries; ++i) {
    const GouraudColour& was = ModelGouraud[i];
    const GouraudColour& now = characters[i];
    if (now.r != Tinted(was.r, dc[0]) || now.g != Tinted(was.g, dc[1]) || now.b != Tinted(was.b, dc[2])) {
      return ::testing::AssertionFailure() << "character colour " << i << " is (" << now.r << ", " << now.g << ", "
                                           << now.b << "), loaded as (" << was.r << ", " << was.g << ", " << was.b
                                           << ")";
    }
  }
  if (!trackToo) return ::testing::AssertionSuccess();
  LoadTrack3(CourseFiles(course)->geometry);
  if (TrackVertexCount != static_cast<s32>(track.size()) || track.empty()) {
    return ::testing::AssertionFailure() << "the track reads back with another vertex count";
  }
  const std::array<s32, 3> dt = TintDeltas(light, false);
  for (std::size_t i = 0; i < track.size(); ++i) {
    const TrackVertex& was = TrackVertices[i];
    const TrackVertex& now = track[i];
    if (now.r != Tinted(was.r, dt[0]) || now.g != Tinted(was.g, dt[1]) || now.b != Tinted(was.b, dt[2])) {
      return ::testing::AssertionFailure() << "track colour " << i << " is (" << now.r << ", " << now.g << ", "
                                           << now.b << "), loaded as (" << was.r << ", " << was.g << ", " << was.b
                                           << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tarvex::testing
