// The searches over the chosen driver's mode list, grouped by depth and
// within a depth ordered by width.
#include "display/display_modes.h"

#include "display/framework.h"
#include "base/debug_log.h"

namespace tarvex {

s32 CurrentModeIndex = 0;
s32 ModeRangeFirst = 0;
s32 ModeRangeLast = 0;

namespace {

constexpr s32 WidestMenuMode = 640;

}  // namespace

// A negative count reads as 0 and a large one as MaxDisplayModes, which bounds every search below.
s32 ListedModes() {
  if (PC.DD == nullptr) return 0;
  return PC.DD->NumModes < 0 ? 0 : (PC.DD->NumModes > MaxDisplayModes ? MaxDisplayModes : PC.DD->NumModes);
}

const ModeRecord& ListedMode(s32 i) { return PC.DD->ModeList[i]; }

s32 CurrentDepthClass() { return DepthClass(SBPP); }

bool ClassRun(s32 depthClass, s32& first, s32& last) {
  const s32 n = ListedModes();
  first = 0;
  while (first < n && ListedMode(first).bpp != depthClass) ++first;
  if (first >= n) return false;
  last = first;
  // Stopping at the first wider mode relies on the width order. Widths 320, 640, 800 from index 4
  // give 4 to 5. The first mode is taken whatever its width, so a run is never empty.
  while (last + 1 < n && ListedMode(last + 1).bpp == depthClass && ListedMode(last + 1).w <= WidestMenuMode) {
    ++last;
  }
  return true;
}

void FindCurrentMode() {
  CurrentModeIndex = 0;
  const s32 n = ListedModes();
  for (s32 i = 0; i < n; ++i) {
    const ModeRecord& m = ListedMode(i);
    // A 15-bit screen is looked up as class 16.
    if (m.w == SWIDTH && m.h == SHEIGHT && m.bpp == CurrentDepthClass()) {
      CurrentModeIndex = i;
      return;
    }
  }
}

void FindModeRange() {
  // Call FindCurrentMode first, since the fallback uses its index.
  if (!ClassRun(CurrentDepthClass(), ModeRangeFirst, ModeRangeLast)) ModeRangeFirst = ModeRangeLast = CurrentModeIndex;
}

s32 FindResMatch(s32 w, s32 h, s32 depthClass) {
  DebugLog("FindResMatch\n");
  s32 first = 0, last = 0;
  if (!ClassRun(depthClass, first, last)) return CurrentModeIndex;
  for (s32 i = first; i <= last; ++i) {
    if (ListedMode(i).w == w && ListedMode(i).h == h) return i;
  }
  // No such size in the run: its first mode stands in.
  return first;
}

}  // namespace tarvex
