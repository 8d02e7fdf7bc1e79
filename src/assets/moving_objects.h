// The moving objects of each course: the track objects whose vertices the
// track loader leaves relative to their pivot (type 2), so that the world
// passes can turn them every frame. Shared by the track loader and the
// sample-data generator, which places the scenery those numbers name.
#pragma once

#include <span>

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex {

// Track object numbers first to last, both included.
struct ObjectRange {
  s16 first, last;
};

namespace moving_objects_detail {
inline constexpr ObjectRange Island[] = {{498, 500}, {502, 503}, {541, 549}, {600, 601}, {604, 607}};
inline constexpr ObjectRange City[] = {{707, 707},   {892, 892},   {896, 899},  {981, 989},
                                       {991, 992},   {1005, 1005}, {1012, 1015}};
inline constexpr ObjectRange Factory[] = {{777, 781}, {838, 846}, {880, 925}, {979, 984}};
inline constexpr ObjectRange Ruin[] = {{780, 780}, {783, 784}, {786, 786}, {789, 789},
                                       {807, 808}, {972, 982}, {987, 991}, {993, 997}};
inline constexpr ObjectRange Emerald[] = {{830, 830}};
}  // namespace moving_objects_detail

// The moving-object ranges of course 1-5 in ascending order; empty for any
// other number.
constexpr std::span<const ObjectRange> MovingObjectRanges(s32 course) {
  namespace d = moving_objects_detail;
  switch (course) {
    case COURSE_ISLAND: return d::Island;
    case COURSE_CITY: return d::City;
    case COURSE_FACTORY: return d::Factory;
    case COURSE_RUIN: return d::Ruin;
    case COURSE_EMERALD: return d::Emerald;
    default: return {};
  }
}

constexpr bool IsMovingObject(s32 course, s32 object) {
  for (const ObjectRange& r : MovingObjectRanges(course)) {
    if (object >= r.first && object <= r.last) return true;
  }
  return false;
}

}  // namespace tarvex
