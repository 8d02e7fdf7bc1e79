// The racers' animation frame lists: for each of the ten characters, one
// list of 16-bit entries per animation state. An entry is
//   1..4095          a frame number (the pose drawn is the number - 1);
//   4096 and above   a frame number in the low 12 bits with a footstep code
//                    k = entry >> 12 in the high 4 bits (sound 2 + k, or
//                    17 + k off the track);
//   -1, n            continue n entries back, counted from the word n;
//   -2, n            the same jump, and the list ends.
// A state without a list of its own uses the next state's list.
//
// The frame numbers are those of the character animation files: the sample
// data generator (tools/mkdata) writes every model's poses in this order,
// and checks at build time that it writes as many poses as the lists use.
//   1..12 run              13..18 roll, spin and jump   19..23 lean right
//   24..28 lean left       29..85 standing, idle        86..90 charging
//   91..98 fast run        99..100 braking              101..102 falling
//   103..104 launched      105..116 waiting to start    117..118 win
//   119..120 lose          121..122 going backward      123..126 air move
//   127..130 floating      131..134 attack
//
// Header-only constant data, shared with the generator.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/types.h"

namespace tarvex {

// The animation states (animId).
inline constexpr int AnimRun = 0;
inline constexpr int AnimRoll = 1;          // roll, spin and jump
inline constexpr int AnimStand = 2;
inline constexpr int AnimLeanRight = 3;
inline constexpr int AnimLeanLeft = 4;
inline constexpr int AnimBackward = 5;      // going backward; knocked by a homing attack
inline constexpr int AnimWin = 6;
inline constexpr int AnimLose = 7;
inline constexpr int AnimUnleanRight = 8;   // back from 3
inline constexpr int AnimUnleanLeft = 9;    // back from 4
inline constexpr int AnimCharge = 10;       // characters 0..2; character 3: attack phase
inline constexpr int AnimRelease = 11;      // characters 0..2; character 3: floating on water
inline constexpr int AnimFastRun = 12;      // character 3: back from 11
inline constexpr int AnimAirMove = 13;      // flight, glide; character 3: back from 10
inline constexpr int AnimBrake = 14;
inline constexpr int AnimFall = 15;
inline constexpr int AnimSpring = 16;       // launched by a spring
inline constexpr int AnimWaitStart = 17;
inline constexpr int AnimStateCount = 18;

inline constexpr s16 AnimJumpBack = -1;  // -1, n: a loop
inline constexpr s16 AnimJumpEnd = -2;   // -2, n: the same jump, and the list ends
inline constexpr int AnimFootstepShift = 12;
inline constexpr int AnimFrameMask = 0x0FFF;

// One frame list; a state without a list has no entries.
struct AnimList {
  const s16* entries = nullptr;
  s32 count = 0;

  constexpr AnimList() = default;
  template <std::size_t N>
  constexpr AnimList(const std::array<s16, N>& list) : entries(list.data()), count(static_cast<s32>(N)) {}
};

namespace animlists {

template <class... T>
constexpr std::array<s16, sizeof...(T)> F(T... v) {
  return {static_cast<s16>(v)...};
}
template <std::size_t... N>
constexpr std::array<s16, (N + ...)> Cat(const std::array<s16, N>&... parts) {
  std::array<s16, (N + ...)> out{};
  std::size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += parts.size()), ...);
  return out;
}
// first, first +- 1, ..., last
template <int First, int Last>
constexpr std::array<s16, static_cast<std::size_t>(First <= Last ? Last - First + 1 : First - Last + 1)> Range() {
  std::array<s16, static_cast<std::size_t>(First <= Last ? Last - First + 1 : First - Last + 1)> out{};
  for (std::size_t k = 0; k < out.size(); ++k) {
    out[k] = static_cast<s16>(First <= Last ? First + static_cast<int>(k) : First - static_cast<int>(k));
  }
  return out;
}
// One frame, n times.
template <int Frame, std::size_t N>
constexpr std::array<s16, N> Hold() {
  std::array<s16, N> out{};
  out.fill(static_cast<s16>(Frame));
  return out;
}
// A frame that plays footstep sound 1 or 2.
constexpr int Step1(int frame) { return 0x1000 | frame; }
constexpr int Step2(int frame) { return 0x2000 | frame; }
constexpr std::array<s16, 2> Loop(int n) { return F(AnimJumpBack, n); }
constexpr std::array<s16, 2> Finish(int n) { return F(AnimJumpEnd, n); }

