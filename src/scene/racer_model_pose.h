// The posing of the racers' character models that both renderers share: the
// bounds of a model's limbs in the model arrays, the sphere cull of a race
// model, the body and limb matrices cached in the racer record, and the
// vertex transforms of a limb in a race view and at a camera-space place.
// Each leaves the limb's vertices with their camera depth and, in front of
// the camera, their screen position; the renderers test and emit the faces.
// Also the joint tubes of character 1, which both renderers' model drawers add.
#pragma once

#include "assets/character_models.h"
#include "platform/types.h"
#include "race/race_state.h"

namespace tarvex {

// The joint tubes of character 1: four groups of twelve model vertex numbers
// (counted from the model's first vertex), each a ring of six vertices and a
// ring of six more, joined by six quads of indexes into the group.
inline constexpr int Character1ExtraGroups = 4;
inline constexpr int Character1ExtraGroupSize = 12;
extern const s32 Character1ExtraVertices[Character1ExtraGroups * Character1ExtraGroupSize];
extern const s32 Character1ExtraQuads[6][4];

// Forgets the body and limb matrices cached in the racers by the previous
// frame's first view.
void ClearRacerMatrixCache();

}  // namespace tarvex

namespace tarvex::racer_model {

// The racer's model, or null when its index is outside the model table.
const CharacterModel* ModelOf(const Racer& racer);
// The racer's model and this frame's pose of it (its limbCount frame
// records, the frame clamped into the model's poses); false when it has no
// model or no pose.
bool ModelAndPose(const Racer& racer, const CharacterModel*& model, const ModelFrame*& pose);
// The limbs of a model that lie inside the limb array, at most the 18 a
// racer keeps matrices for.
s32 DrawnLimbCount(const CharacterModel& model);
// The vertex and polygon ranges of a limb cut to the model arrays; false
// when the limb has none inside them.
bool LimbVertices(const ModelLimb& limb, s32& first, s32& end);
bool LimbPolygons(const ModelLimb& limb, s32& first, s32& end);
// True when model 1 holds every vertex its joint tubes join.
bool Character1TubesPresent();

// The sphere of the model's radius around the point 35 units above the
// racer against the far limit, the camera plane and the view. False when
// it lies outside; else `depth` is its centre's depth, at least 1.
bool RaceModelVisible(const Racer& racer, const CharacterModel& model, s64& depth);

// What a race model takes on before it is posed: the face patches of the
// racer's face state, its light for its heading (with the lightning flash),
// and for characters 5, 7 and 8 the exhaust flames of its speed.
void DressRaceModel(Racer* racer);

// What every limb of a race model shares in one view: where the model
// stands (y + sinkDepth, 20.12), its origin relative to the camera in 1/16
// world unit, and the body matrix turned into camera space.
struct RacePose {
  s64 standY;
  s64 place[3];
  s64 bodyView[3][3];
};
// Builds the racer's body matrix unless this frame's is cached, and the
// view's pose from it.
void BeginRacePose(Racer& racer, RacePose& pose);
// Poses limb `l` of the racer's model in the race view from its pose record
// (building the limb matrix unless this frame's is cached). False, with
// nothing posed, when the limb's pivot lies below the world's height 0.
bool PoseRaceLimb(Racer& racer, const CharacterModel& model, s32 l, const ModelFrame& frame,
                  const RacePose& pose);

// The turn of a model at a camera-space place, rows at 4096 = 1.0 built
// from sines at 1024 = 1.0, and the place in world units.
struct PlacePose {
  s64 row[3][3];
  s32 x, y, z;
};
PlacePose MakePlacePose(s32 x, s32 y, s32 z, s32 angleA, s32 angleB, s32 angleC);
// Poses one limb at the place from its pose record (no cache, no lift).
void PoseLimbAtPlace(const ModelLimb& limb, const ModelFrame& frame, const PlacePose& pose);

}  // namespace tarvex::racer_model
