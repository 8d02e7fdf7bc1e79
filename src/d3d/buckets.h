// The per-page draw buckets of transformed-and-lit vertices, their flush to
// the device, the brackets of a Direct3D scene, and the rules every emitter
// of the Direct3D renderer fills and appends its vertices by.
#pragma once

#include "d3d/tl_vertex.h"
#include "display/framework.h"
#include "platform/types.h"

namespace tarvex {

struct TrackPolygon;
struct TrackVertex;
struct ViewRecord;

// One bucket per texture page.
inline constexpr int D3DBucketCount = 52;
inline constexpr int D3DBucketVertexMax = 500;
inline constexpr int D3DBucketIndexMax = 1000;

// Bucket p: the vertices of faces textured from page p, in append order, and
// their triangle-list indices (0 is the bucket's first vertex).
extern D3DTLVERTEX Vertice[D3DBucketCount][D3DBucketVertexMax];
extern u16 Index[D3DBucketCount][D3DBucketIndexMax];
// Vertices and indices in use in each bucket; 0 between scenes.
extern s32 VerticeCount[D3DBucketCount];
extern s32 IndexCount[D3DBucketCount];

// Opens a scene with the standard render states; always 1.
s32 D3D_BeginFrame();
// Flushes buckets 0-51 in page order and closes the scene; always 1.
s32 D3D_EndFrame();
// Draws one page's bucket in one indexed call and empties it; always 1.
s32 D3D_FlushTPageBucket(s32 page);
// Makes the view current (SetViewport) and, in Direct3D mode with a device
// viewport, points the device viewport at its rectangle: origin at the
// view's top left clip, its width and height, a clip space of x -1..1 and
// y 0..2 x height down from height, the depth range kept. A failed get or
// set is logged with its call's text and the view stays current.
void D3D_SetViewport(ViewRecord* record);

// --- appending -------------------------------------------------------------------

// A bucket is flushed before a face of four vertices when it holds more than
// this many, before a face of three when it holds more than the second: a
// bucket never holds more than 499 vertices and 750 indices.
inline constexpr s32 D3DQuadFlushAbove = 493;
inline constexpr s32 D3DTriangleFlushAbove = 496;

// Makes room for a face of four vertices (a quad, a sprite, a rectangle) in
// page's bucket: flushes the bucket first when it is full, appends the
// indices of the two triangles 0-1-2 and 0-2-3, and returns the four vertex
// slots to fill, in corner order. Null for a page outside 0-51 (nothing is
// appended then).
D3DTLVERTEX* D3D_AppendQuad(s32 page);
// The same for a triangle: indices 0-1-2 and three slots.
D3DTLVERTEX* D3D_AppendTriangle(s32 page);

// --- the vertex rules -------------------------------------------------------------

// The alpha of a scene corner at depth sz (0 at the eye, 1 at the far clip):
// `alpha` up to 0.7, fading from 255 at 0.7 to 0 at 0.9, 0 beyond.
u32 D3D_DepthFadeAlpha(float sz, u32 alpha);
// One colour byte of a channel with 13 fraction bits, held to 0..255: a
// channel at full light and a little more (the emerald course's colour
// cycle reaches 256 << 13 at its crest) shows full, never wrapped to 0 or
// carried into the next byte.
u32 D3D_ChannelByte(s32 channel);
// alpha << 24 | red << 16 | green << 8 | blue from channels with 13 fraction
// bits, each held to 255; while the lightning tint is on it is added to each
// channel, each sum limited to 255.
D3DCOLOR D3D_PackColour(s32 red, s32 green, s32 blue, u32 alpha);

// --- the generic emitters of models and items --------------------------------------

// One textured quad (the polygon's four texel pairs and its page) with corner
// colours, screen positions and camera depths from the four vertices; alpha
// is that of corners nearer than the fade zone. The corners must lie between
// camera z 1 and the far clip, on a ready page.
void D3D_AddQuad(const TrackPolygon* polygon, const TrackVertex* corner0, const TrackVertex* corner1,
                 const TrackVertex* corner2, const TrackVertex* corner3, u32 alpha);
// The same for a triangle (the polygon's first three texel pairs).
void D3D_AddTriangle(const TrackPolygon* polygon, const TrackVertex* corner0,
                     const TrackVertex* corner1, const TrackVertex* corner2, u32 alpha);

}  // namespace tarvex
