/*
 * Moves one fixed pool of sprites as rain or snow around the race cameras, flashes lightning in
 * rain, and keeps a ring of ground effects on water. InitWeather shares the pool among the views
 * and seeds it. UpdateWeather then recycles a particle near its owner's camera once it has aged
 * out, reached the ground or left the screen; onScreen comes from the last drawing, so that test
 * runs on the previous picture. The Lightning values are shared state, filled by a strike and worn
 * down by the fade. Ground effects run apart from the particles, through their own spawn and step
 * calls.
 */
#include "race/effects/weather.h"

#include <algorithm>

#include "assets/texture_pages.h"
#include "base/network_mode.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_effects.h"
#include "race/effects/effect_cells.h"
#include "race/ground/playfield_texel.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "base/debug_log.h"
#include "base/tables.h"

namespace tarvex {

WeatherParticle WeatherParticles[WeatherParticleCount];
s32 WeatherSplit[5] = {0, WeatherParticleCount, WeatherParticleCount, WeatherParticleCount,
                       WeatherParticleCount};

s32 LightningFrames = 0;
s32 LightningRGB[3] = {0, 0, 0};
s32 LightningFade[3] = {0, 0, 0};
s32 LightningLight[3] = {0, 0, 0};

namespace {

constexpr u16 kWeatherFlags = 0x8020;  // a sprite, added to the screen
constexpr s32 kThunder = 45;
constexpr s16 kSplashStart = 128, kSplashEnd = 136;

void SetCell(WeatherParticle& p, const EffectSpriteCell& c) {
  p.u = c.u;
  p.v = c.v;
  p.cellWidth = c.width;
  p.cellHeight = c.height;
}

// Looked up only when the particles are set up, not at a respawn, so TPageRole must be filled
// before InitRain or InitSnow runs.
u8 EffectsPageNumber() { return static_cast<u8>(TPageRole[TPSLOT_EFFECTS]); }

// The camera whose view owns particle i: in a network race the local
// player's, else the view whose share holds i.
const CameraRecord& ParticleCamera(int i) {
  if (NetworkGame()) return CameraRecords[PlayerSlot < 4 ? PlayerSlot : 0];
  int view = 0;
  while (view < 3 && i >= WeatherSplit[view + 1]) ++view;
  return CameraRecords[view];
}

// One coordinate of a respawn point: a cube of +-512 world units centred 768
// units ahead of the camera, in 1/256 unit.
s32 RespawnCoordinate(const CameraRecord& cam, int axis) {
  // With rand() at 0 to 32767 the random part runs from -131066 to 131070, just inside 512 x 256 =
  // 131072 either way. A dir of 4096 gives 48 x 4096 = 768 x 256.
  return (cam.posFx[axis] >> 4) + 48 * cam.dir[axis] + rand() * 8 - 0x1FFFA;
}

void RespawnDrop(WeatherParticle& p, const CameraRecord& cam) {
  p.x = RespawnCoordinate(cam, 0);
  p.y = RespawnCoordinate(cam, 1);
  p.z = RespawnCoordinate(cam, 2);
  p.vy = -5120;
  p.age = 0;
  p.flags = kWeatherFlags;
  // Size and cell are set again here because a splash overwrites both.
  p.halfWidth = p.halfHeight = 6;
  SetCell(p, EffectCells.rainDrop);
}

}  // namespace

bool WeatherFalls() {
  if (Course < COURSE_ISLAND || Course > COURSE_RUIN) return false;
  return !(GameMode == MODE_TIME_ATTACK && (SubMode == SUB_NORMAL || SubMode == SUB_REVERSE));
}

void SplitWeatherParticles() {
  const s32 views = std::clamp<s32>(ViewCount, 1, 4);
  for (s32 i = 0; i < 5; ++i) {
    // The division rounds down and the last view takes the rest: three views give 0, 42, 84, 128,
    // 128, so the third holds 44 particles.
    WeatherSplit[i] = i < views ? i * (WeatherParticleCount / views) : WeatherParticleCount;
  }
  // Only UpdateRain's weather fades a flash, so one left over from an earlier race would otherwise
  // keep the tint on.
  LightningFrames = 0;
}

void InitWeather() {
  DebugLog("InitWeather\n");
  SplitWeatherParticles();
  if (!WeatherFalls()) return;
  if (Weather == 1) InitRain();
  if (Weather == 2) InitSnow();
}

void InitSnow() {
  for (WeatherParticle& p : WeatherParticles) {
    p.x = p.y = p.z = 0;
    p.swingX = p.swingZ = 0;
    p.vx = p.vy = p.vz = 0;
    // Ages start spread over 0 to 127, so the flakes do not all reach the respawn age of 128 in
    // the same frame.
    p.age = static_cast<s16>(rand() / 256);
    p.halfWidth = p.halfHeight = 8;
    p.flags = kWeatherFlags;
    p.cellWidth = p.cellHeight = 32;
    p.page = EffectsPageNumber();
    p.u = EffectCells.snowU;
    p.v = EffectCells.snowV;
    p.onScreen = 1;
  }
}

void InitRain() {
  const EffectSpriteCell cell = EffectCells.rainDrop;
  for (WeatherParticle& p : WeatherParticles) {
    p.x = p.y = p.z = 0;
    p.swingX = p.swingZ = 0;
    p.vx = p.vz = 0;
    p.vy = -4096;
    p.age = static_cast<s16>(rand() / 256);
    p.flags = kWeatherFlags;
    p.halfWidth = p.halfHeight = 6;
    p.page = EffectsPageNumber();
    p.onScreen = 1;
    SetCell(p, cell);
  }
}

void UpdateSnow() {
  for (int i = 0; i < WeatherParticleCount; ++i) {
    WeatherParticle& p = WeatherParticles[i];
    if (p.y < 0 || p.age == 128 || p.onScreen == 0) {
      const CameraRecord& cam = ParticleCamera(i);
      // Falls 1025 to 3072 a frame, about 4 to 12 world units.
      p.vy = rand() / 16 - 3072;
      p.swingX = RespawnCoordinate(cam, 0);
      p.y = RespawnCoordinate(cam, 1);
      p.swingZ = RespawnCoordinate(cam, 2);
      p.x = p.swingX + rand() / 4 - 4096;
      p.z = p.swingZ + rand() / 4 - 4096;
      p.age = 0;
    }
    // A constant pull towards the swing point makes the flake overshoot and sway. The sideways
    // speed is not cleared at a respawn, so it carries over into the next fall.
    p.vx += p.x < p.swingX ? 256 : -256;
    p.vz += p.z < p.swingZ ? 256 : -256;
    p.x += p.vx;
    p.y += p.vy;
    p.z += p.vz;
    ++p.age;
  }
}

void UpdateRain() {
  for (int i = 0; i < WeatherParticleCount; ++i) {
    WeatherParticle& p = WeatherParticles[i];
    // Age 128 here means a drop that fell for 128 frames without landing. A landing sets 128
    // further down and the increment at the end makes it 129, so a splash never meets this test.
    if (p.age == 128 || p.onScreen == 0) {
      RespawnDrop(p, ParticleCamera(i));
    } else {
      p.y += p.vy;
      if (p.y < 0) {
        p.y = 0;
        p.age = kSplashStart;  // the drop hits the ground
      }
      if (p.age == kSplashStart) {
        p.vx = p.vy = p.vz = 0;
        p.halfWidth = 10;
        p.halfHeight = 8;
        p.cellWidth = 16;
        p.cellHeight = 12;
      }
      // Must come before the splash cells are chosen: the respawn sets age to 0, so the new drop
      // keeps its rain cell.
      if (p.age == kSplashEnd) RespawnDrop(p, ParticleCamera(i));
      if (p.age >= kSplashStart) {
        // Four splash cells of 16 texels, two rows of 12.
        p.u = static_cast<u8>(((p.age & 3) * 16 + 128) & 255);
        // Ages 128 to 131 use the first row and 132 to 135 the second: age 133 gives u 144 and v
        // splashV + 12.
        p.v = static_cast<u8>((p.age - 128) / 4 * 12 + EffectCells.splashV);
      }
    }
    ++p.age;
  }
}

void StrikeLightning() {
  PlaySoundEffect(kThunder, 0, 0, 0);
  for (int c = 0; c < 3; ++c) {
    LightningRGB[c] = rand() / 256 + 64;
    // Whole-number division leaves up to 4 after five fades: 191 loses 38 a frame and ends at 1.
    // LightningFrames, not the colour, therefore tells when the flash is over.
    LightningFade[c] = LightningRGB[c] / 5;
    LightningLight[c] = LightningRGB[c] * 8192 + 4096;
  }
  LightningFrames = 5;
  const s32 racers = std::clamp<s32>(RacerCount, 0, 5);
  for (s32 i = 0; i < racers; ++i) {
    Players[i].blinkTimer = 5;
    Players[i].faceState = 3;
  }
}

void FadeLightning() {
  for (int c = 0; c < 3; ++c) {
    LightningRGB[c] -= LightningFade[c];
    LightningLight[c] = LightningRGB[c] * 8192 + 4096;
  }
  --LightningFrames;
}

void UpdateWeather() {
  if (!WeatherFalls()) return;
  if (Weather == 1) UpdateRain();
  if (Weather == 2) UpdateSnow();
  if (Weather != 1) return;
  // About one frame in 64 (512 of 32768). A strike during a flash restarts it, and the strike's
  // own frame skips the fade.
  if (rand() < 512) {
    StrikeLightning();
  } else if (LightningFrames != 0) {
    FadeLightning();
  }
}

void StepGroundEffects() {
  for (int k = 0; k < GroundEffectCount; ++k) {
    if (Weather == 2) {
      // A settling flake stops changing at its target and stays until its
      // slot is reused.
      if (GroundEffectFrame[k] < GroundEffectTarget[k]) {
        ++GroundEffectFrame[k];
        --GroundEffectLife[k];
      }
    } else if (GroundEffectLife[k] != 0) {
      --GroundEffectLife[k];
      ++GroundEffectFrame[k];
    }
  }
}

void SpawnGroundEffect(s32 view) {
  // The cursor moves on even when the slot is busy or the spot is solid ground, so the next call
  // tries another slot.
  GroundEffectCursor = (GroundEffectCursor + 1) % GroundEffectCount;
  const s32 k = GroundEffectCursor;
  if (GroundEffectLife[k] != 0) return;
  const CameraRecord& cam = CameraRecords[view >= 0 && view < 4 ? view : 0];
  // Up to 1024 units to either side of a point dir / 4 ahead, which is 1024 units for a dir of
  // 4096.
  const s32 x = rand() / 16 - 1024 + cam.pos[0] + (cam.dir[0] >> 2);
  const s32 z = rand() / 16 - 1024 + cam.pos[2] + (cam.dir[2] >> 2);
  // Only on water: solid ground takes no ring.
  if (IsPlayfieldTexel(static_cast<float>(x), static_cast<float>(z)) == 1) return;
  GroundEffectLife[k] = 14;
  GroundEffectFrame[k] = 0;
  // Gives 7, 9, 11 or 13, the frame at which this flake stops changing.
  if (Weather == 2) GroundEffectTarget[k] = (rand() / 8192) * 2 + 7;
  GroundEffectOwner[k] = view;
  GroundEffectQuad::Corner* c = GroundEffects[k].corner;
  c[0].x = x - 40, c[0].z = z + 40;
  c[1].x = x + 40, c[1].z = z + 40;
  c[2].x = x + 40, c[2].z = z - 40;
  c[3].x = x - 40, c[3].z = z - 40;
}

}  // namespace tarvex
