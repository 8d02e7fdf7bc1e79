// Weather, lightning and the ground effects. A race runs clear, in rain or
// in snow; 128 rain drops or snow flakes, shared among the split-screen
// views, fall in front of the cameras, and rain brings lightning. None of it
// is race state: every draw comes from the standard rand(), never from the
// race tables, and nothing a racer reads is written here except the face
// reaction a flash gives.
#pragma once

#include "platform/types.h"

namespace tarvex {

// One rain drop or snow flake. Positions are in 1/256 world unit in the
// camera frame (x, height, z; height 0 is the ground plane).
struct WeatherParticle {
  s32 x, y, z;
  s32 swingX, swingZ;  // snow: the point the flake sways about
  s32 vx, vy, vz;      // per frame
  u16 flags;           // sprite flags
  s16 age;             // frames since respawn; rain: 128 and up while splashing
  s16 halfWidth, halfHeight;  // world units
  u8 u, v;             // the sprite cell's corner (texels)
  u8 page;             // texture page of the effects slot
  s16 cellWidth, cellHeight;  // texels
  s16 onScreen;        // 1 when the last drawing projected it to a sprite of some size
};

inline constexpr int WeatherParticleCount = 128;
extern WeatherParticle WeatherParticles[WeatherParticleCount];
// View v draws (and respawns around its camera) particles WeatherSplit[v] to
// WeatherSplit[v + 1] - 1; the entries past the last view are 128.
extern s32 WeatherSplit[5];

// Frames of lightning flash left; 0 = none.
extern s32 LightningFrames;
// The flash colour per channel (red, green, blue; 64-191 at a strike) and
// the fifth of it the fade takes off each frame.
extern s32 LightningRGB[3];
extern s32 LightningFade[3];
// The flash's light per channel: its colour x 8192 + 4096, added to lit
// vertex colours while the flash lasts.
extern s32 LightningLight[3];

// The one switch of the lightning tint: on while a flash lasts.
inline bool TintOn() { return LightningFrames != 0; }

// Whether weather falls in this race: courses 1-4, and not in a one-racer
// time attack.
bool WeatherFalls();

// Logs "InitWeather"; splits the particles among the views and, where the
// weather falls, sets up the rain or the snow.
void InitWeather();
// Once a frame: moves the particles; in rain, strikes or fades lightning.
void UpdateWeather();

void SplitWeatherParticles();
void InitRain();
void InitSnow();
void UpdateRain();
void UpdateSnow();
void StrikeLightning();
void FadeLightning();

// Ages the 16 ground effects.
void StepGroundEffects();
// Starts one ground effect about 1024 units ahead of the view's camera, on
// water only, in the next slot when that slot is free.
void SpawnGroundEffect(s32 view);

}  // namespace tarvex
