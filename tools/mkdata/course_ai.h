// The computer-racer file of a sample course, built from its plan and its
// collision block:
//   - section 0, the main lap: one cross-line of the track per centre-line
//     sample, LapReach either side of the centre line (the drivers keep to
//     the middle half of a line, within 160 units of the centre);
//   - section 1, the alternative route: a lane along the left-hand side of
//     the track that takes in the launch pad. Section 0's record at sample
//     AltLeaveSample offers it (altRoute 2); its nodes cross the track at
//     samples AltLeaveSample + 1 to AltJoinSample - 1, their middle swinging
//     out to AltOffset left of the centre line over the first AltSwing
//     nodes, holding there and swinging back over the last AltSwing; its
//     last record goes on in section 0 at the node of sample AltJoinSample
//     (branch 1). Every section past 1 is empty;
//   - the AITail row of section 1: each character's chances of taking it;
//   - the action bytes of the floors (AIBlock, by floor quad): a respawn
//     point in section 0 (action 5) on every quad that has none of the
//     actions that follow, jumps on the spring pad and the launch pad
//     (action 0), on two bends of the loop a heading held along the track
//     (action 15, which also sets the respawn point),
//     and on the two quads past the channel's far end a node jump (actions
//     8 to 14) that brings the carrot, which creeps while the channel
//     carries a driver, up to the track ahead of it;
//   - the cell-grid bytes (AICellGrid, read where no floor is under a
//     driver): 0 in every cell the track passes through, and in the cells
//     away from it a heading held toward its nearest part (action 1). No
//     cell byte sets a respawn point, so a driver that falls off the course
//     comes back to the last point it set on the track.
#pragma once

#include "assets/file_formats.h"
#include "course_plan.h"

namespace tarvex::mkdata {

// The node of section 0 the computer racers start from on the city (166) and
// emerald (168) courses, whatever the grid; 0 elsewhere (the start node is
// then searched near the grid). Node n crosses the track at sample
// (n - StartNode + grid sample) mod SampleCount.
int AIStartNode(int course);

// Section 0's lines reach this far either side of the centre line.
inline constexpr double LapReach = 320;

// The alternative route (section 1), by centre-line sample; the same on
// every course (the launch pad stands at the same fraction of every lap).
inline constexpr int AltLeaveSample = 73;
inline constexpr int AltJoinSample = 89;
inline constexpr int AltNodes = AltJoinSample - AltLeaveSample - 1;
// Its records: a lead-in twin of its first node, then a node a sample.
inline constexpr int AltRecords = AltNodes + 1;
inline constexpr int AltSwing = 3;
inline constexpr double AltOffset = 230;  // of its middle, left of the centre line
inline constexpr double AltReach = 150;   // of its lines either side of their middle

// Action bytes: the high nibble is the action, the low nibble its value.
inline constexpr u8 ActionRespawnLap = 0x50;  // respawn point, section 0
inline constexpr u8 ActionJump = 0x01;        // plain jump, driving forward
inline constexpr u8 ActionJumpGlide = 0x02;   // jump with the first air move, driving forward
inline constexpr u8 ActionNodeJump = 0x80;    // | node / 2: the carrot jumps to that node
inline constexpr int ActionJumpNodeLast = 0x6F * 2;  // the last node a jump byte can name

AIFile BuildCourseAI(const CoursePlan& plan, const TerrainFile& terrain);

}  // namespace tarvex::mkdata
