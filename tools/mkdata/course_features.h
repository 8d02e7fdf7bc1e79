// The driving features of the sample courses: where each stands on each
// course, and the values its terrain records carry. mkdata builds the
// features from these numbers and, when it writes a course, checks that the
// spots below are the ones its plan gives (to within a unit; it names the
// right values when they are not), so tests and scripted races can drive to
// them by this table alone.
//
// Every course has, on flat stretches of its loop and clear of the racing
// line (the centre line) and of the computer racers' lanes (within 160 units
// of it):
//   - three short walls, each across one side of the track from the edge
//     wall to 180 units from the centre line, crossed from the side a racer
//     comes from: a breakable wall, a height-limited (low) wall and a push
//     wall;
//   - three launch floors flush with the track: a vertical spring pad, a
//     bumper kerb tilted toward the middle of the track, and a launch pad
//     (the computer racers' alternative route, mkdata/course_ai.h, leaves
//     the lanes to take in the launch pad, where its drivers jump);
//   - a ramp on the right-hand side of the track up to the deck (the floor
//     on the level above the start level), with rails on the deck's level
//     and walls on the start level around its underside, and a switch gate
//     across its foot;
//   - one straight channel section across the middle of the track, its rows
//     flush with the track, entered from either end.
//
// Positions are the race's world frame in whole world units: x and z on the
// ground, h the height of the floor above the ground plane (the race's y is
// -h). Headings are 12-bit (0 faces +z, 1024 faces +x).
#pragma once

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex::course_features {

// --- the records ---------------------------------------------------------------------

// Launch words of the floors (racer control reads them from floorIndex).
inline constexpr s32 SpringStrength = 20;
inline constexpr s32 BumperStrength = 16;
inline constexpr s32 LaunchStrength = 14;
inline constexpr u16 SpringLaunchWord = 0x4000 | SpringStrength;  // vertical spring
inline constexpr u16 BumperLaunchWord = 0x8000 | BumperStrength;  // bumper
inline constexpr u16 LaunchFloorWord = LaunchStrength;            // neither bit: a plain launch

// The short walls: their inner end from the centre line (the outer end is
// the track's edge), and the height of their tops above the floor. The low
// wall's top is its wall points' y; a racer whose feet are above it passes.
inline constexpr s32 StubInner = 180;
inline constexpr s32 BreakableWallTop = 100;
inline constexpr s32 HeightLimitedWallTop = 40;
inline constexpr s32 PushWallTop = 100;
inline constexpr s32 PushStrength = 6;

// Launch floors: spring and launch pads 200 units long, across 190..370 from
// the centre line; the bumper kerb 300 long across 220 to the edge, rising
// by BumperKerbRise toward the edge.
inline constexpr s32 PadInner = 190, PadOuter = 370, PadLength = 200;
inline constexpr s32 KerbInner = 220, KerbLength = 300, BumperKerbRise = 36;

// The ramp: across RampInner..RampOuter on the right-hand side of the track,
// from the track's height at its foot to the deck's at its top (DeckLift
// above the track), over about RampLength units. The deck spans DeckHalfWidth
// either side of the centre line.
inline constexpr s32 RampInner = 180, RampOuter = 380;
inline constexpr s32 RampLength = 2000;
inline constexpr s32 DeckLift = 400;
inline constexpr s32 DeckHalfWidth = 380;

// The switch gate: a wall across the ramp's foot from RampInner to the
// track's edge, wall A of switch GateSwitch (wall B none). It exists on every
// level until the switch fires; its alternate mask, 0, then opens it. The
// zone is the wall's circle, GateZoneMargin beyond its ends.
inline constexpr s32 GateSwitch = 1;
inline constexpr s32 GateRingCost = 10;
inline constexpr u16 GateClosedMask = 0xFFFF;
inline constexpr u16 GateOpenMask = 0x0000;
inline constexpr s32 GateZoneMargin = 60;
inline constexpr s32 GateTop = 120;

// The channel: one straight section, ChannelRows uniform rows, one entry
// floor at each end; its camera point CameraLift above its middle.
inline constexpr s32 ChannelLength = 1200;
inline constexpr s32 ChannelWidth = 600;
inline constexpr s32 ChannelRows = 6;
inline constexpr s32 ChannelEntryFloors = 1;
inline constexpr s32 ChannelCameraLift = 400;

// --- where they stand ------------------------------------------------------------------

struct Spot {
  s32 x, z;     // world units
  s32 h;        // height of the floor there (up)
  s32 heading;  // the way to drive to meet the feature
};

struct CourseFeatureSpots {
  // The middle of each wall, approached along the track.
  Spot breakableWall, heightLimitedWall, pushWall;
  // The middle of each launch floor.
  Spot springFloor, bumperFloor, launchFloor;
  // The middle of the gate across the ramp's foot, of the ramp halfway up,
  // of its top edge, and of the deck.
  Spot gate, rampMiddle, rampTop, deck;
  // The middle of the channel's start and far ends, its heading.
  Spot channelStart, channelEnd;
};

// Courses 1-5: island, city, factory, ruin, emerald. Each entry: the three
// walls and the three launch floors, then the gate, the ramp's middle and
// top, the deck, and the channel's two ends; each spot {x, z, h, heading}.
inline constexpr CourseFeatureSpots Spots[CourseCount] = {
    // island
    {{-1801, 6465, 8, 2696}, {-2266, 5472, 8, 2694}, {-4125, 4862, 8, 2633}, {-5918, 3054, 8, 2478}, {-6823, 54, 26, 2236}, {-7083, -2890, 8, 1956},
     {11037, -3843, 8, 129}, {11212, -2748, 233, 96}, {11319, -1897, 408, 72}, {11174, -416, 408, 49}, {1500, 8434, 8, 2666}, {525, 7734, 8, 2666}},
    // city
    {{2711, 8788, 1500, 3121}, {1723, 8288, 1500, 3128}, {-146, 8956, 1500, 3060}, {-2710, 8497, 1500, 2841}, {-4914, 6234, 1518, 2500}, {-6336, 3569, 1500, 2254},
     {6912, -8903, 1500, 757}, {7923, -8335, 1725, 649}, {8631, -7776, 1900, 541}, {9402, -6452, 1900, 388}, {6094, 8384, 1500, 3089}, {4895, 8415, 1500, 3089}},
    // factory
    {{-4099, 6206, 8, 2704}, {-4416, 5284, 8, 2652}, {-5968, 4662, 8, 2532}, {-7204, 2890, 8, 2365}, {-7517, 236, 26, 2178}, {-7748, -2296, 8, 2026},
     {5450, -2774, 8, 462}, {6165, -1888, 228, 434}, {6715, -1126, 408, 383}, {7098, 90, 408, 301}, {123, 7781, 8, 2851}, {-1009, 7382, 8, 2851}},
    // ruin
    {{3385, 3939, 8, 3813}, {2600, 4162, 8, 3717}, {2254, 5400, 8, 3516}, {788, 6142, 8, 3251}, {-1142, 5652, 26, 2961}, {-2877, 5074, 8, 2768},
     {-4414, -4459, 8, 1446}, {-3612, -5037, 208, 1424}, {-2758, -5570, 408, 1349}, {-1804, -5699, 408, 1255}, {3508, -7, 8, 22}, {3549, 1192, 8, 22}},
    // emerald
    {{-6670, 1023, 1900, 2220}, {-6231, 262, 1900, 2128}, {-6735, -1088, 1900, 1899}, {-5937, -2775, 1900, 1651}, {-4075, -4139, 1918, 1603}, {-2711, -5856, 1900, 1560},
     {6114, 2664, 1900, 4018}, {5894, 3806, 2117, 3935}, {5543, 4748, 2300, 3794}, {4714, 5481, 2300, 3622}, {-5204, 4528, 1900, 2226}, {-5527, 3372, 1900, 2226}},
};

// The spots of course 1-5 (null for any other number).
constexpr const CourseFeatureSpots* SpotsOf(int course) {
  return course >= COURSE_ISLAND && course <= CourseCount ? &Spots[course - 1] : nullptr;
}

}  // namespace tarvex::course_features
