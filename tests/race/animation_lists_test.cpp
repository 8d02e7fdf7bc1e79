// The racers' frame lists: character 0's word for word, every character's of
// the shape asked for (which states have lists, where footsteps stand,
// which lists end and which loop, the stand lists' openings), jumps inside
// their lists, the lists that switch into each other running the same
// frames both ways, and every frame a pose of the sample data's models.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "assets/character_models.h"
#include "assets/sample_tree.h"
#include "race/racers/animation_lists.h"
#include "race/racers/racer_animation.h"
#include "base/debug_log.h"

namespace tarvex {
namespace {

// Copies the list whole, jump code and count included, unlike FramesOf. A missing list, with null
// entries and a count of 0, gives an empty vector.
std::vector<int> Words(const AnimList& list) { return std::vector<int>(list.entries, list.entries + list.count); }

// first..last, up or down.
std::vector<int> Frames(int first, int last) {
  std::vector<int> out;
  // The test for the end comes after the push, so last itself is included in either direction and
  // first == last gives one frame. Frames(63, 53) gives eleven, 63 down to 53.
  for (int f = first;; f += first <= last ? 1 : -1) {
    out.push_back(f);
    if (f == last) break;
  }
  return out;
}
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The entries before the list's jump code.
std::vector<int> FramesOf(const AnimList& list) {
  std::vector<int> out;
  // The bound on count comes first, so a missing list is never read and gives no frames. The cast
  // to u16 keeps an entry's high bits from being taken as a sign when StepCode shifts them down.
  for (s32 k = 0; k < list.count && list.entries[k] != AnimJumpBack && list.entries[k] != AnimJumpEnd; ++k) {
    out.push_back(static_cast<u16>(list.entries[k]));
  }
  return out;
}
// An entry packs a frame number with a footstep code above it: 0x200A is frame 10 with code 2, and
// a plain 10 has code 0.
int FrameNumber(int entry) { return entry & AnimFrameMask; }
int StepCode(int entry) { return entry >> AnimFootstepShift; }

TEST(AnimationListsTest, CharacterZerosListsWordForWord) {
  const AnimList* b = CharacterAnimLists[0];
  struct Case {
    int state;
    std::vector<int> words;
  };
  // Each list ends in a jump code, -1 or -2, and a count back from the count's own position. State
  // 2 holds 61 + 35 + 11 = 107 frames, so its count stands at index 108 and 23 back is index 85,
  // frame 54: the loop runs on from the closing 53 without a break.
  const Case cases[] = {
      {0, {1, 2, 3, 0x1004, 5, 6, 7, 8, 9, 0x200A, 11, 12, -1, 13}},
      {1, Join({Frames(13, 18), {-1, 7}})},
      {2, Join({std::vector<int>(61, 29), Frames(30, 64), Frames(63, 53), {-1, 23}})},
      {3, Join({Frames(19, 23), {-1, 2}})},
      {4, Join({Frames(24, 28), {-1, 2}})},
      {8, Join({Frames(23, 19), {-2, 2}})},
      {9, Join({Frames(28, 24), {-2, 2}})},
      {10, Join({Frames(86, 90), {-1, 2}})},
      {11, Join({Frames(90, 86), {-2, 2}})},
      {12, {91, 92, 0x105D, 94, 95, 96, 0x2061, 98, -1, 9}},
      {14, {99, -1, 2}},
      {15, {101, -1, 2}},
      {16, {103, -1, 2}},
      {17, Join({Frames(105, 116), Frames(115, 106), {-1, 23}})},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(b[c.state]), c.words) << "state " << c.state;
  EXPECT_EQ(b[13].entries, nullptr);
}

TEST(AnimationListsTest, EveryCharacterHasTheListsOfItsShape) {
  // One row per character, naming the states without a list. The check works both ways, so adding
  // or removing a list needs a change here, and the rows must keep up with AnimCharacterCount,
  // which indexes them.
  const std::set<int> missing[10] = {
      {13}, {}, {}, {1, 15, 16}, {1, 10, 11, 12, 13, 15, 16}, {10, 11, 13}, {1, 3, 4, 8, 9, 10, 11, 13},
      {10, 11}, {10, 11, 13}, {13}};
  for (int c = 0; c < AnimCharacterCount; ++c) {
    for (int s = 0; s < AnimStateCount; ++s) {
      const AnimList& list = CharacterAnimLists[c][s];
      EXPECT_EQ(list.entries == nullptr, missing[c].count(s) == 1) << "character " << c << " state " << s;
      EXPECT_EQ(list.entries == nullptr, list.count == 0) << "character " << c << " state " << s;
    }
  }
}

TEST(AnimationListsTest, FootstepsStandInTheRunsThatHaveThemOncePerStep) {
  for (int c = 0; c < AnimCharacterCount; ++c) {
    for (int s = 0; s < AnimStateCount; ++s) {
      std::vector<int> codes;
      for (int e : FramesOf(CharacterAnimLists[c][s])) {
        if (StepCode(e) != 0) codes.push_back(StepCode(e));
      }
      // Stays empty for every other list, so a stray footstep code anywhere fails too. Order and
      // repeats count: character 1's fast run must give code 1 twice.
      std::vector<int> want;
      if (s == AnimRun && (c <= 2 || c == 8 || c == 9)) want = {1, 2};
      if (s == AnimFastRun && c <= 2) want = c == 1 ? std::vector<int>{1, 1} : std::vector<int>{1, 2};
      EXPECT_EQ(codes, want) << "character " << c << " state " << s;
    }
  }
}

TEST(AnimationListsTest, ListsEndOrLoopAsAskedAndJumpOntoTheirOwnFrames) {
  for (int c = 0; c < AnimCharacterCount; ++c) {
    for (int s = 0; s < AnimStateCount; ++s) {
      const AnimList& list = CharacterAnimLists[c][s];
      if (list.entries == nullptr) continue;
      SCOPED_TRACE("character " + std::to_string(c) + " state " + std::to_string(s));
      const std::vector<int> frames = FramesOf(list);
      ASSERT_GE(frames.size(), 1u);
      // The jump code and its count close the list.
      ASSERT_EQ(list.count, s32(frames.size()) + 2);
      // Character 3 differs: its release loops, while its fast run and air move end.
      const bool ends = s == AnimUnleanRight || s == AnimUnleanLeft || (s == AnimRelease && c != 3) ||
                        (c == 3 && (s == AnimFastRun || s == AnimAirMove));
      EXPECT_EQ(list.entries[frames.size()], ends ? AnimJumpEnd : AnimJumpBack);
      // Twelve frames with a count of 13 give 12 + 1 - 13 = 0, a full loop; five frames with a
      // count of 2 give 4, the last frame again. A target equal to the number of frames would be
      // the jump code itself.
      const int target = int(frames.size()) + 1 - list.entries[frames.size() + 1];
      EXPECT_GE(target, 0);
      EXPECT_LT(target, int(frames.size()));
      for (int e : frames) {
        EXPECT_GE(FrameNumber(e), 1);
        EXPECT_LE(FrameNumber(e), HighestAnimFrame());
      }
    }
  }
}

TEST(AnimationListsTest, StandListsOpenWithAHeldFrameWhereAsked) {
  for (int c = 0; c < AnimCharacterCount; ++c) {
    const std::vector<int> frames = FramesOf(CharacterAnimLists[c][AnimStand]);
    // Counts the equal entries at the front, the first included: 61 times 29 followed by 30 gives
    // 61.
    std::size_t held = 1;
    while (held < frames.size() && frames[held] == frames[0]) ++held;
    if (c == 0 || c == 2 || c == 4 || c == 5 || c == 8) {
      EXPECT_GE(held, 17u) << c;
      EXPECT_LE(held, 70u) << c;
      EXPECT_LT(held, frames.size()) << c << ": an idle movement follows";
    } else {
      EXPECT_EQ(held, 1u) << c;
    }
  }
}

TEST(AnimationListsTest, ListsThatSwitchIntoEachOtherRunTheSameFramesBothWays) {
  // (character, from, to, k): a switch from `from` at entry i lands on
  // entry k - i of `to`; both lists hold k frames, one the other reversed,
  // so the racer goes on from the frame it showed.
  struct Pair {
    // Here a is the state switched from and b the state switched to.
    int c, a, b, k;
  };
  std::vector<Pair> pairs;
  for (int c = 0; c < AnimCharacterCount; ++c) {
    // The right lean stands for all four lean lists. If one of the others were missing, its frames
    // would come out empty and the comparison below would fail.
    if (CharacterAnimLists[c][AnimLeanRight].entries != nullptr) {
      pairs.push_back({c, AnimLeanRight, AnimUnleanRight, 5});
      pairs.push_back({c, AnimLeanLeft, AnimUnleanLeft, 5});
    }
  }
  for (int c = 0; c <= 2; ++c) pairs.push_back({c, AnimCharge, AnimRelease, c == 2 ? 6 : 5});
  pairs.push_back({3, AnimRelease, AnimFastRun, 16});
  pairs.push_back({3, AnimCharge, AnimAirMove, 12});
  for (const Pair& p : pairs) {
    SCOPED_TRACE("character " + std::to_string(p.c) + " states " + std::to_string(p.a) + ", " + std::to_string(p.b));
    std::vector<int> a = FramesOf(CharacterAnimLists[p.c][p.a]);
    const std::vector<int> b = FramesOf(CharacterAnimLists[p.c][p.b]);
    EXPECT_EQ(int(a.size()), p.k);
    // Equality with the reversed list also fixes b's length at k. With 19 to 23 against 23 to 19,
    // entry 2 (frame 21) lands on entry 5 - 2 = 3, frame 20, the one just before it in the first
    // list.
    std::reverse(a.begin(), a.end());
    EXPECT_EQ(a, b);
  }
}

// --- the sample data's models -------------------------------------------------------------

TEST(AnimationListsTest, EveryFrameIsAPoseOfTheSampleModels) {
  ASSERT_FALSE(testing::SampleTree::Root().empty()) << "mkdata did not write the sample tree";
  // The loaders run from the sample tree's root, and the old directory is put back before any
  // check, so that later tests keep their working directory.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(testing::SampleTree::Root());
  FirstLogMessage = 1;
  LoadCharacterModels();
  LoadCharacterAnimations();
  std::filesystem::current_path(previous);
  for (int c = 0; c < AnimCharacterCount; ++c) {
    const s32 poses = ModelPoseCount(c);
    EXPECT_GE(poses, HighestAnimFrame()) << c;
    // frameCount holds one record per limb for each pose, so 98 poses of 10 limbs need exactly
    // 980; a remainder would mean a cut-off pose.
    EXPECT_EQ(CharacterModels[c].frameCount, poses * CharacterModels[c].limbCount) << c << ": whole poses";
    for (int s = 0; s < AnimStateCount; ++s) {
      for (int e : FramesOf(RacerAnimList(c, s))) {
        // Frame numbers start at 1, so a number equal to the pose count is still valid.
        EXPECT_LE(FrameNumber(e), poses) << "character " << c << " state " << s;
      }
    }
  }
  // Clears the totals the loaders left, so that later tests in the same process do not start with
  // the sample models counted.
  MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = MODELFRAMECOUNT = 0;
}

}  // namespace
}  // namespace tarvex
