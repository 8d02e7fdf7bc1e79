// The ten character models with their limbs, animation frames and gouraud
// tables, loaded once at start-up.
#pragma once

#include "assets/track.h"
#include "platform/types.h"

namespace tarvex {

struct CharacterModel {
  s32 firstVertex;  // in ModelVertices; firstVertex * 32 starts its gouraud table
  s32 vertexCount;
  s32 firstPolygon;  // in ModelPolygons and ModelPolygonPage
  s32 polygonCount;
  s32 firstLimb;
  s32 limbCount;
  s32 firstFrame;  // pose p starts at firstFrame + p * limbCount
  s32 frameCount;
  s32 radius;
  s32 shadowSize;
  s32 limbLift;  // added, x 16, to every limb's y translation
};

struct ModelLimb {
  s32 firstVertex;
  s32 vertexCount;
  s32 firstPolygon;
  s32 polygonCount;   // triangles + quads
  s32 triangleCount;  // the triangles come first
  s32 drawn;          // 1 when the race-model drawer last drew the limb
};

// One limb's pose: translation in 1/16 world unit (z negated when drawn),
// then the three 12-bit angles as the file holds them (words 3, 4, 5).
struct ModelFrame {
  s32 x, y, z;
  s32 angleZ;
  s32 angleY;
  s32 angleX;
};

// A gouraud colour, 13 fraction bits a channel.
struct GouraudColour {
  s32 r, g, b;
};

inline constexpr int CharacterModelMax = 10;
inline constexpr int ModelLimbMax = 115;
inline constexpr int ModelVertexMax = 3349;
inline constexpr int ModelPolygonMax = 1916;
inline constexpr int ModelFrameMax = 15974;
inline constexpr int ModelLimbsPerModel = ModelLimbsPerModelMax;  // the racers' limb matrices

extern CharacterModel CharacterModels[CharacterModelMax];
extern ModelLimb ModelLimbs[ModelLimbMax];
extern TrackVertex ModelVertices[ModelVertexMax];
extern TrackPolygon ModelPolygons[ModelPolygonMax];
// Per model polygon: 0 the first character page, else the second.
extern u8 ModelPolygonPage[ModelPolygonMax];
extern ModelFrame ModelFrames[ModelFrameMax];
// Per model: 32 direction blocks of vertexCount colours, from firstVertex * 32.
extern GouraudColour ModelGouraud[ModelVertexMax * GouraudDirections];

extern s32 MODELCOUNT;
extern s32 MODELLIMBCOUNT;
extern s32 MODELVERTEXCOUNT;
extern s32 MODELPOLYGONCOUNT;
extern s32 MODELFRAMECOUNT;

// Appends one model file as model MODELCOUNT. A missing or damaged file, a
// model of more than 18 limbs or one that does not fit the arrays becomes an
// empty model at its number (logged), so later models keep theirs.
void LoadModel(const char* name);
void LoadModelFromBytes(const char* name, const u8* data, std::size_t size);
// Appends one animation file's frame records to a model's frames.
void LoadAnimation(const char* name, s32 model);
void LoadAnimationFromBytes(const char* name, s32 model, const u8* data, std::size_t size);
// The whole poses a model's loaded animation frames hold (0 for a model
// without limbs or frames).
s32 ModelPoseCount(s32 model);
// The limbCount frame records of pose `pose` of a model, the pose clamped
// into the model's whole poses (so a frame number past its animation files
// draws the last pose, and one below 1 the first); null when the model has
// no whole pose.
const ModelFrame* ModelPose(s32 model, s32 pose);
// Reads a model's 32 x vertexCount gouraud colours.
void LoadGouraudTable(const char* name, CharacterModel* model);
void LoadGouraudTableFromBytes(const char* name, CharacterModel* model, const u8* data, std::size_t size);

void LoadCharacterModels();
void LoadCharacterAnimations();
void LoadCharacterGouraudTables();
// Gives every model polygon its character page from TPageRole[TPSLOT_PLAYER0/1].
void AssignCharacterPolygonPages();
// Tints every model's gouraud colours by the course light.
void TintCharacterGouraudTables(s32 r, s32 g, s32 b);

}  // namespace tarvex
