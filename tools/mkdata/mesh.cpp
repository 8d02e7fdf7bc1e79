/*
 * Builds coloured, textured polygon meshes in the world frame and converts them to the file's
 * object records. Callers add vertices first and then polygons that refer to them by index; boxes
 * and panels do both steps themselves. Every polygon goes through Mesh::Add, which settles the
 * winding and then has LayCell spread a texture cell over the corners. ToObject comes last,
 * rounding positions to integers and changing to the file's z direction and corner order.
 */
#include "mesh.h"

#include <algorithm>
#include <cmath>

namespace tarvex::mkdata {

namespace {

u8 Byte(int v) { return static_cast<u8>(std::clamp(v, 0, 255)); }

}  // namespace

// The drawers keep a polygon when its screen corners 0, 1, 2 turn clockwise
// (screen y down); in the world frame (x right, y up, z into the screen for
// an unturned camera) that is a positive turn about the face's normal.
bool FacesOutward(const Vec3* c, Vec3 outward) {
  // Only the first three corners are tested, so a quad is taken to be flat and convex.
  return Dot(Cross(c[1] - c[0], c[2] - c[1]), outward) > 0;
}

void LayCell(const Vec3* c, int n, Vec3 outward, Vec3 up, Cell cell, u8* u, u8* v) {
  // The picture's right as seen from the front is outward x up; each corner
  // takes the cell edge on its side of the polygon's centre.
  const Vec3 normal = Normalised(outward);
  Vec3 texUp = up - normal * Dot(up, normal);
  // When up runs along the normal, as for a floor given a vertical up, nothing is left after the
  // projection, so z serves as the picture's up.
  if (Length(texUp) < 1e-6) texUp = Vec3{0, 0, 1};
  texUp = Normalised(texUp);
  const Vec3 texRight = Cross(normal, texUp);
  Vec3 mid{};
  for (int i = 0; i < n; ++i) mid = mid + c[i] * (1.0 / n);
  double minA = 1e18, maxA = -1e18, minB = 1e18, maxB = -1e18;
  double a[4], b[4];
  for (int i = 0; i < n; ++i) {
    a[i] = Dot(c[i] - mid, texRight);
    b[i] = Dot(c[i] - mid, texUp);
    minA = std::min(minA, a[i]);
    maxA = std::max(maxA, a[i]);
    minB = std::min(minB, b[i]);
    maxB = std::max(maxB, b[i]);
  }
  for (int i = 0; i < n; ++i) {
    // The polygon's extent is stretched over the whole cell: with a from -2 to 2 and u from 0 to
    // 63, a = 0 gives 31.5, rounded to 32. A zero extent takes the cell's first edge instead of
    // dividing by zero.
    const double fa = maxA > minA ? (a[i] - minA) / (maxA - minA) : 0;
    const double fb = maxB > minB ? (maxB - b[i]) / (maxB - minB) : 0;
    u[i] = Byte(static_cast<int>(std::lround(cell.u0 + fa * (cell.u1 - cell.u0))));
    v[i] = Byte(static_cast<int>(std::lround(cell.v0 + fb * (cell.v1 - cell.v0))));
  }
}

int Mesh::AddVertex(Vec3 position, Rgb colour) {
  positions_.push_back(position);
  colours_.push_back(colour);
  return static_cast<int>(positions_.size()) - 1;
}

// Corners may be given in either direction as long as they follow the polygon's edge. The ids must
// already have come from AddVertex.
void Mesh::Add(int n, const int* ids, Vec3 outward, Vec3 up, Cell cell, int page) {
  MeshPolygon p;
  p.count = n;
  p.page = page;
  for (int i = 0; i < n; ++i) p.corners[i] = ids[i];
  Vec3 c[4];
  for (int i = 0; i < n; ++i) c[i] = positions_[ids[i]];
  // Positions are reversed along with the ids, because LayCell writes u and v in the order of the
  // positions it is given.
  if (!FacesOutward(c, outward)) {
    std::reverse(p.corners, p.corners + n);
    std::reverse(c, c + n);
  }
  if (n == 3) p.corners[3] = p.corners[2];
  LayCell(c, n, outward, up, cell, p.u, p.v);
  if (n == 3) {
    p.u[3] = p.u[2];
    p.v[3] = p.v[2];
  }
  polygons_.push_back(p);
}

void Mesh::AddQuad(int a, int b, int c, int d, Vec3 outward, Vec3 up, Cell cell, int page) {
  const int ids[4] = {a, b, c, d};
  Add(4, ids, outward, up, cell, page);
}

void Mesh::AddTriangle(int a, int b, int c, Vec3 outward, Vec3 up, Cell cell, int page) {
  const int ids[3] = {a, b, c};
  Add(3, ids, outward, up, cell, page);
}

void Mesh::AddBox(Vec3 centre, Vec3 half, Rgb colour, Cell side, Cell top, int page, bool open) {
  int v[8];
  // The bits of i choose the corner's side: bit 0 is +x, bit 1 is +y, bit 2 is +z. Corner 5, for
  // example, is right, bottom, far.
  for (int i = 0; i < 8; ++i) {
    const Vec3 p{centre.x + ((i & 1) ? half.x : -half.x), centre.y + ((i & 2) ? half.y : -half.y),
                 centre.z + ((i & 4) ? half.z : -half.z)};
    // Faces lower down a little darker, so the box's shape shows.
    v[i] = AddVertex(p, (i & 2) ? colour : Shade(colour, 200));
  }
  const Vec3 up{0, 1, 0};
  AddQuad(v[1], v[3], v[7], v[5], {1, 0, 0}, up, side, page);
  AddQuad(v[0], v[2], v[6], v[4], {-1, 0, 0}, up, side, page);
  AddQuad(v[4], v[5], v[7], v[6], {0, 0, 1}, up, side, page);
  AddQuad(v[0], v[1], v[3], v[2], {0, 0, -1}, up, side, page);
  AddQuad(v[2], v[3], v[7], v[6], {0, 1, 0}, {0, 0, 1}, top, page);
  // An open box lacks only its underside.
  if (!open) AddQuad(v[0], v[1], v[5], v[4], {0, -1, 0}, {0, 0, 1}, top, page);
}

Cell PanelPart(Cell cell, int i, int j, int cols, int rows) {
  const int w = cell.u1 - cell.u0 + 1, h = cell.v1 - cell.v0 + 1;
  Cell part = cell;
  // Cell edges are inclusive, hence the + 1 in w and the - 1 here: u from 0 to 63 in two columns
  // gives 0-31 and 32-63. Rows count upwards while v grows downwards, so j = 0 takes the bottom
  // strip.
  part.u0 = cell.u0 + w * i / cols;
  part.u1 = cell.u0 + w * (i + 1) / cols - 1;
  part.v0 = cell.v0 + h * (rows - 1 - j) / rows;
  part.v1 = cell.v0 + h * (rows - j) / rows - 1;
  return part;
}

// Both cols and rows must be at least 1, since the grid positions divide by them. Neighbouring
// cells share vertices, which works because texels are kept per polygon corner.
void Mesh::AddPanel(Vec3 centre, Vec3 right, Vec3 up, double halfW, double halfH, int cols, int rows,
                    Rgb colour, Cell cell, int page) {
  right = Normalised(right);
  up = Normalised(up);
  const Vec3 outward = Cross(up, right);
  std::vector<int> ids;
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= cols; ++i) {
      const Vec3 p = centre + right * (halfW * (2.0 * i / cols - 1)) + up * (halfH * (2.0 * j / rows - 1));
      ids.push_back(AddVertex(p, colour));
    }
  }
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      // Vertices run row by row from the bottom, cols + 1 to a row, so a + cols + 1 lies directly
      // above a.
      const int a = ids[j * (cols + 1) + i];
      AddQuad(a, a + 1, a + cols + 2, a + cols + 1, outward, up, PanelPart(cell, i, j, cols, rows), page);
    }
  }
}

