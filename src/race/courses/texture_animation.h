// Course textures that cycle (lights, water, screens) and the surfaces that
// change once a collision switch has fired: both move the texture
// coordinates (and, for the animations, the page) of track polygons that a
// course registers at level start. The rows of frames keep their places
// from race to race; the registered polygons and the switches' surface sets
// are rebuilt at every level start.
//
// Texture coordinates are 16.16 texels of a 256 x 256 page. Objects are
// VisObj indices; an object the course lacks, or whose polygons lie outside
// the loaded polygons, is skipped with a log line.
#pragma once

#include "assets/track.h"
#include "platform/types.h"
#include "race/courses/texture_animation_tables.h"

namespace tarvex {

// One cycling animation.
struct TexAnimRow {
  s32 frame;      // position in the sequence, 0 .. length - 1
  s32 length;
  s32 countdown;  // steps to wait before the next frame
  s32 period;     // countdown's reload: a change every period + 1 steps
  const s32* sequence;        // the frame number shown, at element `frame`
  const PolygonUV* frames;    // one origin (16.16) per frame number
  s32 page;       // page the animated polygons show
  s32 curU, curV; // origin of the current frame
  s32 changed;    // 1 when the last step moved to a new frame
};
// Set once at start-up and never reset; only row 0's page is rewritten at
// each level start (to the course's scenery page).
extern TexAnimRow TexAnimRows[TexAnimRowCount];

// One registered polygon: its corners' coordinates relative to the origin
// of the rectangle or band it was registered in (16.16), and its row
// (animation entries only).
struct TexAnimCorner {
  s32 du, dv;
};
struct TexAnimEntry {
  TrackPolygon* polygon;
  TexAnimCorner corner[4];
  TexAnimRow* row;
};
inline constexpr int TexAnimEntryMax = 1024;
extern TexAnimEntry TexAnimEntries[TexAnimEntryMax];
// From entry 0: the animation entries (TexAnimCount of them once the course
// set-up is done), then the water and tile entries (SurfaceEntryCount).
extern s32 TexAnimCount;
extern s32 SurfaceEntryCount;

// The surfaces switch i changes: its water and tile entries.
struct SwitchSurfaceSet {
  s32 firstWater, waterCount;
  s32 firstTile, tileCount;
};
extern SwitchSurfaceSet SwitchSurfaceSets[SwitchSurfaceSetCount];
// How far switch i's tile change has gone, 0..3.
extern s32 SwitchStage[SwitchSurfaceSetCount];

inline constexpr s32 NoObject = -1;

// Registers every polygon of `page` lying wholly inside the rectangle
// (texels) with row `row`: the polygon takes the row's page and its entry
// index in texAnim, and keeps its coordinates until the row next changes.
void RegisterTextureAnimation(s32 page, s32 left, s32 top, s32 width, s32 height, s32 row);
// Registers the objects' polygons on the scenery page that lie in one of
// the two water bands of `kind` (50, or 20 for the others) into set `set`.
void RegisterWaterPolygons(s32 kind, s32 set, s32 o1, s32 o2 = NoObject, s32 o3 = NoObject, s32 o4 = NoObject);
// Registers the objects' polygons on the scenery page that lie in one of
// the four tile rectangles into set `set`.
void RegisterObjectQuadrants(s32 set, s32 o1, s32 o2 = NoObject, s32 o3 = NoObject, s32 o4 = NoObject);
// The tile polygons among `count` polygons from `first` inside (uMin, vMin)
// to (uMax, vMax) (16.16, inclusive), registered from entry `entry` on into
// set `set`; returns the next free entry.
s32 RegisterPolygonsInRect(s32 set, s32 entry, s32 first, s32 count, s32 uMin, s32 vMin, s32 uMax, s32 vMax);

// Advances row n by one step.
void StepTextureAnimation(s32 n);
// Writes the current frame of every row that changed into its polygons.
void ApplyTextureAnimations();
// Once switch i has fired: its sounds while *stage is 0, its water frames
// every fourth frame and its tiles' next picture on even frames.
void UpdateSwitchedSurfaces(s32 i, s32* stage);

// The texture part of the current course's level-start set-up: the stages
// of its switches to 0, its animation rectangles (row 0's first) and its
// switches' surfaces registered, TexAnimCount left counting the animation
// entries alone.
void InitCourseTextureAnimations();
// The texture part of the current course's frame update: its rows stepped,
// the animations applied, the switched surfaces of its switches updated.
void UpdateCourseTextureAnimations();

}  // namespace tarvex
