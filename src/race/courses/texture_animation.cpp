/*
 * Moves the texture coordinates of registered track polygons so that their pictures cycle or, once
 * a collision switch has fired, change. InitCourseTextureAnimations fills TexAnimEntries at level
 * start, animation rectangles first and switched surfaces after them; an entry keeps its polygon's
 * corners as offsets from a cell's origin. The course update then steps the rows, writes origin
 * plus offsets for the rows that moved, and handles the switches. Both kinds of entry share one
 * table and one counter, TexAnimCount, so registration has to finish before the first update.
 */
#include "race/courses/texture_animation.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "assets/texture_pages.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "race/ground/terrain.h"
#include "base/debug_log.h"

namespace tarvex {

namespace {

// Whole texels to 16.16: 64 gives 4194304, and the page's full 256 gives 16777216, well inside an
// s32.
constexpr s32 Fixed(s32 texels) { return texels * 65536; }

constexpr int MaxFrames = 16;
constexpr bool FramesFit() {
  for (const TexAnimRowData& row : TexAnimRowTable) {
    if (row.frameCount > MaxFrames) return false;
  }
  return true;
}
// MakeOrigins writes one slot per frame, so a row of 17 frames would run past its 16 slots. Row 8
// already fills all 16.
static_assert(FramesFit(), "a row has more frames than its origin table holds");

// Each row's frame origins in 16.16.
constexpr std::array<std::array<PolygonUV, MaxFrames>, TexAnimRowCount> MakeOrigins() {
  std::array<std::array<PolygonUV, MaxFrames>, TexAnimRowCount> out{};
  for (int n = 0; n < TexAnimRowCount; ++n) {
    const TexAnimRowData& row = TexAnimRowTable[static_cast<std::size_t>(n)];
    for (s32 k = 0; k < row.frameCount; ++k) {
      out[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] = {Fixed(row.frames[k].u), Fixed(row.frames[k].v)};
    }
  }
  return out;
}
// The rows keep pointers into this array, so it needs static storage.
constexpr auto FrameOrigins = MakeOrigins();

constexpr TexAnimRow StartRow(int n) {
  const TexAnimRowData& row = TexAnimRowTable[static_cast<std::size_t>(n)];
  // With changed at 0 no polygon is rewritten before the row's first move, and that move goes to
  // sequence element 1, not 0.
  return {0, row.length, row.countdown, row.period, row.sequence, FrameOrigins[static_cast<std::size_t>(n)].data(),
          row.page, 0, 0, 0};
}

// Logged once per level start when the table is full.
bool TableFullLogged = false;

bool EntryFree(s32 entry) {
  if (entry >= 0 && entry < TexAnimEntryMax) return true;
  if (!TableFullLogged) {
    DebugLog("texture animations: all %d entries in use, further polygons not registered\n", TexAnimEntryMax);
    TableFullLogged = true;
  }
  return false;
}

bool SetInRange(const char* caller, s32 set) {
  if (set >= 0 && set < SwitchSurfaceSetCount) return true;
  DebugLog("%s: no surface set %d\n", caller, set);
  return false;
}

// The polygons of object `id` (first and count); false, with a log line,
// when the course has no such object or its polygons lie outside the loaded
// ones.
bool ObjectPolygons(const char* caller, s32 id, s32& first, s32& count) {
  // The null tests have to come before VisObj is indexed, and id must pass both the course's count
  // and the table's limit.
  if (VisObj == nullptr || TrackPolygons == nullptr || id < 0 || id >= VisObjCount || id >= VisObjMax) {
    DebugLog("%s: object %d is not on this course, skipped\n", caller, id);
    return false;
  }
  const TrackObject& o = VisObj[id];
  const s32 loaded = std::min(TrackPolygonCount, TrackPolygonMax);
  // The end is exclusive: with 100 polygons loaded, first 90 and count 10 pass, while count 11
  // rejects the whole object.
  if (s32{o.firstPolygon} + s32{o.polygonCount} > loaded) {
    DebugLog("%s: object %d has polygons %d to %d, past the %d loaded, skipped\n", caller, id, s32{o.firstPolygon},
             s32{o.firstPolygon} + s32{o.polygonCount} - 1, loaded);
    return false;
  }
  first = o.firstPolygon;
  count = o.polygonCount;
  return true;
}

s32 SceneryPage() { return TPageRole[TPSLOT_SCENERY]; }

// Whether all four corners' u lie in uMin..uMax and v in vMin..vMax.
bool Inside(const TrackPolygon& p, s32 uMin, s32 vMin, s32 uMax, s32 vMax) {
  for (const PolygonUV& c : p.uv) {
    if (c.u < uMin || c.u > uMax || c.v < vMin || c.v > vMax) return false;
  }
  return true;
}
bool UInside(const TrackPolygon& p, s32 uMin, s32 uMax) {
  for (const PolygonUV& c : p.uv) {
    if (c.u < uMin || c.u > uMax) return false;
  }
  return true;
}
bool VInside(const TrackPolygon& p, s32 vMin, s32 vMax) {
  for (const PolygonUV& c : p.uv) {
    if (c.v < vMin || c.v > vMax) return false;
  }
  return true;
}

// Entry e for polygon p: its corners from (u0, v0), modulo the cell size.
void Fill(TexAnimEntry& e, TrackPolygon* p, s32 u0, s32 v0, s32 cellW, s32 cellH, TexAnimRow* row) {
  e.polygon = p;
  for (int k = 0; k < 4; ++k) {
    // The callers test the bounds first, so the differences are not negative. The modulo matters
    // when the rectangle is larger than one cell: an offset of 70 texels in a 64-texel cell
    // becomes 6.
    e.corner[k] = {(p->uv[k].u - u0) % cellW, (p->uv[k].v - v0) % cellH};
  }
  e.row = row;
}

// Calls f(o) for o1, then o2, o3 and o4 while they are not NoObject.
template <class F>
void EachObject(s32 o1, s32 o2, s32 o3, s32 o4, F f) {
  for (s32 o : {o1, o2, o3, o4}) {
    // The first NoObject ends the list, so an object placed after a gap is not visited.
    if (o == NoObject) return;
    f(o);
  }
}

void WriteCorners(const TexAnimEntry& e, s32 u, s32 v) {
  // Built from the stored offsets and not from the polygon's present coordinates, so repeated
  // writes cannot drift.
  for (int k = 0; k < 4; ++k) e.polygon->uv[k] = {u + e.corner[k].du, v + e.corner[k].dv};
}

}  // namespace

// One StartRow per table row, in table order. Raising TexAnimRowCount without adding one here
// would leave a zeroed row with a null sequence.
TexAnimRow TexAnimRows[TexAnimRowCount] = {StartRow(0), StartRow(1), StartRow(2), StartRow(3),
                                           StartRow(4), StartRow(5), StartRow(6), StartRow(7),
                                           StartRow(8), StartRow(9), StartRow(10), StartRow(11)};
TexAnimEntry TexAnimEntries[TexAnimEntryMax];
s32 TexAnimCount = 0;
s32 SurfaceEntryCount = 0;
SwitchSurfaceSet SwitchSurfaceSets[SwitchSurfaceSetCount];
s32 SwitchStage[SwitchSurfaceSetCount];

void RegisterTextureAnimation(s32 page, s32 left, s32 top, s32 width, s32 height, s32 row) {
  if (row < 0 || row >= TexAnimRowCount || width <= 0 || height <= 0 || TrackPolygons == nullptr) return;
  TexAnimRow* r = &TexAnimRows[row];
  const s32 l = Fixed(left), t = Fixed(top);
  // Last 16.16 value still inside: left 240 and width 16 give 16777215, so a corner at exactly 256
  // texels is outside.
  const s32 right = Fixed(left + width) - 1, bottom = Fixed(top + height) - 1;
  const s32 polygons = std::min(TrackPolygonCount, TrackPolygonMax);
  for (s32 i = 0; i < polygons; ++i) {
    TrackPolygon& p = TrackPolygons[i];
    if (p.page != page || !Inside(p, l, t, right, bottom)) continue;
    if (!EntryFree(TexAnimCount)) return;
    Fill(TexAnimEntries[TexAnimCount], &p, l, t, Fixed(width), Fixed(height), r);
    // Later searches compare against this new page, so the order in which rectangles are
    // registered matters.
    p.page = static_cast<u8>(r->page);
    p.texAnim = static_cast<s16>(TexAnimCount);
    ++TexAnimCount;
  }
}

void RegisterWaterPolygons(s32 kind, s32 set, s32 o1, s32 o2, s32 o3, s32 o4) {
  if (!SetInRange("RegisterWaterPolygons", set)) return;
  SwitchSurfaceSet& s = SwitchSurfaceSets[set];
  // The set is one unbroken run from the current end of the table; another registration in the
  // middle would put foreign entries into it.
  s.firstWater = TexAnimCount;
  s.waterCount = 0;
  // Kind 50 covers v 80 to 103 and 144 to 167; the other kinds take the 24 texels directly below
  // each of these.
  const s32 band0 = Fixed(WaterBandTop(kind, 0)), band1 = Fixed(WaterBandTop(kind, 1));
  const s32 bandHeight = Fixed(WaterBandHeight);
  const s32 uMin = Fixed(WaterLeft), uMax = Fixed(WaterLeft + WaterWidth) - 1;
  const s32 page = SceneryPage();
  EachObject(o1, o2, o3, o4, [&](s32 id) {
    s32 first = 0, count = 0;
    if (!ObjectPolygons("RegisterWaterPolygons", id, first, count)) return;
    for (s32 i = first; i < first + count; ++i) {
      TrackPolygon& p = TrackPolygons[i];
      if (p.page != page || !UInside(p, uMin, uMax)) continue;
      s32 band = 0;
      if (VInside(p, band0, band0 + bandHeight - 1)) {
        band = band0;
      } else if (VInside(p, band1, band1 + bandHeight - 1)) {
        band = band1;
      } else {
        // A polygon that reaches across two bands belongs to neither and keeps its texture.
        continue;
      }
      // Leaves this object only; the objects after it meet the same full table and add nothing.
      if (!EntryFree(TexAnimCount)) return;
      // The null row makes ApplyTextureAnimations pass over the entry, leaving it to
      // UpdateSwitchedSurfaces.
      Fill(TexAnimEntries[TexAnimCount], &p, uMin, band, Fixed(WaterWidth), bandHeight, nullptr);
      ++TexAnimCount;
      ++SurfaceEntryCount;
      ++s.waterCount;
    }
  });
}

s32 RegisterPolygonsInRect(s32 set, s32 entry, s32 first, s32 count, s32 uMin, s32 vMin, s32 uMax, s32 vMax) {
  if (!SetInRange("RegisterPolygonsInRect", set) || TrackPolygons == nullptr) return entry;
  SwitchSurfaceSet& s = SwitchSurfaceSets[set];
  const s32 loaded = std::min(TrackPolygonCount, TrackPolygonMax);
  if (first < 0 || count < 0 || first + count > loaded) {
    DebugLog("RegisterPolygonsInRect: polygons %d to %d lie past the %d loaded, skipped\n", first, first + count - 1,
             loaded);
    return entry;
  }
  const s32 page = SceneryPage();
  for (s32 i = first; i < first + count; ++i) {
    TrackPolygon& p = TrackPolygons[i];
    if (p.page != page || !Inside(p, uMin, vMin, uMax, vMax)) continue;
    if (!EntryFree(entry)) return entry;
    Fill(TexAnimEntries[entry], &p, uMin, vMin, Fixed(TileSize), Fixed(TileSize), nullptr);
    ++entry;
    ++TexAnimCount;
    ++SurfaceEntryCount;
    ++s.tileCount;
  }
  return entry;
}

void RegisterObjectQuadrants(s32 set, s32 o1, s32 o2, s32 o3, s32 o4) {
  if (!SetInRange("RegisterObjectQuadrants", set)) return;
  SwitchSurfaceSet& s = SwitchSurfaceSets[set];
  s.tileCount = 0;
  s.firstTile = TexAnimCount;
  EachObject(o1, o2, o3, o4, [&](s32 id) {
    s32 first = 0, count = 0;
    if (!ObjectPolygons("RegisterObjectQuadrants", id, first, count)) return;
    for (const TexelPoint& rect : TileRects) {
      // TexAnimCount grows with each tile entry, so passing it again continues the run and the
      // returned entry is not needed.
      RegisterPolygonsInRect(set, TexAnimCount, first, count, Fixed(rect.u), Fixed(rect.v),
                             Fixed(rect.u + TileSize) - 1, Fixed(rect.v + TileSize) - 1);
    }
  });
}

void StepTextureAnimation(s32 n) {
  if (n < 0 || n >= TexAnimRowCount) return;
  TexAnimRow& r = TexAnimRows[n];
  r.countdown -= 1;
  // With period 1, a countdown of 0 drops to -1 and the frame moves, the reload sets 1, the next
  // step reaches 0 and holds, and the one after moves again.
  if (r.countdown >= 0) {
    r.changed = 0;
    return;
  }
  r.countdown = r.period;
  ++r.sequence;
  ++r.frame;
  // The pointer and the frame number advance together and have to wrap together: at length 8,
  // frame 7 is followed by 0 and the table's first element.
  if (r.frame >= r.length) {
    r.frame = 0;
    r.sequence = TexAnimRowTable[static_cast<std::size_t>(n)].sequence;
  }
  const PolygonUV& origin = r.frames[*r.sequence];
  r.curU = origin.u;
  r.curV = origin.v;
  r.changed = 1;
}

void ApplyTextureAnimations() {
  const s32 count = std::clamp(TexAnimCount, 0, TexAnimEntryMax);
  for (s32 i = 0; i < count; ++i) {
    const TexAnimEntry& e = TexAnimEntries[i];
    if (e.row == nullptr || e.polygon == nullptr || e.row->changed != 1) continue;
    WriteCorners(e, e.row->curU, e.row->curV);
  }
}

void UpdateSwitchedSurfaces(s32 i, s32* stage) {
  if (stage == nullptr || i < 0 || i >= SwitchSurfaceSetCount) return;
  // An armed switch, or one the course lacks (which reads as armed).
  if (CollSwitchState(i) != 0) return;
  const SwitchSurfaceSet& s = SwitchSurfaceSets[i];
  // Tested before the stage can advance below, so the sounds are requested even when the first
  // fired update also changes the tiles. They are requested again on each update until the stage
  // leaves 0.
  if (*stage == 0) {
    PlaySoundEffect(33, 0, 50, 0);
    PlaySoundEffect(26, 0, 50, 0);
  }
  if ((FrameCounters[6] & 3) == 0) {
    // Counter values 0 and 4 pick frames 0 and 1, and 8 picks frame 0 again.
    const TexelPoint& w = FiredWaterFrames[(FrameCounters[6] / 4) & 1];
    for (s32 e = s.firstWater; e < s.firstWater + s.waterCount; ++e) WriteCorners(TexAnimEntries[e], Fixed(w.u), Fixed(w.v));
  }
  if (FrameCounters[1] == 0 && *stage < 3) {
    // Stage 0 writes picture 1 at v 64, then come 128 and 192; at stage 3 the tiles are no longer
    // written.
    const s32 k = *stage + 1;
    for (s32 e = s.firstTile; e < s.firstTile + s.tileCount; ++e) {
      WriteCorners(TexAnimEntries[e], Fixed(FiredTileU), Fixed(FiredTileV(k)));
    }
    *stage += 1;
  }
}

void InitCourseTextureAnimations() {
  TableFullLogged = false;
  for (s32& stage : SwitchStage) stage = 0;
  // Switches beyond the course's count keep empty sets, so no run from the previous course
  // survives.
  for (SwitchSurfaceSet& s : SwitchSurfaceSets) s = {};
  TexAnimCount = 0;
  SurfaceEntryCount = 0;
  const CourseTexAnimData* course = CourseTexAnimsOf(Course);
  if (course == nullptr) return;
  // Has to precede the registrations, which copy the row's page into the polygons.
  TexAnimRows[0].page = SceneryPage();
  for (s32 k = 0; k < course->rectCount; ++k) {
    const TexAnimRect& r = course->rects[k];
    RegisterTextureAnimation(r.page == TexAnimSceneryPage ? SceneryPage() : r.page, r.left, r.top, r.width, r.height,
                             r.row);
  }
  for (s32 i = 0; i < course->switchCount; ++i) {
    const SwitchSurfaceObjects& sw = course->switches[i];
    const s32* o = sw.objects;
    RegisterWaterPolygons(sw.kind, i, o[0], o[1], o[2], o[3]);
    RegisterObjectQuadrants(i, o[0], o[1], o[2], o[3]);
  }
  // The surfaces were added last, so this leaves the animation entries alone. The sets hold
  // absolute indices and still work: with 20 animation and 6 surface entries the count becomes 20
  // and the surfaces stay at 20 to 25. Registering more after this would overwrite them.
  TexAnimCount -= SurfaceEntryCount;
}

void UpdateCourseTextureAnimations() {
  const CourseTexAnimData* course = CourseTexAnimsOf(Course);
  if (course == nullptr) return;
  for (s32 k = 0; k < course->rowCount; ++k) StepTextureAnimation(course->rows[k]);
  // Must follow the stepping in the same update, because a row's changed flag lasts only until its
  // next step.
  ApplyTextureAnimations();
  for (s32 i = 0; i < course->switchCount; ++i) UpdateSwitchedSurfaces(i, &SwitchStage[i]);
}

}  // namespace tarvex