// --- lists several characters share -------------------------------------------------

inline constexpr auto RunSteps = Cat(F(1, 2, 3, Step1(4), 5, 6, 7, 8, 9, Step2(10), 11, 12), Loop(13));
inline constexpr auto RunPlain = Cat(Range<1, 12>(), Loop(13));
inline constexpr auto Roll = Cat(Range<13, 18>(), Loop(7));
inline constexpr auto StandIdle = Cat(Range<29, 85>(), Loop(58));
inline constexpr auto LeanRight = Cat(Range<19, 23>(), Loop(2));
inline constexpr auto LeanLeft = Cat(Range<24, 28>(), Loop(2));
inline constexpr auto Backward = Cat(F(121, 121, 122, 122), Loop(5));
inline constexpr auto Win = Cat(F(117, 117, 117, 118, 118, 118), Loop(7));
inline constexpr auto Lose = Cat(Hold<119, 4>(), Hold<120, 4>(), Loop(9));
inline constexpr auto UnleanRight = Cat(Range<23, 19>(), Finish(2));
inline constexpr auto UnleanLeft = Cat(Range<28, 24>(), Finish(2));
inline constexpr auto Charge = Cat(Range<86, 90>(), Loop(2));
inline constexpr auto Release = Cat(Range<90, 86>(), Finish(2));
inline constexpr auto FastRunSteps = Cat(F(91, 92, Step1(93), 94, 95, 96, Step2(97), 98), Loop(9));
inline constexpr auto FastRunPlain = Cat(Range<91, 98>(), Loop(9));
inline constexpr auto Flight = Cat(F(123, 124, 125, 126, 125, 124), Loop(7));
inline constexpr auto Glide = Cat(F(123, 124, 125, 126), Loop(3));
inline constexpr auto Brake = Cat(F(99), Loop(2));
inline constexpr auto Fall = Cat(F(101), Loop(2));
inline constexpr auto Spring = Cat(F(103), Loop(2));
inline constexpr auto WaitStart = Cat(Range<105, 116>(), Range<115, 106>(), Loop(23));

// A stand list that opens with frame 29 held n times before the idle
// movement 30..64..53, which then loops from 54.
template <std::size_t N>
constexpr auto StandHeld() {
  return Cat(Hold<29, N>(), Range<30, 64>(), Range<63, 53>(), Loop(23));
}

// --- each character's own lists ---------------------------------------------------------

inline constexpr auto BriskoStand = StandHeld<61>();

inline constexpr auto FenwyRun = Cat(F(1, 2, Step1(3), 4, 5, 6, 7, 8, Step2(9), 10, 11, 12), Loop(13));
inline constexpr auto FenwyFastRun = Cat(F(91, 92, Step1(93), 94, 95, 96, Step1(97), 98), Loop(9));

inline constexpr auto GrubbinRun = Cat(F(1, 2, 3, 4, Step1(5), 6, 7, 8, 9, 10, Step2(11), 12), Loop(13));
inline constexpr auto GrubbinFastRun = Cat(F(91, 92, 93, Step1(94), 95, 96, 97, Step2(98)), Loop(9));
inline constexpr auto GrubbinStand = StandHeld<40>();
inline constexpr auto GrubbinCharge = Cat(F(86, 86, 87, 88, 89, 90), Loop(2));
inline constexpr auto GrubbinRelease = Cat(F(90, 89, 88, 87, 86, 86), Finish(2));

// Character 3's attack (12 entries) and floating (16), each with its way
// back in reverse.
inline constexpr auto LorraAttack = Cat(Hold<131, 3>(), Hold<132, 3>(), Hold<133, 3>(), Hold<134, 3>(), Loop(2));
inline constexpr auto LorraFromAttack =
    Cat(Hold<134, 3>(), Hold<133, 3>(), Hold<132, 3>(), Hold<131, 3>(), Finish(2));
inline constexpr auto LorraFloat = Cat(Hold<127, 4>(), Hold<128, 4>(), Hold<129, 4>(), Hold<130, 4>(), Loop(9));
inline constexpr auto LorraFromFloat =
    Cat(Hold<130, 4>(), Hold<129, 4>(), Hold<128, 4>(), Hold<127, 4>(), Finish(2));

inline constexpr auto DrumvaldStand = StandHeld<17>();
inline constexpr auto MBriskoStand = StandHeld<70>();
inline constexpr auto MDrumvStand = StandHeld<30>();

