// Racer animation and face blinking: once per race frame, after movement,
// each racer's animation state is chosen from its motion and one entry of
// the state's frame list is taken (the pose drawn, perhaps a footstep);
// a blink timer picks the face shown, and the model drawers apply that
// face's texture patches before they draw a character.
//
// Every list position the racer holds lies inside one of its character's
// lists: switches between lists, jumps and list ends are clamped into the
// list, whatever the lists hold.
#pragma once

#include "race/racers/animation_lists.h"
#include "race/racers/face_patch_lists.h"
#include "race/race_state.h"

namespace tarvex {

// Per character 0-9 its 18 frame lists (the built-in lists; a test may
// point a character at others).
extern const AnimList* CharacterAnimSets[AnimCharacterCount];
// Per character 0-9 its four face patch lists, null where it has none.
extern const FacePatch* FacePatches[AnimCharacterCount][FacePatchKinds];

// Once per racer and race frame: chooses animId and takes the next entry
// of its list into animEntry and animFrameIndex.
void SelectRacerAnimation(Racer* racer);
// Once per drawn frame for the racers shown: counts the blink timers down
// and picks the next face at random (characters 4, 6 and 8 have none).
void UpdateBlinkTimers(Racer* racers, s32 count);
// Before a racer's character is drawn: its face patches for faceState.
void ApplyRacerFacePatches(Racer* racer);

// The list a character uses for a state: its own, else the next state's,
// else the standing list; never null, always ending in a jump code.
const AnimList& RacerAnimList(s32 type, s32 state);
// Where animPtr stands: the state whose list holds it (the first such of
// the racer's character) and the entry index in that list, or false when
// it points into none of them (before the first call).
bool RacerAnimPosition(const Racer& racer, s32& state, s32& index);

}  // namespace tarvex
