// The ruin's machinery on a small course: the level start's gradient strips
// and gate angles, each gate's sequence after its switch (sound, turn,
// burst, gone) frame by frame, and a course without the gates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "race/courses/course_machinery.h"
#include "race/factory_ruin_fixture.h"

namespace tarvex {
namespace {

// Drives UpdateRuinObjects by hand, one call per frame number, with no race running. The tests set
// switch states directly and then compare timers, object fields and recorded sounds with values
// worked out in the test.
class RuinTest : public testing::FactoryRuinTest {
 protected:
  void SetUp() override {
    FactoryRuinTest::SetUp();
    // Set after the base set-up so that nothing done there can overwrite it.
    Course = 4;
  }
  // Half-open range: Run(0, 31) updates frames 0 to 30, so Run(f, f + 1) is exactly one update.
  void Run(s32 first, s32 last) {
    for (s32 f = first; f < last; ++f) {
      SetFrame(f);
      UpdateRuinObjects();
    }
  }
};

TEST_F(RuinTest, TheLevelStartLaysTheGradientStripsAndSquaresTheGates) {
  // Nonzero angles first, so the zeros checked below can only come from InitRuinObjects.
  for (s32 id : {786, 991, 993, 994, 789, 995, 996, 997}) {
    Object(id).rotX = 100;
    Object(id).rotY = 200;
    Object(id).rotZ = 300;
  }
  InitRuinObjects();
  struct Corners {
    s32 object;
    PolygonUV uv[4];
  };
  // The low 16 bits are a fraction: 0x1FFFFF is one step below 32 << 16, and 0xFFFFFF one below
  // 256 << 16.
  const Corners strips[2] = {
      {797, {{0, 0xFFFFFF}, {0x1FFFFF, 248 << 16}, {0, 240 << 16}, {0, 240 << 16}}},
      {1006, {{0x4FFFFF, 0xFFFFFF}, {48 << 16, 248 << 16}, {0x4FFFFF, 240 << 16}, {0x4FFFFF, 240 << 16}}},
  };
  for (const Corners& c : strips) {
    const TrackPolygon& p = Polygon(c.object, 0);
    EXPECT_EQ(p.page, 12);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(p.uv[k].u, c.uv[k].u) << c.object << " corner " << k;
      EXPECT_EQ(p.uv[k].v, c.uv[k].v) << c.object << " corner " << k;
    }
  }
  for (s32 id : {786, 991, 993, 994, 789, 995, 996, 997}) {
    EXPECT_EQ(Object(id).rotX, 0) << id;
    EXPECT_EQ(Object(id).rotY, 0) << id;
    EXPECT_EQ(Object(id).rotZ, 0) << id;
  }
}

// One piece: which angle turns which way, which way it flies sideways.
struct PieceMotion {
  s32 object;
  bool turnsX;  // else rotZ
  s32 turn;     // +1 or -1
  bool sideX;   // else pivotZ
  s32 side;
};

struct GateCase {
  const char* name;
  // Also the gate's index into RuinGateTimer.
  s32 collisionSwitch;
  // Angle units per frame, 4096 to a full turn.
  s32 rate;
  PieceMotion pieces[4];
};

TEST_F(RuinTest, AGateTurnsBurstsAndVanishesOnItsScheduleAfterItsSwitch) {
  const GateCase gates[] = {
      {"gate 0", 0, 12,
       {{786, true, -1, false, -1}, {991, false, 1, true, -1}, {993, false, -1, true, 1}, {994, true, 1, false, 1}}},
      {"gate 1", 1, 18,
       {{789, true, -1, false, -1}, {995, false, 1, true, -1}, {996, false, -1, true, 1}, {997, true, 1, false, 1}}},
  };
  for (const GateCase& g : gates) {
    SCOPED_TRACE(g.name);
    // A second set-up per gate: the checks need the other gate's timer at 0 and no sound recorded
    // yet, which the previous gate's run would spoil.
    SetUp();
    InitRuinObjects();
    struct Start {
      s32 x, y, z;
    };
    std::vector<Start> start;
    for (const PieceMotion& m : g.pieces) start.push_back({Object(m.object).pivotX, Object(m.object).pivotY, Object(m.object).pivotZ});
    // Where each piece is once the timer has reached t: turned
    // rate * (t - 50) from 51, risen by 1 + 2 + ... + (t - 85) from 86 and
    // moved (d >> 1) sideways a frame.
    auto check = [&](s32 t) {
      // Motion ends at timer 119, so later samples expect the final pose: 69 steps of turn, a rise
      // of 595 and 289 sideways.
      const s32 turned = t > 50 ? std::min(t, 119) - 50 : 0;
      s32 rise = 0, side = 0;
      for (s32 u = 86; u <= std::min(t, 119); ++u) {
        rise += u - 85;
        // The halving drops the odd unit: d = 1 adds nothing, so sideways motion starts at timer
        // 87, one frame after the rise.
        side += (u - 85) >> 1;
      }
      for (std::size_t k = 0; k < 4; ++k) {
        const PieceMotion& m = g.pieces[k];
        const TrackObject& o = Object(m.object);
        // The mask wraps negative turns: at timer 51 with rate 12, -12 becomes 4084.
        const s32 angle = (m.turn * g.rate * turned) & 4095;
        EXPECT_EQ(m.turnsX ? o.rotX : o.rotZ, angle) << m.object << " at timer " << t;
        EXPECT_EQ(m.turnsX ? o.rotZ : o.rotX, 0) << m.object;
        EXPECT_EQ(o.pivotY, start[k].y + rise) << m.object << " at timer " << t;
        EXPECT_EQ(o.pivotX, start[k].x + (m.sideX ? m.side * side : 0)) << m.object << " at timer " << t;
        EXPECT_EQ(o.pivotZ, start[k].z + (m.sideX ? 0 : m.side * side)) << m.object << " at timer " << t;
        EXPECT_EQ(o.radius, t >= 120 ? -1 : 60) << m.object << " at timer " << t;
      }
    };
    constexpr s32 F = 31;
    Run(0, F);
    // State 0 is a fired switch; the timer already reads 2 after the first update that sees it.
    SetCollSwitchState(g.collisionSwitch, 0);
    for (s32 f = F; f < F + 200; ++f) {
      Run(f, f + 1);
      const s32 t = std::min(f - F + 2, 150);
      EXPECT_EQ(RuinGateTimer[g.collisionSwitch], t) << f;
      EXPECT_EQ(RuinGateTimer[1 - g.collisionSwitch], 0) << f;
      // The sound at F + 48 alone.
      EXPECT_EQ(sounds_.size(), f >= F + 48 ? 1u : 0u) << f;
      // Timers 49, 50, 51, 85, 86, 102, 119, 120 and 150: both sides of each change, one point in
      // mid-flight and the capped end.
      if (f == F + 47 || f == F + 48 || f == F + 49 || f == F + 83 || f == F + 84 || f == F + 100 ||
          f == F + 117 || f == F + 118 || f == F + 199) {
        check(t);
      }
    }
    EXPECT_EQ(sounds_, std::vector<s32>{36});
  }
}

TEST_F(RuinTest, ACourseWithoutTheGatesRunsTheirTimersAndLogsTheMissingPieces) {
  // Leaves 786 and 789 in the course but puts the other six pieces and strip 1006 past its end. It
  // must precede InitRuinObjects, which looks up the strips.
  VisObjCount = 990;
  InitRuinObjects();
  SetCollSwitchState(0, 0);
  SetCollSwitchState(1, 0);
  Run(0, 160);
  EXPECT_EQ(RuinGateTimer[0], 150);
  EXPECT_EQ(RuinGateTimer[1], 150);
  EXPECT_EQ(Object(786).radius, -1);
  EXPECT_EQ(Object(789).radius, -1);
  // One line in all, though the piece is wanted again over the 160 updates.
  EXPECT_EQ(LogCount("course object 991 is missing (the course has 990 objects)"), 1);
  EXPECT_EQ(LogCount("course object 1006 is missing (the course has 990 objects)"), 1);
}

}  // namespace
}  // namespace tarvex