// Measured from the mesh's origin, not its middle; an empty mesh gives 0.
double Mesh::Radius() const {
  double r = 0;
  for (const Vec3& p : positions_) r = std::max(r, Length(p));
  return r;
}

// Indices are written without an offset, so the object must arrive with no vertices of its own.
// Rounded coordinates have to fit s16 and indices u16.
void Mesh::ToObject(GeoObject& object) const {
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    const Vec3& p = positions_[i];
    GeoObjectVertex v{};
    v.x = static_cast<s16>(std::lround(p.x));
    v.y = static_cast<s16>(std::lround(p.y));
    v.z = static_cast<s16>(std::lround(-p.z));
    v.r = colours_[i].r;
    v.g = colours_[i].g;
    v.b = colours_[i].b;
    object.vertices.push_back(v);
  }
  for (const MeshPolygon& p : polygons_) {
    if (p.count == 3) {
      // Triangle (a, b, c) gives corners (c, b, a, a).
      GeoTriangle t{};
      t.a = static_cast<u16>(p.corners[2]);
      t.b = static_cast<u16>(p.corners[1]);
      t.c = static_cast<u16>(p.corners[0]);
      // Texels are listed in the same reversed order as the corners, so each pair stays with its
      // vertex.
      const u8 uv[6] = {p.u[2], p.v[2], p.u[1], p.v[1], p.u[0], p.v[0]};
      std::copy(uv, uv + 6, t.uv);
      t.page = static_cast<u16>(p.page);
      t.flags = static_cast<u16>(p.flags);
      object.triangles.push_back(t);
    } else {
      // Quad (a, b, c, d) gives corners (d, c, b, a).
      GeoQuad q{};
      q.a = static_cast<u16>(p.corners[3]);
      q.b = static_cast<u16>(p.corners[2]);
      q.c = static_cast<u16>(p.corners[1]);
      q.d = static_cast<u16>(p.corners[0]);
      const u8 uv[8] = {p.u[3], p.v[3], p.u[2], p.v[2], p.u[1], p.v[1], p.u[0], p.v[0]};
      std::copy(uv, uv + 8, q.uv);
      q.page = static_cast<u16>(p.page);
      q.flags = static_cast<u16>(p.flags);
      object.quads.push_back(q);
    }
  }
}

}  // namespace tarvex::mkdata
