// The order of the coin emblem's last vertices, the side walls of its
// raised star: made one by one, so that every compiler stores them alike.
#include <gtest/gtest.h>

#include "scene/emblem.h"

namespace tarvex {
namespace {

TEST(EmblemVertexOrder, EachStarSideStoresItsFootBeforeItsTop) {
  // The star's eight sides close the coin's vertex list, four corners each:
  // the foot on the face (z -280) at this point and the next, then the top
  // (z -480) at the next point and this one.
  constexpr int Sides = 8, Corners = 4;
  const EmblemRow& row = EmblemRows[0];
  ASSERT_EQ(row.vertexCount, EmblemRow0Vertices);
  for (int s = 0; s < Sides; ++s) {
    SCOPED_TRACE(s);
    const EmblemVertex* v = &row.vertices[row.vertexCount - (Sides - s) * Corners];
    EXPECT_EQ(v[0].z, -280);
    EXPECT_EQ(v[1].z, -280);
    EXPECT_EQ(v[2].z, -480);
    EXPECT_EQ(v[3].z, -480);
    // Point a, point b, point b, point a.
    EXPECT_EQ(v[0].x, v[3].x);
    EXPECT_EQ(v[0].y, v[3].y);
    EXPECT_EQ(v[1].x, v[2].x);
    EXPECT_EQ(v[1].y, v[2].y);
    EXPECT_NE(v[0].x * 10000 + v[0].y, v[1].x * 10000 + v[1].y);
    // The walls go round the star in the order of its points: this side's
    // second point is the next side's first.
    const EmblemVertex* next = s + 1 < Sides ? v + Corners : &row.vertices[row.vertexCount - Sides * Corners];
    EXPECT_EQ(v[1].x, next[0].x);
    EXPECT_EQ(v[1].y, next[0].y);
  }
}

}  // namespace
}  // namespace tarvex
