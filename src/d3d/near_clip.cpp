/*
 * Splits quads and triangles with corners on both sides of camera depth 1 into one to three
 * triangles. Each clipped entry point copies its corners, counts those behind and picks a case by
 * that count; it then cuts the two crossing edges, tests the facing once and emits triangles in
 * the face's own corner order. Uncut corners stay in fixed point until they are appended, so one
 * triangle can mix them with finished cut points, told apart by flag bits. The vertices' camera
 * positions, the front corners' screen positions and the view globals must be set before the call.
 */
#include "d3d/near_clip.h"

#include <algorithm>

#include "assets/level_state.h"
#include "assets/track.h"
#include "d3d/buckets.h"
#include "race/cameras/cameras.h"
#include "race/effects/weather.h"
#include "race/race_state.h"
#include "scene/projection.h"

namespace tarvex {
namespace {

// The largest channel value of the 13-fraction-bit scale (just under 256).
constexpr s64 kClipChannelMax = (s64{1} << 21) - 1;
// Texel coordinates in 16.16 over the page's 256 texels.
constexpr float kTexelScale = 1.0f / 16777216.0f;

// The sum is formed in 64 bits and capped before narrowing, so a bright flash stays at 255 after
// the 13 fraction bits are dropped instead of wrapping.
s32 Tinted(s32 channel, int which) {
  if (!TintOn()) return channel;
  return static_cast<s32>(std::min<s64>(s64{channel} + LightningLight[which], kClipChannelMax));
}

// The tint goes into the copy, so the track vertex keeps its own colour and drawing it again does
// not add the light twice.
ClipCorner SetUpCorner(const TrackVertex& vertex, const PolygonUV& uv) {
  ClipCorner c;
  c.sx = vertex.sx;
  c.sy = vertex.sy;
  c.r = Tinted(vertex.r, 0);
  c.g = Tinted(vertex.g, 1);
  c.b = Tinted(vertex.b, 2);
  c.u = uv.u;
  c.v = uv.v;
  c.x = vertex.camX;
  c.y = vertex.camY;
  c.z = vertex.camZ;
  return c;
}

// The working corners of a face, which of them lie behind the plane, and how
// many do.
int SetUpCorners(const TrackPolygon& polygon, const TrackVertex* const* vertices, int count, ClipCorner* c,
                 bool* behind) {
  int n = 0;
  for (int k = 0; k < count; ++k) {
    c[k] = SetUpCorner(*vertices[k], polygon.uv[k]);
    // Depth is whole units, so z = 1 counts as in front. A behind and a front corner thus differ
    // by at least 1 in z, which keeps the divisor in D3D_ClipEdgeNearZ from being zero.
    behind[k] = c[k].z < 1;
    n += behind[k] ? 1 : 0;
  }
  return n;
}

// A corner of an emitted triangle: a face corner still to convert, or a cut
// point already finished.
struct Ref {
  // Exactly one of the two pointers is set, by Corner or Cut below. Both are borrowed, so the
  // corner or cut point must outlive the Ref.
  const ClipCorner* corner = nullptr;
  const D3DTLVERTEX* vertex = nullptr;

