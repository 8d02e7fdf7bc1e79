// The built-in item model (a balloon with its tie) that both renderers'
// item drawers place, and the sphere cull of a world item.
#include "scene/item_model.h"

#include "assets/level_state.h"
#include "race/cameras/cameras.h"

namespace tarvex {

namespace {

constexpr TrackVertex At(s32 x, s32 y, s32 z) { return TrackVertex{0, 0, 0, 0, 0, x, y, z, 0, 0, 0}; }

// Flat faces take the plain quad flag word; the body's curved bands are
// drawn when either of their halves faces the viewer.
constexpr u16 kFlat = POLY_QUAD;
constexpr u16 kSmooth = POLY_QUAD | TRACKPOLY_EITHERHALF;

// Every quad shows the whole 8 x 8 item cell, corner 0 at its top left, the
// far corners just inside the cell's last texels. The page is the data's
// page 4 until the course set-up assigns the character page.
constexpr s32 kCellU0 = ItemCellU << 16, kCellU1 = ((ItemCellU + 8) << 16) - 1;
constexpr s32 kCellV0 = ItemCellV << 16, kCellV1 = ((ItemCellV + 8) << 16) - 1;
constexpr u8 kDataPage = 4;

constexpr TrackPolygon Quad(u16 a, u16 b, u16 c, u16 d, u16 flags) {
  return TrackPolygon{{{kCellU0, kCellV0}, {kCellU1, kCellV0}, {kCellU1, kCellV1}, {kCellU0, kCellV1}},
                      {a, b, c, d},
                      kDataPage,
                      -1,
                      flags};
}

}  // namespace

// A hexagonal balloon (a flat top of its own vertices, five rings and a
// two-quad bottom) over a box-shaped tie. Lit from straight above: the top
// brightest, the rings darker toward the bottom, the tie's sides in between
// and its bottom darkest.
TrackVertex ItemModelVertices[ItemModelVertexCount] = {
    // the flat top (0-5)
    At(16, 45, 0), At(8, 45, 14), At(-8, 45, 14),
    At(-16, 45, 0), At(-8, 45, -14), At(8, 45, -14),
    // the body's five rings, top to bottom (6-35)
    At(16, 45, 0), At(8, 45, 14), At(-8, 45, 14),
    At(-16, 45, 0), At(-8, 45, -14), At(8, 45, -14),
    At(32, 31, 0), At(16, 31, 28), At(-16, 31, 28),
    At(-32, 31, 0), At(-16, 31, -28), At(16, 31, -28),
    At(38, 12, 0), At(19, 12, 33), At(-19, 12, 33),
    At(-38, 12, 0), At(-19, 12, -33), At(19, 12, -33),
    At(32, -6, 0), At(16, -6, 28), At(-16, -6, 28),
    At(-32, -6, 0), At(-16, -6, -28), At(16, -6, -28),
    At(14, -20, 0), At(7, -20, 12), At(-7, -20, 12),
    At(-14, -20, 0), At(-7, -20, -12), At(7, -20, -12),
    // the tie's four sides: top corners, then bottom corners (36-43)
    At(-7, -21, -7), At(7, -21, -7), At(7, -21, 7), At(-7, -21, 7),
    At(-7, -45, -7), At(7, -45, -7), At(7, -45, 7), At(-7, -45, 7),
    // the tie's bottom (44-47) and top (48-51)
    At(-7, -45, -7), At(7, -45, -7), At(7, -45, 7), At(-7, -45, 7),
    At(-7, -21, -7), At(7, -21, -7), At(7, -21, 7), At(-7, -21, 7),
};

const s32 ItemModelShade[ItemModelVertexCount] = {
    2068820, 2068820, 2068820, 2068820, 2068820, 2068820,
    1949909, 1949909, 1949909, 1949909, 1949909, 1949909,
    1640801, 1640801, 1640801, 1640801, 1640801, 1640801,
    1107626, 1107626, 1107626, 1107626, 1107626, 1107626,
    530910, 530910, 530910, 530910, 530910, 530910,
    247669, 247669, 247669, 247669, 247669, 247669,
    1107626, 1107626, 1107626, 1107626, 1107626, 1107626, 1107626, 1107626,
    146432, 146432, 146432, 146432,
    2068820, 2068820, 2068820, 2068820,
};

TrackPolygon ItemModelPolygons[ItemModelPolygonCount] = {
    // the top (0-1)
    Quad(0, 3, 2, 1, kFlat), Quad(0, 5, 4, 3, kFlat),
    // the body's four bands, top to bottom (2-25)
    Quad(6, 7, 13, 12, kSmooth), Quad(7, 8, 14, 13, kSmooth), Quad(8, 9, 15, 14, kSmooth),
    Quad(9, 10, 16, 15, kSmooth), Quad(10, 11, 17, 16, kSmooth), Quad(11, 6, 12, 17, kSmooth),
    Quad(12, 13, 19, 18, kSmooth), Quad(13, 14, 20, 19, kSmooth), Quad(14, 15, 21, 20, kSmooth),
    Quad(15, 16, 22, 21, kSmooth), Quad(16, 17, 23, 22, kSmooth), Quad(17, 12, 18, 23, kSmooth),
    Quad(18, 19, 25, 24, kSmooth), Quad(19, 20, 26, 25, kSmooth), Quad(20, 21, 27, 26, kSmooth),
    Quad(21, 22, 28, 27, kSmooth), Quad(22, 23, 29, 28, kSmooth), Quad(23, 18, 24, 29, kSmooth),
    Quad(24, 25, 31, 30, kSmooth), Quad(25, 26, 32, 31, kSmooth), Quad(26, 27, 33, 32, kSmooth),
    Quad(27, 28, 34, 33, kSmooth), Quad(28, 29, 35, 34, kSmooth), Quad(29, 24, 30, 35, kSmooth),
    // the body's bottom (26-27), the tie's sides (28-31), bottom (32) and top (33)
    Quad(30, 31, 32, 33, kFlat), Quad(30, 33, 34, 35, kFlat),
    Quad(36, 37, 41, 40, kFlat), Quad(37, 38, 42, 41, kFlat), Quad(38, 39, 43, 42, kFlat),
    Quad(39, 36, 40, 43, kFlat), Quad(44, 45, 46, 47, kFlat), Quad(48, 51, 50, 49, kFlat),
};

bool ItemSphereCulled(const ViewSpacePoint& c) {
  if (((c.z - ItemRadius) >> 3) > DrawDistance || c.z < -ItemRadius) return true;
  const s32 d = c.z < 1 ? 1 : c.z;
  const s64 column = ProjectColumn(c.x, d), row = ProjectRow(c.y, d);
  const s64 s = s64{ItemRadius} * ViewScaleX / d;
  return column - s > ViewClipRight || column + s < ViewClipLeft || row - s > ViewClipBottom ||
         row + s < ViewClipTop;
}

}  // namespace tarvex
