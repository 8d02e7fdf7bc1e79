#include "course_slot_machine.h"

#include "course_geometry.h"

namespace tarvex::mkdata {

namespace {


// Vertex light that leaves a texel's colour unchanged.
constexpr u8 Neutral = 96;

// A box of half sizes along `right`, `inward` and up, standing on its
// centre's foot: five faces (it stands on the ground), each facing out.
void Cabinet(Mesh& m, Vec3 foot, Vec3 right, Vec3 inward, double halfW, double halfD, double height, Rgb c,
             Cell cell, int page) {
  const Vec3 up{0, 1, 0};
  int v[8];
  for (int i = 0; i < 8; ++i) {
    v[i] = m.AddVertex(foot + right * ((i & 1) ? halfW : -halfW) + inward * ((i & 4) ? halfD : -halfD) +
                           up * ((i & 2) ? height : 0),
                       (i & 2) ? c : Shade(c, 200));
  }
  m.AddQuad(v[1], v[3], v[7], v[5], right, up, cell, page);
  m.AddQuad(v[0], v[2], v[6], v[4], right * -1, up, cell, page);
  m.AddQuad(v[4], v[5], v[7], v[6], inward, up, cell, page);
  m.AddQuad(v[0], v[1], v[3], v[2], inward * -1, up, cell, page);
  m.AddQuad(v[2], v[3], v[7], v[6], up, inward, cell, page);
}

}  // namespace

void BuildSlotMachine(Mesh& m, const CoursePlan& plan, Vec3 inward) {
  const Vec3 up{0, 1, 0};
  const Vec3 right = Cross(inward, up);  // the viewer's right
  const Rgb light{Neutral, Neutral, Neutral};
  constexpr double HalfW = 80, HalfD = 50, Height = 190;
  const Vec3 front = inward * (HalfD + 1);
  Cabinet(m, {}, right, inward, HalfW, HalfD, Height, light, ObjectCell(PanelFace), plan.objectPage);
  // The front below the reels and the sign above them, in as many quads as
  // bring the reels to their polygon numbers.
  m.AddPanel(front + up * 40, right, up, HalfW - 6, 34, 16, 7, light, ObjectCell(PanelFace), plan.objectPage);
  const int sign = SlotMachineFirstReel - m.polygonCount();
  m.AddPanel(front + up * 160, right, up, HalfW - 6, 20, sign, 1, light, ObjectCell(BoxFace), plan.objectPage);
  // The reels, left to right: polygon 120, 121, then 119 (the one whose
  // corners begin at its top left) on the right.
  constexpr double ReelHalf = 20, Gap = 6, Bottom = 82;
  const Cell window = CellAt(ReelStripLeft, 0, ReelSymbolSize, ReelSymbolSize);
  auto reel = [&](int column, bool fromTopLeft) {
    const Vec3 centre = front + inward * 1 + right * (column * (2 * ReelHalf + Gap));
    const int bl = m.AddVertex(centre + right * -ReelHalf + up * Bottom, light);
    const int br = m.AddVertex(centre + right * ReelHalf + up * Bottom, light);
    const int tr = m.AddVertex(centre + right * ReelHalf + up * (Bottom + 2 * ReelHalf), light);
    const int tl = m.AddVertex(centre + right * -ReelHalf + up * (Bottom + 2 * ReelHalf), light);
    if (fromTopLeft) {
      m.AddQuad(tl, tr, br, bl, inward, up, window, ReelStripPage);
    } else {
      m.AddQuad(br, bl, tl, tr, inward, up, window, ReelStripPage);
    }
  };
  reel(1, true);
  reel(-1, false);
  reel(0, false);
}

void PaintReelStrip(Canvas& page) {
  static const Rgb Backs[ReelSymbolCount] = {{250, 240, 210}, {210, 240, 250}, {250, 220, 230}, {230, 250, 210},
                                             {240, 230, 250}, {250, 250, 200}, {220, 230, 240}};
  const Rgb Red{220, 30, 40}, Gold{240, 190, 30}, Green{40, 160, 60}, Blue{40, 80, 200}, Purple{150, 50, 190};
  // The first symbol again below the last, where a window reaching past
  // the strip's end shows the strip's start.
  for (int n = 0; n <= ReelSymbolCount; ++n) {
    const int k = n % ReelSymbolCount;
    const int x = ReelStripLeft, y = n * ReelSymbolSize, cx = x + 16, cy = y + 16;
    page.Clip(x, y, ReelSymbolSize, ReelSymbolSize);
    page.FillRect(x, y, ReelSymbolSize, ReelSymbolSize, Backs[k]);
    switch (k) {
      case 0: page.TextOutlined(cx, cy, "7", 3, Red, Black); break;
      case 1:  // cherries
        page.Line(cx - 6, cy + 4, cx + 2, cy - 10, 2, Green);
        page.Line(cx + 6, cy + 4, cx + 2, cy - 10, 2, Green);
        page.Disc(cx - 6, cy + 6, 5, Red);
        page.Disc(cx + 6, cy + 6, 5, Red);
        break;
      case 2:
        page.FillRect(x + 3, cy - 7, 26, 14, Black);
        page.TextCentred(cx, cy, "BAR", 1, White);
        break;
      case 3:  // bell
        page.Triangle(cx, cy - 11, cx - 10, cy + 7, cx + 10, cy + 7, Gold);
        page.Disc(cx, cy - 4, 6, Gold);
        page.Disc(cx, cy + 9, 3, Black);
        break;
      case 4:  // diamond
        page.Triangle(cx, cy - 12, cx - 10, cy, cx + 10, cy, Blue);
        page.Triangle(cx - 10, cy, cx + 10, cy, cx, cy + 12, Blue);
        break;
      case 5: page.Ring(cx, cy, 6, 11, Purple); break;
      case 6:  // a coin
        page.Disc(cx, cy, 11, Gold);
        page.Ring(cx, cy, 7, 9, Shade(Gold, 160));
        break;
    }
    page.FrameRect(x, y, ReelSymbolSize, ReelSymbolSize, 1, Shade(Backs[k], 150));
    page.ClearClip();
  }
}

}  // namespace tarvex::mkdata
