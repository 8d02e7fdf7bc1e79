// The course's geometry arrays of a test's own, zeroed, in place of the
// game's while the object lives: a loader fills them, and when the object
// ends they are freed and the game's arrays come back, with the counts and
// the path pointers a load leaves pointing into the test's arrays.
#pragma once

#include "assets/track.h"
#include "support/saved_globals.h"

namespace tarvex::testing {

class OwnTrackArrays {
 public:
  OwnTrackArrays() {
    kept_.KeepAll(VisObj, TrackVertices, TrackPolygons, TrackPoints, TrackPathBlock, VisObjCount, TrackVertexCount,
                  TrackPolygonCount, TrackPointCount, PathList, PathCount, TrackPathLength);
    VisObj = new TrackObject[VisObjMax]();
    TrackVertices = new TrackVertex[TrackVertexMax]();
    TrackPolygons = new TrackPolygon[TrackPolygonMax]();
    TrackPoints = new TrackPoint[TrackPointMax]();
    TrackPathBlock = new TrackPathPoint[TrackPathPointMax]();
  }
  ~OwnTrackArrays() {
    delete[] VisObj;
    delete[] TrackVertices;
    delete[] TrackPolygons;
    delete[] TrackPoints;
    delete[] TrackPathBlock;
    kept_.Restore();
  }
  OwnTrackArrays(const OwnTrackArrays&) = delete;
  OwnTrackArrays& operator=(const OwnTrackArrays&) = delete;

 private:
  SavedGlobals kept_;
};

}  // namespace tarvex::testing
