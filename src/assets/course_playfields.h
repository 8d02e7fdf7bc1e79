// The playfield rectangle and tile scale of each course: what the course's
// set-up gives PlayfieldBounds and PlayfieldScale, read by the playfield code
// and the scenery. The sample-data generator lays its tile maps out over the
// same rectangle.
#pragma once

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex {

struct CoursePlayfield {
  // x0, z0, x1, z1 in units of `scale` world units: x0 < x1 and z1 < z0.
  float bounds[4];
  float scale;
};

namespace course_playfields_detail {
inline constexpr CoursePlayfield Playfields[4] = {
    {{-476.8025f, 543.5865f, 631.40845f, -564.62445f}, 25.0f},
    {{-476.8025f, 543.4885f, 631.40845f, -564.7224f}, 25.0f},
    {{-450.8096f, 424.0889f, 445.7539f, -472.4747f}, 25.0f},
    {{-366.7468f, 279.8381f, 192.39217f, -279.3009f}, 30.0f},
};
}  // namespace course_playfields_detail

// Course 1-4; null for the emerald course (it has no playfield and keeps the
// values it had) and for any other number.
constexpr const CoursePlayfield* CoursePlayfieldOf(s32 course) {
  if (course < COURSE_ISLAND || course > COURSE_RUIN) return nullptr;
  return &course_playfields_detail::Playfields[course - 1];
}

}  // namespace tarvex
