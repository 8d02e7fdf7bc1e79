/*
 * Builds the sign that shows a course's animated texture rectangles and paints the pictures they
 * cycle through. The sign and the source pictures read the rectangles registered for the course,
 * while the frames come from the row table, which gives their page, origins and count. A row and
 * its frame number fix a frame's colour. Pages given over to animations are made whole here; the
 * scenery page and the island's floor page are the caller's canvas, with frames painted over what
 * it holds.
 */
#include "course_animations.h"

#include <algorithm>
#include <cmath>

#include "course_geometry.h"
#include "course_slot_machine.h"
#include "race/courses/texture_animation_tables.h"

namespace tarvex::mkdata {

namespace {


// Vertex light that leaves a texel's colour unchanged.
constexpr u8 Neutral = 96;

// The file's flag word of a polygon drawn from both sides.
constexpr int TwoSidedFileFlag = 2;

// The size of the frames of row n: that of the rectangle registered with it.
void RowFrameSize(int row, int& w, int& h) {
  // The scenery rectangle's size stands for a row that no course registers. If several rectangles
  // name the row, the last one found decides.
  w = SceneryTexAnimRect.width;
  h = SceneryTexAnimRect.height;
  for (const CourseTexAnimData& course : CourseTexAnimTable) {
    for (s32 k = 0; k < course.rectCount; ++k) {
      if (course.rects[k].row == row) {
        w = course.rects[k].width;
        h = course.rects[k].height;
      }
    }
  }
}

// Hue (degrees), saturation and value (0..1) as a colour.
Rgb FromHsv(double hue, double s, double v) {
  // Expects a hue of 0 or more. Example: hue 120, s 0.8, v 0.92 gives c = 0.736, x = 0 and m =
  // 0.184, so the colour is (47, 235, 47).
  const double c = v * s, hp = std::fmod(hue, 360.0) / 60.0;
  const double x = c * (1 - std::abs(std::fmod(hp, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  if (hp < 1) r = c, g = x;
  else if (hp < 2) r = x, g = c;
  else if (hp < 3) g = c, b = x;
  else if (hp < 4) g = x, b = c;
  else if (hp < 5) r = x, b = c;
  else r = c, b = x;
  const double m = v - c;
  auto byte = [](double f) { return static_cast<u8>(std::clamp<long>(std::lround(f * 255), 0, 255)); };
  return {byte(r + m), byte(g + m), byte(b + m)};
}

// Frame k of row n at its origin: its colour, a bar that moves down the
// frame as k grows, and its number.
void PaintFrame(Canvas& page, int row, int k) {
  const TexAnimRowData& data = TexAnimRowTable[static_cast<std::size_t>(row)];
  int w = 0, h = 0;
  RowFrameSize(row, w, h);
  const int x = data.frames[k].u, y = data.frames[k].v;
  const Rgb c = AnimationFrameColour(row, k);
  // Clipping to the frame keeps a wide number from spilling into the frames beside it.
  page.Clip(x, y, w, h);
  page.FillRect(x, y, w, h, c);
  const int bar = std::max(2, h / 8);
  // The bar starts at the top edge and ends flush with the bottom one: with h = 64 and 8 frames it
  // is 8 high and moves 8 a frame, reaching 56 at k = 7. The max avoids dividing by zero in a row
  // of one frame.
  page.FillRect(x, y + (h - bar) * k / std::max(1, data.frameCount - 1), w, bar, Shade(c, 150));
  const int scale = std::clamp(std::min(w / 8, h / 10), 1, 4);
  page.TextOutlined(x + w / 2, y + h / 2, Number(k), scale, White, Black);
  page.ClearClip();
}

void PaintRowFrames(Canvas& page, int row) {
  for (int k = 0; k < TexAnimRowTable[static_cast<std::size_t>(row)].frameCount; ++k) PaintFrame(page, row, k);
}

// A registered rectangle as it shows before its row's first change: grey,
// with the row's number.
void PaintSource(Canvas& page, const TexAnimRect& r) {
  page.Clip(r.left, r.top, r.width, r.height);
  page.FillRect(r.left, r.top, r.width, r.height, Rgb{120, 120, 126});
  page.FrameRect(r.left, r.top, r.width, r.height, 1, Black);
  std::string label = "R";
  label += Number(r.row);
  page.TextCentred(r.left + r.width / 2, r.top + r.height / 2, label, 1, White);
  page.ClearClip();
}

// The course's rectangles on page `page` (its own page numbers).
template <class F>
void EachRectOnPage(const CoursePlan& plan, int page, F f) {
  // A course with no animation data gets no calls at all.
  const CourseTexAnimData* data = CourseTexAnimsOf(plan.course);
  if (data == nullptr) return;
  for (s32 k = 0; k < data->rectCount; ++k) {
    const TexAnimRect& r = data->rects[k];
    // A rectangle may carry the scenery marker instead of a page number, so it is turned into the
    // plan's own scenery page before comparing.
    if ((r.page == TexAnimSceneryPage ? plan.sceneryPage : r.page) == page) f(r);
  }
}

Canvas BlankAnimationPage(const CoursePlan& plan) {
  Canvas page(256, 256, Shade(plan.theme.groundAlt, 200));
  for (int i = 0; i < 256; i += 32) {
    page.FillRect(i, 0, 1, 256, Shade(plan.theme.groundAlt, 170));
    page.FillRect(0, i, 256, 1, Shade(plan.theme.groundAlt, 170));
  }
  return page;
}

}  // namespace

Rgb AnimationFrameColour(int row, int frame) {
  const int frames = TexAnimRowTable[static_cast<std::size_t>(row % TexAnimRowCount)].frameCount;
  // The frames share out the full hue circle, and each row is shifted by 37 degrees so that equal
  // frame numbers differ between rows. In a row of 8 frames, frame 3 of row 2 has hue 135 + 74 =
  // 209.
  return FromHsv(frame * 360.0 / std::max(1, frames) + row * 37.0, 0.8, 0.92);
}

Mesh AnimationSign(const CoursePlan& plan, Vec3& pivot) {
  const TrackPose pose = plan.At(AnimationSignDistance);
  pivot = pose.Centre();
  const Vec3 up{0, 1, 0};
  const Vec3 facing = Vec3{pose.tx, 0, pose.tz} * -1;  // toward the racers coming up to it
  const Vec3 right = Cross(facing, up);                // their right
  const Rgb light{Neutral, Neutral, Neutral};
  Mesh m;
  const CourseTexAnimData* data = CourseTexAnimsOf(plan.course);
  if (data != nullptr) {
    constexpr double Gap = 24;
    const double h = AnimationSignPanelHeight;
    // Each panel adds its width and a gap, so starting at minus one gap leaves gaps only between
    // panels. Two square panels give -24 + 114 + 114 = 204, and their centres fall at -57 and 57.
    double total = -Gap;
    for (s32 k = 0; k < data->rectCount; ++k) total += h * data->rects[k].width / data->rects[k].height + Gap;
    double x = -total / 2;
    for (s32 k = 0; k < data->rectCount; ++k) {
      const TexAnimRect& r = data->rects[k];
      const double w = h * r.width / r.height;
      m.AddPanel(right * (x + w / 2) + up * (AnimationSignLift + h / 2), right, up, w / 2, h / 2, 1, 1, light,
                 CellAt(r.left, r.top, r.width, r.height), r.page == TexAnimSceneryPage ? plan.sceneryPage : r.page);
      // The flag goes on the polygon added last, so this must directly follow its AddPanel.
      m.polygons().back().flags = TwoSidedFileFlag;
      x += w + Gap;
    }
  }
  // The legs beyond the walls and the beam over the panels.
  const double reach = plan.width / 2 + 40, top = AnimationSignLift + AnimationSignPanelHeight + 30;
  for (int side : {-1, 1}) {
    m.AddBox(right * (side * reach) + up * (top / 2), Vec3{12, top / 2, 12}, light, PropCell(6), PropCell(6),
             plan.decorPage, true);
  }
  // With top = 230 the beam spans heights 210 to 230, clear of the panels, which end at 200.
  m.AddPanel(up * (top - 10), right, up, reach, 10, 1, 1, light, PropCell(6), plan.decorPage);
  m.polygons().back().flags = TwoSidedFileFlag;
  return m;
}

void PaintSceneryPageFrames(Canvas& page) { PaintRowFrames(page, 0); }

bool FloorPageHoldsFrames(const CoursePlan& plan) {
  bool holds = false;
  const CourseTexAnimData* data = CourseTexAnimsOf(plan.course);
  for (s32 k = 0; data != nullptr && k < data->rectCount; ++k) {
    holds = holds || TexAnimRowTable[static_cast<std::size_t>(data->rects[k].row)].page == plan.floorPage;
  }
  // A matching page number is not enough: only the island's floor page is shared with frames.
  return holds && plan.course == COURSE_ISLAND;
}

void PaintFloorPageFrames(const CoursePlan& plan, Canvas& page) {
  if (plan.course == COURSE_ISLAND) PaintRowFrames(page, 1);
}

// When the answer is false, `out` is left untouched. Otherwise it is replaced by a blank page,
// then source rectangles are painted before frames, so a frame wins wherever the two overlap.
bool AnimationPage(const CoursePlan& plan, int page, Canvas& out) {
  switch (plan.course) {
    case COURSE_ISLAND:
      if (page != 12) return false;
      out = BlankAnimationPage(plan);
      PaintRowFrames(out, 2);
      return true;
    case COURSE_CITY:
      if (page != 8) return false;
      out = BlankAnimationPage(plan);
      EachRectOnPage(plan, page, [&](const TexAnimRect& r) { PaintSource(out, r); });
      for (int row : {3, 4, 5, 6}) PaintRowFrames(out, row);
      PaintReelStrip(out);
      return true;
    case COURSE_FACTORY:
      if (page != 2 && page != 14) return false;
      out = BlankAnimationPage(plan);
      if (page == 2) {
        EachRectOnPage(plan, page, [&](const TexAnimRect& r) { PaintSource(out, r); });
        for (int row : {9, 10}) PaintRowFrames(out, row);
      } else {
        PaintRowFrames(out, 8);
      }
      return true;
    case COURSE_RUIN:
      if (page != 4) return false;
      out = BlankAnimationPage(plan);
      EachRectOnPage(plan, page, [&](const TexAnimRect& r) { PaintSource(out, r); });
      PaintRowFrames(out, 7);
      return true;
    default: return false;
  }
}

}  // namespace tarvex::mkdata
