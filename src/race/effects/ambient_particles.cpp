// The ambient particles of the courses and the title screen's sparks: their
// set-up and their movement (the drawers are in softrender/ambient_sprites.cpp).
#include "race/effects/ambient_particles.h"

#include <algorithm>
#include <iterator>

#include "assets/texture_pages.h"
#include "display/draw_buckets.h"
#include "race/effects/effect_cells.h"
#include "base/network_mode.h"
#include "race/race_state.h"
#include "base/tables.h"

namespace tarvex {

AmbientParticle AmbientParticles[AmbientParticleCount];
s32 AmbientCursor = 0;
s32 FactoryCursor = 0;

namespace {

// A slot of the pool for a cursor that is kept to 0..63.
AmbientParticle& ParticleSlot(s32 cursor) { return AmbientParticles[cursor & (AmbientParticleCount - 1)]; }

// The flock members fill slots 0 .. AmbientCursor - 1 and the drifters the
// rest; a cursor outside the pool is held to it.
s32 FlockEnd() { return std::clamp<s32>(AmbientCursor, 0, AmbientParticleCount); }

u8 MiscPage() { return static_cast<u8>(TPageRole[TPSLOT_MISC]); }

// The island particles' cells: every cellPeriod frames the next cell along
// the row, back to the first at cellLimit.
void AnimateCell(AmbientParticle& p) {
  if (--p.cellCountdown == 0) {
    p.cellCountdown = p.cellPeriod;
    p.cellOffset = static_cast<s16>(p.cellOffset + p.cellSize);
    if (p.cellOffset == p.cellLimit) p.cellOffset = 0;
  }
  p.u = static_cast<u8>(p.baseU + p.cellOffset);
  p.v = p.baseV;
}

void InitIslandParticles() {
  AmbientCursor = 0;
  s32 colour = rand() / 8192;
  for (const AmbientPoint& f : IslandFlocks) {
    const s32 members = rand() / 10923 + 3;
    for (s32 k = 0; k < members && AmbientCursor < AmbientParticleCount; ++k) {
      const s32 dz = rand() - 16384;
      SpawnAmbientParticle(&AmbientParticles[AmbientCursor], colour, f.x * 256, f.y * 256, f.z * 256 + dz);
      colour = (colour + 1) & 3;
      ++AmbientCursor;
    }
  }
  // In the time attack's SubMode 1 the island has its flocks only.
  if (GameMode == MODE_TIME_ATTACK && SubMode == SUB_REVERSE) return;
  for (s32 i = AmbientCursor; i < AmbientParticleCount; ++i) {
    AmbientParticle& p = AmbientParticles[i];
    s32 w[7];
    for (s32& word : w) word = NextRandomWord();
    p.x = (8128 - (w[0] & 16383)) * 16;
    p.y = static_cast<s16>(w[1]);
    p.z = (-4200 - (w[2] & 255)) * 256;
    p.velX = (w[3] & 127) - 5376;
    p.velY = (w[4] & 511) + 256;
    p.velZ = (w[5] & 127) * 20;
    p.gravity = 3;
    p.flags = POLY_SPRITE;
    p.life = 750;
    p.cellOffset = 0;
    p.cellLimit = 192;
    p.halfWidth = p.halfHeight = 32;
    p.baseU = 0;
    p.cellPeriod = p.cellCountdown = static_cast<s16>((w[6] & 1) + 1);
    p.cellSize = 32;
    p.active = 1;
    p.baseV = static_cast<u8>((rand() / 8192) * 32 + 128);
    p.page = MiscPage();
  }
}

void UpdateIslandParticles() {
  const s32 flockEnd = FlockEnd();
  for (s32 i = flockEnd; i < AmbientParticleCount; ++i) {
    AmbientParticle& p = AmbientParticles[i];
    if (p.active == 0 || p.life == 0) continue;
    --p.life;
    p.x += p.velX;
    p.velY += p.gravity;
    p.y += p.velY;
    p.z += p.velZ;
    AnimateCell(p);
  }
  // The flock members swing about their centre without damping and never
  // expire.
  auto pull = [](s32 target, s32 position, s32& velocity) { velocity += target > position ? 256 : -256; };
  for (s32 i = 0; i < flockEnd; ++i) {
    AmbientParticle& p = AmbientParticles[i];
    pull(p.targetX, p.x, p.velX);
    pull(p.targetY, p.y, p.velY);
    pull(p.targetZ, p.z, p.velZ);
    p.x += p.velX;
    p.y += p.velY;
    p.z += p.velZ;
    AnimateCell(p);
  }
}

void UpdateFactoryParticles() {
  // Each vent blows for 30 frames in turn.
  const s32 row = ((AnimFrame % 150 + 150) % 150) / 30;
  const FactoryVent& e = FactoryVents[row];
  for (int n = 0; n < 2; ++n) {
    AmbientParticle& p = ParticleSlot(FactoryCursor);
    p.x = e.x * 256 + rand() - 16384;
    p.y = e.y * 256 + rand() - 16384;
    p.z = e.z * 256 + rand() - 16384;
    p.velX = e.vx * 256 + rand() / 15 - 1092;
    p.velY = e.vy * 256 + rand() / 15 - 1092;
    p.velZ = e.vz * 256 + rand() / 15 - 1092;
    p.life = 12;
    p.cellPeriod = 0;  // the puff's age
    p.page = 3;
    p.flags = POLY_SPRITE | POLY_HALFBLEND;
    p.halfWidth = p.halfHeight = 64;
    p.cellSize = 32;
    FactoryCursor = (FactoryCursor + 1) & (AmbientParticleCount - 1);
  }
  // A puff's twelve frames are the 32 x 32 cells of rows 128 and 160,
  // columns 64 to 224, of page 3.
  for (AmbientParticle& p : AmbientParticles) {
    if (p.life == 0) continue;
    --p.life;
    p.x += p.velX;
    p.y += p.velY;
    p.z += p.velZ;
    const s32 age = p.cellPeriod;
    p.u = static_cast<u8>((age % 6) * 32 + 64);
    p.v = static_cast<u8>((age / 6) * 32 + 128);
    p.cellPeriod = static_cast<s16>(age + 1);
  }
}

void InitEmeraldParticles() {
  for (AmbientParticle& p : AmbientParticles) {
    p.halfWidth = p.halfHeight = 20;
    p.flags = POLY_SPRITE | POLY_ADDITIVE;
    p.baseU = EffectCells.sparkleU;
    p.cellSize = 16;
    p.active = 1;
    p.life = 0;
    p.baseV = 96;
    p.page = static_cast<u8>(TPageRole[TPSLOT_EFFECTS]);
  }
}

// The racer the sparkles trail this frame: the local player in a network
// game, else the human players in turn; null when there is none.
const Racer* SparkleRacer() {
  s32 index = -1;
  if (NetGame != 0) {
    index = PlayerSlot;
  } else if (PlayerCount > 0) {
    index = static_cast<s32>((AnimFrame % PlayerCount + PlayerCount) % PlayerCount);
  }
  if (index < 0 || index >= static_cast<s32>(std::size(Players))) return nullptr;
  return &Players[index];
}

void UpdateEmeraldParticles() {
  if (const Racer* r = SparkleRacer()) {
    AmbientParticle& p = ParticleSlot(AnimFrame);
    p.x = (r->x >> 4) + 4 * rand() - 65534;
    p.y = static_cast<s32>((-s64{r->y}) >> 4) + 2 * rand() - 32767;
    p.z = (r->z >> 4) + 4 * rand() - 65534;
    // Three quarters of the racer's speed.
    p.velX = static_cast<s32>((s64{r->velX} * 12) >> 8);
    p.velY = static_cast<s32>((-s64{r->velY} * 12) >> 8);
    p.velZ = static_cast<s32>((s64{r->velZ} * 12) >> 8);
    p.life = 14;
  }
  // A sparkle runs through the cells 48, 48, 32, 32, 16, 16, 0, 0, 16, 16,
  // 32, 32, 48.
  for (AmbientParticle& p : AmbientParticles) {
    if (p.life != 0) {
      p.x += p.velX;
      p.y += p.velY;
      p.z += p.velZ;
      --p.life;
      const s32 h = p.life / 2;
      p.cellOffset = static_cast<s16>(h <= 3 ? (3 - h) * 16 : (h - 3) * 16);
    }
    p.u = static_cast<u8>(p.baseU + p.cellOffset);
    p.v = p.baseV;
  }
}

}  // namespace

void SpawnAmbientParticle(AmbientParticle* p, s32 colour, s32 cx, s32 cy, s32 cz) {
  p->targetX = cx;
  p->targetY = cy;
  p->targetZ = cz;
  // Within 192 units of the centre.
  p->x = cx + 3 * rand() - 49151;
  p->y = cy + 3 * rand() - 49151;
  p->z = cz + 3 * rand() - 49151;
  p->velX = p->velY = p->velZ = 0;
  p->gravity = -256;
  p->flags = POLY_SPRITE;
  p->life = 1;
  p->cellOffset = 0;
  p->cellLimit = 192;
  p->cellPeriod = p->cellCountdown = 2;
  p->halfWidth = p->halfHeight = 32;
  p->baseU = 0;
  p->cellSize = 32;
  p->active = 1;
  p->baseV = static_cast<u8>((colour * 32 + 128) & 255);
  p->page = MiscPage();
}

void InitAmbientParticles() {
  FactoryCursor = 0;
  for (AmbientParticle& p : AmbientParticles) {
    p.active = 0;
    p.life = 0;
  }
  switch (Course) {
    case COURSE_ISLAND: InitIslandParticles(); break;
    case COURSE_FACTORY:
      // The puffs fill the slots as the vents blow.
      for (AmbientParticle& p : AmbientParticles) p.active = 1;
      break;
    case COURSE_EMERALD: InitEmeraldParticles(); break;
    default: break;
  }
}

void UpdateAmbientParticles() {
  switch (Course) {
    case COURSE_ISLAND: UpdateIslandParticles(); break;
    case COURSE_FACTORY: UpdateFactoryParticles(); break;
    case COURSE_EMERALD: UpdateEmeraldParticles(); break;
    default: break;
  }
}

void InitTitleParticles() {
  for (AmbientParticle& p : AmbientParticles) {
    p.halfWidth = p.halfHeight = 20;
    p.flags = POLY_SPRITE | POLY_ADDITIVE;
    p.baseU = EffectCells.titleSparkU;
    p.page = 0;
    p.cellSize = 16;
    p.active = 1;
    p.life = 0;
    p.baseV = 176;
  }
  AmbientCursor = 0;
}

void UpdateTitleParticles() {
  for (int n = 0; n < 2; ++n) {
    AmbientParticle& p = ParticleSlot(AmbientCursor);
    p.x = 3 * rand() - 78590;
    p.y = 2 * rand() - 13568;
    p.z = 4 * rand() + 65536;
    p.life = 8;
    AmbientCursor = (AmbientCursor + 1) & (AmbientParticleCount - 1);
  }
  // A spark shows the cells 0, 0, 16, 16, 32, 32, 48 and does not move.
  for (AmbientParticle& p : AmbientParticles) {
    if (p.life != 0) {
      --p.life;
      p.cellOffset = static_cast<s16>((3 - p.life / 2) * 16);
    }
    p.u = static_cast<u8>(p.baseU + p.cellOffset);
    p.v = p.baseV;
  }
}

}  // namespace tarvex