inline constexpr AnimList None{};

// By state 0..17.
inline constexpr AnimList Brisko[AnimStateCount] = {
    RunSteps, Roll, BriskoStand, LeanRight, LeanLeft, Backward, Win, Lose, UnleanRight, UnleanLeft,
    Charge, Release, FastRunSteps, None, Brake, Fall, Spring, WaitStart};
inline constexpr AnimList Fenwy[AnimStateCount] = {
    FenwyRun, Roll, StandIdle, LeanRight, LeanLeft, Backward, Win, Lose, UnleanRight, UnleanLeft,
    Charge, Release, FenwyFastRun, Flight, Brake, Fall, Spring, WaitStart};
inline constexpr AnimList Grubbin[AnimStateCount] = {
    GrubbinRun, Roll, GrubbinStand, LeanRight, LeanLeft, Backward, Win, Lose, UnleanRight, UnleanLeft,
    GrubbinCharge, GrubbinRelease, GrubbinFastRun, Glide, Brake, Fall, Spring, WaitStart};
inline constexpr AnimList Lorra[AnimStateCount] = {
    RunPlain, None, StandIdle, LeanRight, LeanLeft, Backward, Win, Lose, UnleanRight, UnleanLeft,
    LorraAttack, LorraFloat, LorraFromFloat, LorraFromAttack, Brake, None, None, WaitStart};
inline constexpr AnimList Drumvald[AnimStateCount] = {
    RunPlain, None, DrumvaldStand, LeanRight, LeanLeft, Backward, Win, Lose, UnleanRight, UnleanLeft,
    None, None, None, None, Brake, None, None, WaitStart};
inline constexpr AnimList MBrisko[AnimStateCount] = {
    RunPlain, Roll, MBriskoStand, LeanRight, LeanLeft, Backward, Win, Lose, UnleanRight, UnleanLeft,
    None, None, FastRunPlain, None, Brake, Fall, Spring, WaitStart};
inline constexpr AnimList DFenwy[AnimStateCount] = {
    RunPlain, None, StandIdle, None, None, Backward, Win, Lose, None, None,
    None, None, FastRunPlain, None, Brake, Fall, Spring, WaitStart};
inline constexpr AnimList MGrubb[AnimStateCount] = {
    RunPlain, Roll, StandIdle, LeanRight, LeanLeft, Backward, Win, Lose, UnleanRight, UnleanLeft,
    None, None, FastRunPlain, Glide, Brake, Fall, Spring, WaitStart};
inline constexpr AnimList MDrumv[AnimStateCount] = {
    RunSteps, Roll, MDrumvStand, LeanRight, LeanLeft, Backward, Win, Lose, UnleanRight, UnleanLeft,
    None, None, FastRunPlain, None, Brake, Fall, Spring, WaitStart};
inline constexpr AnimList SBrisko[AnimStateCount] = {
    RunSteps, Roll, StandIdle, LeanRight, LeanLeft, Backward, Win, Lose, UnleanRight, UnleanLeft,
    Charge, Release, FastRunPlain, None, Brake, Fall, Spring, WaitStart};

}  // namespace animlists

inline constexpr int AnimCharacterCount = 10;

// Per character 0..9, its 18 lists.
inline constexpr const AnimList* CharacterAnimLists[AnimCharacterCount] = {
    animlists::Brisko, animlists::Fenwy, animlists::Grubbin, animlists::Lorra, animlists::Drumvald,
    animlists::MBrisko, animlists::DFenwy, animlists::MGrubb, animlists::MDrumv, animlists::SBrisko};

// Character 3's ranks of a new state against the current one: a return
// (12, 13) is kept unless a state of rank 5 (5, 10, 11) comes.
inline constexpr u8 AnimPriorityNew[AnimStateCount] = {0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0};
inline constexpr u8 AnimPriorityOld[AnimStateCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0};

// The highest frame number any list uses (the poses a model needs).
constexpr int HighestAnimFrame() {
  int highest = 0;
  for (const AnimList* set : CharacterAnimLists) {
    for (int s = 0; s < AnimStateCount; ++s) {
      for (s32 k = 0; k < set[s].count; ++k) {
        const s16 e = set[s].entries[k];
        if (e == AnimJumpBack || e == AnimJumpEnd) {
          ++k;  // its count word
          continue;
        }
        highest = std::max(highest, static_cast<u16>(e) & AnimFrameMask);
      }
    }
  }
  return highest;
}

}  // namespace tarvex
