// The ten sample characters: simple figures of rigid limbs (torso, head,
// arms, legs and a distinguishing part), their animation poses and their
// gouraud tables, and the two character texture pages they are drawn with.
//
// Poses, the same for every model (animation frame number = pose + 1, the
// numbering of the race's animation lists, race/racers/animation_lists.h):
//   0..11 run cycle        12..17 roll and jump   18..22 lean right
//   23..27 lean left       28..84 standing, idle  85..89 charging (crouch)
//   90..97 fast run        98..99 braking         100..101 falling
//   102..103 launched      104..115 waiting for the start (bouncing)
//   116..117 win (arms up) 118..119 lose (head down)
//   120..121 going backward, knocked back         122..125 air move (flight, glide)
//   126..129 floating on water                    130..133 attack
// A model's animation files hold these poses in order, split evenly over
// its file count.
//
// The faces: the character pages hold each face's shut-eyed, open-mouthed
// copy where the race's face patches (race/racers/face_patch_lists.h) point, and
// the models' face polygons are the ones those patches name.
#pragma once

#include <vector>

#include "assets/file_formats.h"
#include "canvas.h"

namespace tarvex::mkdata {

inline constexpr int PoseCount = 134;

struct CharacterData {
  ModelFile model;
  std::vector<AnimationFile> animations;  // the model's file count
  GouraudFile gouraud;
};

// Model 0-9.
CharacterData BuildCharacter(int model);

// How character 0-9 looks, for the screens that show it: its name, the
// colours of its body and of its face and trim, and its distinguishing part
// (0 spikes, 1 tails, 2 crest, 3 skirt, 4 pack, 5 jet pack).
struct CharacterLook {
  const char* name;
  Rgb body, second;
  int accessory;
};
CharacterLook LookOf(int model);

// Whether the model's face polygons are the ones the race's face patches of
// that character name, with the coordinates the eyes-open and mouth-closed
// patches restore (reported on stderr when not).
bool FacePolygonsMatch(int model, const ModelFile& file);

// The character texture page 0 or 1 (general\player00.raw, player01.raw):
// the same cells on both, one 64 x 64 cell per character.
Canvas CharacterPage(int page);

}  // namespace tarvex::mkdata
