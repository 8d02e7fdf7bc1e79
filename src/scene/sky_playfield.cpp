// The sky placement and the playfield plane of each race view, worked out
// the same way for both renderers.
#include "scene/sky_playfield.h"

#include <cmath>

#include "assets/level_state.h"
#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"

namespace tarvex {

ViewHorizon ViewHorizons[4];
PlayfieldVertex PlayfieldQuad[4][4];

s32 TruncateToScreen(double v) {
  // Both tests are negated so that a NaN, which fails every comparison, leaves here with the lower
  // limit and never reaches the cast.
  if (!(v > -kScreenLimit)) return static_cast<s32>(-kScreenLimit);
  if (!(v < kScreenLimit)) return static_cast<s32>(kScreenLimit);
  return static_cast<s32>(v);
}

namespace {

// The sky scroll offset of each course, in 1/256 of the picture width.
s32 CourseSkyOffset(s32 course) {
  switch (course) {
    case COURSE_ISLAND: return 96;
    case COURSE_CITY: return 70;
    case COURSE_FACTORY: return 102;
    case COURSE_RUIN: return 111;
    case COURSE_EMERALD: return 77;
    default: return 0;
  }
}

}  // namespace

void PXL_SetViewportHorizon(s32 view, const CameraRecord* camera) {
  ViewHorizon& horizon = ViewHorizons[view];
  const double p = camera->pitchF;
  // The two 10000 factors cancel, leaving ViewCentreY + ViewScaleY * tan(pitch): a level camera
  // puts the horizon on the view's centre row.
  const double row =
      ViewCentreY - (ViewScaleY / (std::cos(p) * 10000.0)) * (std::sin(p) * -10000.0);
  horizon.horizonRow = TruncateToScreen(row);
  if (Course == COURSE_EMERALD) horizon.horizonRow += ParallaxHeight / 2;

  const s32 w = ParallaxWidth;
  s32 s = 0;
  if (w > 0) {
    // A full turn of yaw scrolls one picture width, backwards. With w = 1024, yaw 0 and offset 96,
    // s is 1023 + 384 = 1407, which wraps to 383. The offsets are all below 256, so the sum stays
    // under 2w and one subtraction is enough.
    s = w - 1 - (camera->yaw & 0xFFF) * w / 4096 + w * CourseSkyOffset(Course) / 256;
    if (s >= w) s -= w;
    if (MirrorMode != 0) {
      // Mirrors the column and moves it half a picture on: 383 of 1024 becomes 640 + 512 = 1152,
      // which wraps to 128.
      s = w - 1 - s + w / 2;
      if (s >= w) s -= w;
    }
  }
  horizon.scrollColumn = s;

  if (Course != COURSE_EMERALD) {
    for (PlayfieldVertex& corner : PlayfieldQuad[view]) PXL_ProjectPlayfieldVertex(&corner, camera);
  }
}

void UpdatePlayfieldQuad() {
  float s = PlayfieldScale;
  // Written as a negated test so that a NaN scale also becomes 20.
  if (!(s >= 20.0f)) s = 20.0f;
  if (s > 30.0f) s = 30.0f;
  PlayfieldScale = s;
  const float x0 = PlayfieldBounds[0], z0 = PlayfieldBounds[1];
  const float x1 = PlayfieldBounds[2], z1 = PlayfieldBounds[3];
  // The extents are cut to whole units before scaling, and z falls from z0 to z0 - h. Only x and z
  // are written here, so the corners need projecting again afterwards.
  const float w = static_cast<float>(TruncateToScreen(x1 - x0));
  const float h = static_cast<float>(TruncateToScreen(z0 - z1));
  const float corners[4][2] = {{x0, z0}, {x0 + w, z0}, {x0 + w, z0 - h}, {x0, z0 - h}};
  for (auto& quad : PlayfieldQuad) {
    for (int k = 0; k < 4; ++k) {
      quad[k].x = corners[k][0] * s;
      quad[k].z = corners[k][1] * s;
    }
  }
}

void PXL_ProjectPlayfieldVertex(PlayfieldVertex* vertex, const CameraRecord* camera) {
  const float rx = vertex->x - static_cast<float>(camera->posFx[0]) / 4096.0f;
  const float ry = -static_cast<float>(camera->posFx[1]) / 4096.0f;
  const float rz = vertex->z - static_cast<float>(camera->posFx[2]) / 4096.0f;
  const float(&m)[4][4] = camera->matrixF;
  vertex->camX = rx * m[0][0] + ry * m[1][0] + rz * m[2][0];
  vertex->camY = rx * m[0][1] + ry * m[1][1] + rz * m[2][1];
  vertex->camZ = rx * m[0][2] + ry * m[1][2] + rz * m[2][2];
  // Leaving here also keeps the old invZ, uOverZ and vOverZ; camZ is already new and shows that
  // the rest is stale.
  if (vertex->camZ < 1.0f) return;
  const float invZ = 1.0f / vertex->camZ;
  // 1/z, u/z and v/z vary linearly across the screen, unlike u and v themselves, so they can be
  // interpolated and divided back per pixel.
  vertex->invZ = invZ;
  vertex->uOverZ = vertex->u * invZ;
  vertex->vOverZ = vertex->v * invZ;
  vertex->screenX = invZ * (static_cast<float>(ViewScaleX) * vertex->camX) + static_cast<float>(ViewCentreX);
  vertex->screenY = TruncateToScreen(static_cast<float>(ViewCentreY) -
                                     invZ * (static_cast<float>(ViewScaleY) * vertex->camY));
}

}  // namespace tarvex