  float X() const { return vertex != nullptr ? vertex->sx : static_cast<float>(corner->sx); }
  float Y() const { return vertex != nullptr ? vertex->sy : static_cast<float>(corner->sy); }
  const void* Pointer() const {
    return vertex != nullptr ? static_cast<const void*>(vertex) : static_cast<const void*>(corner);
  }
};

Ref Corner(const ClipCorner& c) { return Ref{&c, nullptr}; }
Ref Cut(const D3DTLVERTEX& v) { return Ref{nullptr, &v}; }

// The back-face decision on the visible part's triple (y grows downward):
// a face whose cross product is negative looks away from the camera, or
// positive while the view is mirrored; two-sided faces always pass.
bool Faces(const TrackPolygon& polygon, Ref p, Ref q, Ref r) {
  if ((polygon.flags & TRACKPOLY_TWOSIDED) != 0) return true;
  // With p (0,0), q (10,0) and r (0,10) the cross product is 100: clockwise on screen, shown
  // unless mirrored. A zero area passes in both modes.
  const float cross = (q.X() - p.X()) * (r.Y() - p.Y()) - (r.X() - p.X()) * (q.Y() - p.Y());
  return MirrorMode == 1 ? cross <= 0.0f : cross >= 0.0f;
}

void Emit(const TrackPolygon& polygon, Ref a, Ref b, Ref c) {
  // The flags are the only record of what each untyped pointer refers to, so they are derived from
  // the same Refs that supply the pointers.
  const u32 flags = (a.vertex != nullptr ? MIXED_A_DONE : 0u) | (b.vertex != nullptr ? MIXED_B_DONE : 0u) |
                    (c.vertex != nullptr ? MIXED_C_DONE : 0u);
  D3D_AddTriangleMixed(a.Pointer(), b.Pointer(), c.Pointer(), flags, polygon.page, 255);
}

D3DTLVERTEX CutEdge(const ClipCorner& behind, const ClipCorner& front) {
  D3DTLVERTEX out;
  D3D_ClipEdgeNearZ(&behind, &front, &out, 255);
  return out;
}

bool PageInBuckets(const TrackPolygon& polygon) { return polygon.page < D3DBucketCount; }

}  // namespace

void D3D_ClipEdgeNearZ(const ClipCorner* behind, const ClipCorner* front, D3DTLVERTEX* out, u32 alpha) {
  const ClipCorner& a = *behind;
  const ClipCorner& b = *front;
  // The fraction of the way from behind to front: z from -3 to 5 gives 4 / 8 = 0.5, and a front
  // corner at exactly z = 1 gives 1. It is measured in camera space, before projection, so
  // position, texture and colour can all be blended linearly with it.
  const float t = (1.0f - static_cast<float>(a.z)) / static_cast<float>(b.z - a.z);
  const float x = static_cast<float>(a.x) + t * static_cast<float>(b.x - a.x);
  const float y = static_cast<float>(a.y) + t * static_cast<float>(b.y - a.y);
  // At z = 1 the perspective divide is by 1, so scaling alone projects the point. Camera y points
  // up and screen y down, hence the subtraction.
  out->sx = static_cast<float>(ViewCentreX) + static_cast<float>(ViewScaleX) * x;
  out->sy = static_cast<float>(ViewCentreY) - static_cast<float>(ViewScaleY) * y;
  out->sz = 1.0f / FarClipZf;
  out->rhw = 1.0f;
  const float ua = static_cast<float>(a.u) * kTexelScale;
  const float va = static_cast<float>(a.v) * kTexelScale;
  out->tu = ua + t * (static_cast<float>(b.u) * kTexelScale - ua);
  out->tv = va + t * (static_cast<float>(b.v) * kTexelScale - va);
  // Dividing by 8192 drops the fraction bits: 1048576 becomes 128, and halfway to 64 gives 96. The
  // clamp keeps a channel from spilling into its neighbours in the packed colour.
  auto channel = [t](s32 ca, s32 cb) {
    const float from = static_cast<float>(ca) / 8192.0f;
    return static_cast<u32>(std::clamp(static_cast<s32>(from + t * (static_cast<float>(cb) / 8192.0f - from)), 0, 255));
  };
  out->color = alpha << 24 | channel(a.r, b.r) << 16 | channel(a.g, b.g) << 8 | channel(a.b, b.b);
  out->specular = 0;
}

void D3D_AddTriangleMixed(const void* a, const void* b, const void* c, u32 flags, s32 page, u32 alpha) {
  D3DTLVERTEX* out = D3D_AppendTriangle(page);
  if (out == nullptr) return;
  const void* corners[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    // Bit k belongs to corner k, matching MIXED_A_DONE, MIXED_B_DONE and MIXED_C_DONE as 1, 2 and
    // 4.
    if ((flags & (1u << k)) != 0) {
      out[k] = *static_cast<const D3DTLVERTEX*>(corners[k]);
      continue;
    }
    const ClipCorner& corner = *static_cast<const ClipCorner*>(corners[k]);
    D3DTLVERTEX& v = out[k];
    // Must not be zero, as rhw divides by it; the clipped emitters pass only corners with z of at
    // least 1 unconverted.
    const float z = static_cast<float>(corner.z);
    v.sx = static_cast<float>(corner.sx);
    v.sy = static_cast<float>(corner.sy);
    v.sz = z / FarClipZf;
    v.rhw = 1.0f / z;
    // The fade reads v.sz, so the depth has to be stored first.
    v.color = D3D_DepthFadeAlpha(v.sz, alpha) << 24 | D3D_ChannelByte(corner.r) << 16 |
              D3D_ChannelByte(corner.g) << 8 | D3D_ChannelByte(corner.b);
    v.specular = 0;
    v.tu = static_cast<float>(corner.u >> 16) / 255.0f;
    v.tv = static_cast<float>(corner.v >> 16) / 255.0f;
  }
}

void D3D_AddQuadClipped(TrackPolygon* polygon, TrackVertex* corner0, TrackVertex* corner1,
                        TrackVertex* corner2, TrackVertex* corner3) {
  if (!PageInBuckets(*polygon)) return;
  const TrackVertex* vertices[4] = {corner0, corner1, corner2, corner3};
  ClipCorner c[4];
  bool behind[4];
  const int n = SetUpCorners(*polygon, vertices, 4, c, behind);
  // Wraps round the face, so k + 3 is the corner before k.
  auto at = [&c](int k) -> const ClipCorner& { return c[k & 3]; };

  // With no corner behind, or all four, no branch runs and nothing is drawn.
  if (n == 1) {
    // The visible part is a pentagon, fanned from the corner opposite the
    // one behind.
    const int k = static_cast<int>(std::find(behind, behind + 4, true) - behind);
    const D3DTLVERTEX A = CutEdge(at(k), at(k + 1));
    const D3DTLVERTEX B = CutEdge(at(k), at(k + 3));
    // The middle triangle of the fan stands for the whole flat face; its corners follow the face's
    // order, as the sign test requires.
    if (!Faces(*polygon, Corner(at(k + 2)), Cut(B), Cut(A))) return;
    Emit(*polygon, Corner(at(k + 2)), Cut(A), Corner(at(k + 1)));
    Emit(*polygon, Corner(at(k + 2)), Cut(B), Cut(A));
    Emit(*polygon, Corner(at(k + 2)), Corner(at(k + 3)), Cut(B));
  } else if (n == 2) {
    // Two adjacent corners behind leave a quad; two opposite ones cannot
    // happen for a flat convex face and draw nothing.
    int k = 0;
    while (k < 4 && !(behind[k] && behind[(k + 1) & 3])) ++k;
    if (k == 4) return;
    // With corners 3 and 0 behind, the search stops at k = 3, so A lies on edge 0-1 and B on edge
    // 3-2. The visible quad A, 1, 2, B is split along A-2.
    const D3DTLVERTEX A = CutEdge(at(k + 1), at(k + 2));
    const D3DTLVERTEX B = CutEdge(at(k), at(k + 3));
    if (!Faces(*polygon, Corner(at(k + 2)), Corner(at(k + 3)), Cut(A))) return;
    Emit(*polygon, Cut(A), Corner(at(k + 2)), Corner(at(k + 3)));
    Emit(*polygon, Cut(A), Corner(at(k + 3)), Cut(B));
  } else if (n == 3) {
    // One corner in front: a triangle at it.
    const int k = static_cast<int>(std::find(behind, behind + 4, false) - behind);
    // A lies on the edge from the previous corner and B on the edge to the next, so A, k, B keeps
    // the face's winding.
    const D3DTLVERTEX A = CutEdge(at(k + 3), at(k));
    const D3DTLVERTEX B = CutEdge(at(k + 1), at(k));
    if (!Faces(*polygon, Corner(at(k)), Cut(B), Cut(A))) return;
    Emit(*polygon, Cut(A), Corner(at(k)), Cut(B));
  }
}

void D3D_AddTriangleClipped(TrackPolygon* polygon, TrackVertex* corner0, TrackVertex* corner1,
                            TrackVertex* corner2) {
  if (!PageInBuckets(*polygon)) return;
  const TrackVertex* vertices[3] = {corner0, corner1, corner2};
  ClipCorner c[3];
  bool behind[3];
  const int n = SetUpCorners(*polygon, vertices, 3, c, behind);
  // Three corners need a true remainder, as a bit mask cannot wrap at 3; k + 2 is the corner
  // before k.
  auto at = [&c](int k) -> const ClipCorner& { return c[k % 3]; };

  if (n == 1) {
    // The visible part is a quad, fanned from the first cut point.
    const int k = static_cast<int>(std::find(behind, behind + 3, true) - behind);
    // With corner 0 behind, A lies on edge 0-1 and B on edge 0-2, leaving the quad A, 1, 2, B.
    const D3DTLVERTEX A = CutEdge(at(k), at(k + 1));
    const D3DTLVERTEX B = CutEdge(at(k), at(k + 2));
    if (!Faces(*polygon, Corner(at(k + 1)), Corner(at(k + 2)), Cut(A))) return;
    Emit(*polygon, Cut(A), Corner(at(k + 1)), Corner(at(k + 2)));
    Emit(*polygon, Cut(A), Corner(at(k + 2)), Cut(B));
  } else if (n == 2) {
    // The single front corner: for k = 1, A is cut on edge 0-1 and B on edge 2-1, giving the
    // triangle A, 1, B.
    const int k = static_cast<int>(std::find(behind, behind + 3, false) - behind);
    const D3DTLVERTEX A = CutEdge(at(k + 2), at(k));
    const D3DTLVERTEX B = CutEdge(at(k + 1), at(k));
    if (!Faces(*polygon, Corner(at(k)), Cut(B), Cut(A))) return;
    Emit(*polygon, Cut(A), Corner(at(k)), Cut(B));
  }
}

}  // namespace tarvex
