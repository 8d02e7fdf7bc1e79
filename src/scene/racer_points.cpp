/*
 * Looks up the floor normal under a racer, and readies a racer's trail for drawing by turning its
 * points into camera space and projecting them in place.
 */
#include "scene/racer_points.h"

#include <utility>

#include "assets/track.h"
#include "race/courses/course_scenery.h"
#include "race/ground/terrain.h"
#include "race/race_state.h"

namespace tarvex::racer_pass {

void FloorNormal(const Racer& r, s64& nx, s64& ny, s64& nz) {
  nx = r.normalX;
  ny = r.normalY;
  nz = r.normalZ;
  // The racer's own normal is already in the outputs, so each failed check can simply return.
  if (r.inChannel == 0 || PathSections == nullptr || PathProfiles == nullptr) return;
  if (r.channelSection < 0 || r.channelSection >= PathSectionCount) return;
  const s64 row = s64{PathSectionAt(r.channelSection).firstRow} + r.channelEntry;
  if (row < 0 || row >= PathProfileCount) return;
  const ChannelRow profile = PathProfileAt(static_cast<s32>(row));
  nx = profile.nx;
  ny = profile.ny;
  nz = profile.nz;
}

void PlaceTrailPoints(s32 racerIndex, s32 n) {
  TrackVertex (&trail)[RacerTrailSegments][2] = RacerTrails[racerIndex];
  // n must not be 0. With n = 15 the step is 6, and the lift runs from 101 at k = 0 to 11 at k =
  // 15.
  const s32 step = 100 / n;
  for (s32 k = 0; k <= n; ++k) {
    TrackVertex& low = trail[k][0];
    TrackVertex& high = trail[k][1];
    const s64 lift = s64{100} - s64{k} * step + 1;
    const ViewSpacePoint a = ToCameraSpace(CameraMatrix, CameraPos, low.x, low.y, low.z);
    const ViewSpacePoint b =
        ToCameraSpace(CameraMatrix, CameraPos, low.x, static_cast<s32>(low.y + lift), low.z);
    for (auto [v, c] : {std::pair<TrackVertex*, ViewSpacePoint>{&low, a}, {&high, b}}) {
      v->camX = c.x;
      v->camY = c.y;
      v->camZ = c.z;
      // A point at depth 0 or less keeps its old sx and sy, so camZ tells whether they are
      // current.
      if (c.z >= 1) {
        v->sx = Column(c.x, c.z);
        v->sy = Row(c.y, c.z);
      }
    }
  }
}

}  // namespace tarvex::racer_pass
