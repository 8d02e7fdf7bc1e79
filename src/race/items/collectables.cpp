#include "race/items/collectables.h"

#include <algorithm>

#include "assets/character_models.h"
#include "assets/track.h"
#include "race/race_state.h"
#include "base/settings.h"

namespace tarvex {

HomingCollectable HomingCollectables[HomingCollectableCount];
s32 RingBurstPos[3];
s32 MagnetBurstPos[3];
s32 RespawnBurstPos[3];
s32 PickupBurstPos[3];

namespace {

// Frames a taken ring stays away, and the life of a homing ring.
constexpr s32 RingAwayFrames = 90;
constexpr s32 HomingLife = 300;
// Sound of a ring reaching its racer or being touched.
constexpr s16 RingSound = 29;

// The racer's face lights up at a pick-up.
void RingFaceReaction(Racer& r) {
  r.blinkTimer = 1;
  r.faceState = 3;
}

// A world-unit point (y up) as a burst request or homing position: 1/256
// unit, y down.
void SetFixedPoint(s32 (&out)[3], s32 x, s32 y, s32 z) {
  out[0] = WrapMul(x, 256);
  out[1] = WrapMul(WrapSub(0, y), 256);
  out[2] = WrapMul(z, 256);
}

bool Within(s32 d, s32 low, s32 high) { return d >= low && d <= high; }

// The racers taking part in the pick-up tests.
s32 RacersInRace() { return std::clamp(RacerCount, 0, 5); }

// The height of a racer's pick-up box: its model's lift above its feet
// (which adds only lift / 4096 of a unit).
s32 PickupHeight(const Racer& r) {
  const s32 lift = r.type >= 0 && r.type < CharacterModelMax ? CharacterModels[r.type].limbLift : 0;
  return WrapSub(lift, r.y) >> 12;
}

// One axis of a homing ring's flight toward t: it speeds up toward the
// target and halves its speed once past it. Whether it was within 32 units
// before the move.
bool HomeAxis(s32& p, s32& v, s32 t) {
  bool near;
  if (p <= t) {
    v = WrapAdd(v, 512);
    near = WrapSub(t, p) < 8192;
    p = WrapAdd(p, v);
    if (p >= t) v >>= 1;
  } else {
    v = WrapSub(v, 512);
    near = WrapSub(p, t) < 8192;
    p = WrapAdd(p, v);
    if (p < t) v >>= 1;
  }
  return near;
}

}  // namespace

void UpdateCollectables() {
  const s32 racers = RacersInRace();
  s32 px[5], py[5], pz[5];
  for (s32 r = 0; r < racers; ++r) {
    const Racer& racer = Players[r];
    px[r] = racer.x >> 12;
    py[r] = PickupHeight(racer);
    pz[r] = racer.z >> 12;
  }

  const s32 rings = TrackPoints != nullptr ? std::clamp(TrackPointCount, 0, TrackPointMax) : 0;
  for (s32 k = 0; k < rings; ++k) {
    TrackPoint& c = TrackPoints[k];
    if (c.respawnTimer != 0) {
      --c.respawnTimer;
      if (c.respawnTimer == 0) SetFixedPoint(RespawnBurstPos, c.x, c.y, c.z);
      continue;
    }
    // The first racer in order that reaches the ring takes it.
    for (s32 r = 0; r < racers; ++r) {
      Racer& racer = Players[r];
      const s32 dx = WrapSub(c.x, px[r]), dy = WrapSub(c.y, py[r]), dz = WrapSub(c.z, pz[r]);
      if (racer.magnetTimer > 0) {
        // A magnet pulls the ring from 500 units and throws it as a
        // homing ring.
        if (!Within(dx, -500, 499) || !Within(dy, -500, 499) || !Within(dz, -500, 499)) continue;
        c.respawnTimer = 3 * FramesPerSecond;
        s32& cursor = FrameCounters[12];
        HomingCollectable& h = HomingCollectables[cursor];
        s32 at[3];
        SetFixedPoint(at, c.x, c.y, c.z);
        h.x = at[0];
        h.y = at[1];
        h.z = at[2];
        h.vx = h.vy = h.vz = 0;
        h.life = HomingLife;
        h.target = r + 1;
        if (++cursor >= HomingCollectableCount) cursor = 0;
        break;
      }
      if (!Within(dx, -50, 49) || !Within(dy, -100, 99) || !Within(dz, -50, 49)) continue;
      RingFaceReaction(racer);
      ++racer.rings;
      SetFixedPoint(RingBurstPos, c.x, c.y, c.z);
      c.respawnTimer = RingAwayFrames;
      racer.pendingSound = RingSound;
      break;
    }
  }

  // The timed magnets of all five race racers run down.
  for (s32 r = 0; r < 5; ++r) {
    if (Players[r].magnetTimer > 0) --Players[r].magnetTimer;
  }
}

void UpdateMagnetCollectables() {
  for (HomingCollectable& h : HomingCollectables) {
    if (h.life <= 0) continue;
    --h.life;
    // A negated target flies without its racer's magnet; one that names no
    // racer of the race frees the entry.
    const bool needsMagnet = h.target > 0;
    const s64 index = (needsMagnet ? s64{h.target} : -s64{h.target}) - 1;
    if (index < 0 || index >= 5) {
      h.life = 0;
      continue;
    }
    Racer& racer = Players[index];
    if (needsMagnet && racer.magnetTimer < 2) {
      h.life = 0;
      continue;
    }
    // 48 units above the racer's feet.
    const s32 tx = racer.x >> 4, ty = WrapSub(racer.y >> 4, 0x3000), tz = racer.z >> 4;
    const bool nearX = HomeAxis(h.x, h.vx, tx);
    const bool nearY = HomeAxis(h.y, h.vy, ty);
    const bool nearZ = HomeAxis(h.z, h.vz, tz);
    if (!(nearX && nearY && nearZ)) continue;
    h.life = 0;
    // In a multiplayer race a ring is worth the racer's place.
    const s32 worth = GameMode == MODE_MULTIPLAYER && SubMode == SUB_RACE ? racer.place : 1;
    racer.rings = static_cast<s16>(racer.rings + worth);
    MagnetBurstPos[0] = h.x;
    MagnetBurstPos[1] = h.y;
    MagnetBurstPos[2] = h.z;
    racer.pendingSound = RingSound;
    RingFaceReaction(racer);
  }
}

}  // namespace tarvex
