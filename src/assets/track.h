// The track arrays: the loaded course's objects, vertices, polygons, points
// and path lists, allocated once at start-up and kept for the run.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The records' fields arrive with the track loader.
struct TrackObject {};
struct TrackVertex {};
struct TrackPolygon {};
struct TrackPoint {};
struct TrackPathPoint {};

inline constexpr int VisObjMax = 1024;
inline constexpr int TrackVertexMax = 50000;
inline constexpr int TrackPolygonMax = 25000;
inline constexpr int TrackPointMax = 1024;
inline constexpr int TrackPathPointMax = 4096;

extern TrackObject* VisObj;
extern TrackVertex* TrackVertices;
extern TrackPolygon* TrackPolygons;
extern TrackPoint* TrackPoints;
extern TrackPathPoint* TrackPathBlock;

}  // namespace tarvex
