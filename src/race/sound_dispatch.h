// The one way the game plays a sound effect, and the racer sounds made
// around it once per race frame: the sounds each player's racer queued and
// the three loops (flight, run or water, jet) that follow the racers of
// certain characters.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct Racer;
struct ViewCamera;

// The loop offered to successive local-multiplayer racers of characters 4,
// 5, 7 and 8 (only whether an entry is -1 matters: the loop played is 6).
inline constexpr s16 LoopCandidates[5] = {6, 44, 48, 6, 44};

// id < 0x10000 plays that sound once from its start; 0x10000 | id plays it
// looped: attenuation 256 keeps the volume (0-63 full effect volume, 64-255
// fading to -2500 hundredths of a decibel at 255), pitch 0 keeps the
// frequency (else pitch x 99900 / 255 + 100 Hz). Nothing plays while the
// effect volume option is 0 or the slot holds no sound. The direction is not
// used.
void PlaySoundEffect(s32 id, s32 direction, s32 attenuation, s32 pitch);
// Plays and clears the pending sounds of the human players (in network play
// the local one only); a flying character 1's footsteps are dropped.
void FlushRacerSounds();
// The racers' pending sounds and the three loops, once per simulated frame.
void UpdateAmbientSounds();
// Stops the flight loop when no player flies.
void UpdateFlightSound();
// Adds one racer to this frame's loops, measured from the view's camera;
// 1 when the racer asked for the jet loop `candidate`.
s32 UpdateRacerLoopSound(Racer* racer, const ViewCamera* camera, s32 candidate);

}  // namespace tarvex
