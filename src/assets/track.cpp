#include "assets/track.h"

namespace tarvex {

TrackObject* VisObj = nullptr;
TrackVertex* TrackVertices = nullptr;
TrackPolygon* TrackPolygons = nullptr;
TrackPoint* TrackPoints = nullptr;
TrackPathPoint* TrackPathBlock = nullptr;

}  // namespace tarvex
