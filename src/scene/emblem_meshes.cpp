// The two built-in emblem meshes, made once from their shapes: row 0 a coin
// with a rounded rim and a raised four-pointed star on its face, row 1 a
// chrome ring round a pentagonal frame. Positions are in eighths of the
// overlay units (x right, y down, z away from the viewer), normals in
// 4096ths of a unit.
#include <cmath>
#include <numbers>
#include <vector>

#include "scene/emblem.h"

namespace tarvex {

namespace {

struct Vec {
  double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(Vec a) { return a * (1.0 / std::sqrt(Dot(a, a))); }

// A direction in the face's plane at `degrees` (0 = right, 90 = down).
Vec Around(double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {std::cos(a), std::sin(a), 0.0};
}

s32 Round(double v) { return static_cast<s32>(std::lround(v)); }

class MeshBuilder {
 public:
  int Vertex(Vec position, Vec normal) {
    const Vec n = Unit(normal);
    vertices_.push_back({Round(position.x), Round(position.y), Round(position.z), Round(n.x * 4096),
                         Round(n.y * 4096), Round(n.z * 4096)});
    return static_cast<int>(vertices_.size()) - 1;
  }
  // A triangle turned so that the drawers' facing test passes while its
  // vertices' normals point at the viewer: (p0 - p1) x (p2 - p1) along them.
  void Triangle(int a, int b, int c) {
    const Vec p0 = Position(a), p1 = Position(b), p2 = Position(c);
    const Vec outward = Normal(a) + Normal(b) + Normal(c);
    if (Dot(Cross(p0 - p1, p2 - p1), outward) < 0) std::swap(a, c);
    triangles_.push_back({{a, b, c}});
  }
  // Corners in order round the quad.
  void Quad(int a, int b, int c, int d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  const std::vector<EmblemVertex>& vertices() const { return vertices_; }
  const std::vector<EmblemTriangle>& triangles() const { return triangles_; }

 private:
  Vec Position(int i) const {
    const EmblemVertex& v = vertices_[i];
    return {double(v.x), double(v.y), double(v.z)};
  }
  Vec Normal(int i) const {
    const EmblemVertex& v = vertices_[i];
    return {double(v.nx), double(v.ny), double(v.nz)};
  }
  std::vector<EmblemVertex> vertices_;
  std::vector<EmblemTriangle> triangles_;
};

// Row 0. The coin: a flat face each side (fans), a rounded rim of three
// rings whose outer two meet the faces at a crease; the star: a low peaked
// top (a fan) and straight walls, each wall its own flat quad.
MeshBuilder MakeRow0() {
  constexpr int kSegments = 29;
  constexpr double kFaceRadius = 1800, kRimRadius = 1900, kHalfThickness = 280;
  constexpr int kStarCorners = 8;
  constexpr double kTipRadius = 1350, kNotchRadius = 430, kStarHeight = 200, kStarPeak = 60;
  constexpr double kStarLean = 0.45;  // about 24 degrees
  MeshBuilder m;
  const Vec front{0, 0, -1}, back{0, 0, 1};
  // The rim's normal where it meets a face: between the face's and the
  // rim's own slope there.
  const double slopeR = kHalfThickness, slopeZ = kRimRadius - kFaceRadius;
  const double len = std::hypot(slopeR, slopeZ);
  const double edgeR = slopeR / len, edgeZ = slopeZ / len + 0.5;

  const int frontCentre = m.Vertex({0, 0, -kHalfThickness}, front);
  int frontFace[kSegments], frontEdge[kSegments], middle[kSegments], backEdge[kSegments], backFace[kSegments];
  for (int i = 0; i < kSegments; ++i) {
    const Vec d = Around(-90.0 + 360.0 * i / kSegments);
    const Vec faceRing = d * kFaceRadius;
    frontFace[i] = m.Vertex(faceRing + Vec{0, 0, -kHalfThickness}, front);
    frontEdge[i] = m.Vertex(faceRing + Vec{0, 0, -kHalfThickness}, d * edgeR + Vec{0, 0, -edgeZ});
    middle[i] = m.Vertex(d * kRimRadius, d);
    backEdge[i] = m.Vertex(faceRing + Vec{0, 0, kHalfThickness}, d * edgeR + Vec{0, 0, edgeZ});
    backFace[i] = m.Vertex(faceRing + Vec{0, 0, kHalfThickness}, back);
  }
  const int backCentre = m.Vertex({0, 0, kHalfThickness}, back);
  for (int i = 0; i < kSegments; ++i) {
    const int j = (i + 1) % kSegments;
    m.Triangle(frontCentre, frontFace[i], frontFace[j]);
    m.Quad(frontEdge[i], frontEdge[j], middle[j], middle[i]);
    m.Quad(middle[i], middle[j], backEdge[j], backEdge[i]);
    m.Triangle(backCentre, backFace[j], backFace[i]);
  }

  // The star stands on the front face, its points up, right, down and left.
  const double base = -kHalfThickness, top = -kHalfThickness - kStarHeight;
  Vec outline[kStarCorners];
  for (int i = 0; i < kStarCorners; ++i) {
    outline[i] = Around(-90.0 + 45.0 * i) * (i % 2 == 0 ? kTipRadius : kNotchRadius);
  }
  // The top rises a little to its centre, and its normals lean out towards
  // the points, so the star catches the light apart from the face.
  const int starCentre = m.Vertex({0, 0, top - kStarPeak}, front);
  int starTop[kStarCorners];
  for (int i = 0; i < kStarCorners; ++i) {
    starTop[i] = m.Vertex(outline[i] + Vec{0, 0, top}, Unit(outline[i]) * kStarLean + front);
  }
  for (int i = 0; i < kStarCorners; ++i) m.Triangle(starCentre, starTop[i], starTop[(i + 1) % kStarCorners]);
  for (int i = 0; i < kStarCorners; ++i) {
    const Vec a = outline[i], b = outline[(i + 1) % kStarCorners];
    const Vec edge = b - a;
    Vec out{edge.y, -edge.x, 0};
    if (Dot(out, a + b) < 0) out = out * -1.0;
    // The side's corners are made one by one, bottom first, so that the
    // vertices are stored in the same order whatever order a compiler
    // evaluates a call's arguments in.
    const int aBase = m.Vertex(a + Vec{0, 0, base}, out), bBase = m.Vertex(b + Vec{0, 0, base}, out);
    const int bTop = m.Vertex(b + Vec{0, 0, top}, out), aTop = m.Vertex(a + Vec{0, 0, top}, out);
    m.Quad(aTop, bTop, bBase, aBase);
  }
  return m;
}

// Row 1. The ring: a tube of diamond section, smooth all round; the frame:
// five straight bars of triangular section, smooth across a bar and creased
// where two bars meet (mitred on the corner's bisector).
//
// Row 1 is the results screen's place badge. That screen draws it at depth
// 300, a third of the title's distance, centred high on the screen, so it is
// made a quarter of row 0's size: about 100 pixels across its radius at
// 640 x 480, clear of the choice panels along the bottom.
MeshBuilder MakeRow1() {
  constexpr int kRingSegments = 20;
  constexpr double kRingRadius = 425, kTube = 55;
  constexpr int kSides = 5;
  constexpr double kCornerRadius = 360, kRidge = 45, kHalfWidth = 33;
  MeshBuilder m;

  // Section points (radial offset, depth), each its own normal direction.
  const double section[4][2] = {{kTube, 0}, {0, -kTube}, {-kTube, 0}, {0, kTube}};
  int ring[kRingSegments][4];
  for (int i = 0; i < kRingSegments; ++i) {
    const Vec d = Around(-90.0 + 360.0 * i / kRingSegments);
    for (int j = 0; j < 4; ++j) {
      const Vec position = d * (kRingRadius + section[j][0]) + Vec{0, 0, section[j][1]};
      ring[i][j] = m.Vertex(position, d * section[j][0] + Vec{0, 0, section[j][1]});
    }
  }
  for (int i = 0; i < kRingSegments; ++i) {
    const int n = (i + 1) % kRingSegments;
    for (int j = 0; j < 4; ++j) {
      const int k = (j + 1) % 4;
      m.Quad(ring[i][j], ring[n][j], ring[n][k], ring[i][k]);
    }
  }

  // Section of a bar: the ridge towards the viewer and two back edges, as
  // (offset along the side's outward normal, depth).
  const double bar[3][2] = {{0, -kRidge}, {kHalfWidth, kRidge / 2}, {-kHalfWidth, kRidge / 2}};
  const double mitre = 1.0 / std::cos(std::numbers::pi / kSides);
  for (int s = 0; s < kSides; ++s) {
    const double a0 = -90.0 + 360.0 * s / kSides, a1 = -90.0 + 360.0 * (s + 1) / kSides;
    const Vec outward = Around((a0 + a1) / 2);
    const Vec corners[2] = {Around(a0), Around(a1)};
    int v[2][3];
    for (int e = 0; e < 2; ++e) {
      for (int j = 0; j < 3; ++j) {
        const Vec position = corners[e] * (kCornerRadius + bar[j][0] * mitre) + Vec{0, 0, bar[j][1]};
        v[e][j] = m.Vertex(position, outward * bar[j][0] + Vec{0, 0, bar[j][1]});
      }
    }
    for (int j = 0; j < 3; ++j) {
      const int k = (j + 1) % 3;
      m.Quad(v[0][j], v[1][j], v[1][k], v[0][k]);
    }
  }
  return m;
}

const MeshBuilder& Row0() {
  static const MeshBuilder mesh = MakeRow0();
  return mesh;
}
const MeshBuilder& Row1() {
  static const MeshBuilder mesh = MakeRow1();
  return mesh;
}

EmblemRow RowOf(const MeshBuilder& m) {
  return {m.triangles().data(), static_cast<s32>(m.triangles().size()), m.vertices().data(),
          static_cast<s32>(m.vertices().size())};
}

}  // namespace

const EmblemRow EmblemRows[EmblemRowCount] = {RowOf(Row0()), RowOf(Row1())};

}  // namespace tarvex
