// Building the polygons of track objects and model limbs: vertices, quads
// and triangles in the race's world orientation (x, up, z), each polygon
// turned so that it faces out (the drawers' facing test keeps a polygon
// whose corners 0, 1, 2 run clockwise as seen from its front), with its
// texture cell laid on so that the picture reads the right way round.
#pragma once

#include <vector>

#include "assets/file_formats.h"
#include "canvas.h"
#include "course_plan.h"

namespace tarvex::mkdata {

// A rectangle of a texture page in whole texels: u0..u1, v0..v1 inclusive
// (a byte b stands for texel b, odd bytes for the far edge of their texel).
struct Cell {
  int u0 = 0, v0 = 0, u1 = 63, v1 = 63;
};
inline Cell CellAt(int u, int v, int w, int h) { return {u, v, u + w - 1, v + h - 1}; }
// The part of a cell that quad (i, j) of a panel of cols x rows quads shows
// (row j counted from the panel's bottom, the cell's top row on its top).
Cell PanelPart(Cell cell, int i, int j, int cols, int rows);

struct MeshPolygon {
  int corners[4] = {0, 0, 0, 0};  // corner order 0..3 as the loader stores them
  int count = 4;                  // 3 or 4
  u8 u[4] = {}, v[4] = {};        // texture byte per corner
  int page = 0;
  int flags = 0;                  // the file's flag word
};

class Mesh {
 public:
  int AddVertex(Vec3 position, Rgb colour);
  // A polygon of 3 or 4 vertex numbers in any order around it, turned to
  // face along `outward`; its cell is laid with the picture's top toward
  // `up` (a direction in the polygon's plane, or any direction not along
  // `outward`).
  void AddQuad(int a, int b, int c, int d, Vec3 outward, Vec3 up, Cell cell, int page);
  void AddTriangle(int a, int b, int c, Vec3 outward, Vec3 up, Cell cell, int page);
  // A box centred on `centre` with half sizes `half`, the same cell on every
  // face (faces: +x, -x, +z, -z, top, bottom unless `open`).
  void AddBox(Vec3 centre, Vec3 half, Rgb colour, Cell side, Cell top, int page, bool open = false);
  // A flat panel facing up x right (toward a viewer who sees `right` to the
  // right and `up` upward), split into cols x rows quads.
  void AddPanel(Vec3 centre, Vec3 right, Vec3 up, double halfW, double halfH, int cols, int rows,
                Rgb colour, Cell cell, int page);

  const std::vector<Vec3>& positions() const { return positions_; }
  const std::vector<Rgb>& colours() const { return colours_; }
  const std::vector<MeshPolygon>& polygons() const { return polygons_; }
  std::vector<MeshPolygon>& polygons() { return polygons_; }
  int polygonCount() const { return static_cast<int>(polygons_.size()); }
  double Radius() const;  // farthest vertex from the origin

  // The polygons and vertices as a track object (vertices relative to the
  // pivot, z negated as the file stores it). Triangles come first in the
  // file, so polygon numbers count the triangles first: the caller adds
  // them in that order when polygon numbers matter.
  void ToObject(GeoObject& object) const;

 private:
  void Add(int n, const int* ids, Vec3 outward, Vec3 up, Cell cell, int page);
  std::vector<Vec3> positions_;
  std::vector<Rgb> colours_;
  std::vector<MeshPolygon> polygons_;
};

// True when corners 0, 1, 2 of a polygon face `outward` under the drawers'
// facing rule, in the world frame.
bool FacesOutward(const Vec3* corners, Vec3 outward);

// The texture bytes of n corners (in the world frame) for a cell laid on the
// polygon with the picture's top toward `up`, seen from `outward`.
void LayCell(const Vec3* corners, int n, Vec3 outward, Vec3 up, Cell cell, u8* u, u8* v);

}  // namespace tarvex::mkdata
