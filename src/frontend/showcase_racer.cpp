/*
 * Steps a racer through its animation list, with animPtr holding the next entry between calls.
 */
#include "frontend/showcase_racer.h"

#include <functional>

#include "race/race_state.h"
#include "race/racers/racer_animation.h"

namespace tarvex {

void RestartShowcaseAnimation(Racer& r) {
  const AnimList& list = RacerAnimList(r.type, r.animId);
  r.animPtr = list.entries;
  r.animFrameIndex = (list.entries[0] & AnimFrameMask) - 1;
}

void StepShowcaseAnimation(Racer& r) {
  const AnimList& list = RacerAnimList(r.type, r.animId);
  // std::less orders even pointers into different arrays, so a pointer left from another list
  // restarts at entry 0.
  const std::less<const s16*> before;
  s32 pos = 0;
  if (r.animPtr != nullptr && !before(r.animPtr, list.entries) &&
      before(r.animPtr, list.entries + list.count)) {
    pos = static_cast<s32>(r.animPtr - list.entries);
  }
  if (list.entries[pos] == AnimJumpBack || list.entries[pos] == AnimJumpEnd) {
    const s32 back = pos + 1 < list.count ? list.entries[pos + 1] : 0;
    // The distance counts back from the entry after the code: a jump at 5 with distance 4 lands on
    // 2.
    pos = pos + 1 - back;
    if (pos < 0 || pos >= list.count || list.entries[pos] < 0) pos = 0;
  }
  // This may point one past the list; the next call's range check then restarts it.
  r.animPtr = list.entries + pos + 1;
  r.animEntry = list.entries[pos] & AnimFrameMask;
  r.animFrameIndex = r.animEntry - 1;
  r.animPrev = r.animId;
}

}  // namespace tarvex
