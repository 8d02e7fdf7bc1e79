// The ten sample characters: simple figures of rigid limbs (torso, head,
// arms, legs and a distinguishing part), their animation poses and their
// gouraud tables, and the two character texture pages they are drawn with.
//
// Poses, the same for every model (animation frame number = pose + 1, the
// numbering of the race's animation lists for character 0):
//   0..11 run cycle        12..17 roll and jump   18..22 lean right
//   23..27 lean left       28..84 standing, idle  85..89 charging (crouch)
//   90..97 fast run        98..99 braking         100..101 falling
//   102..103 launched      104..115 waiting for the start (bouncing)
//   116..117 win (arms up) 118..119 lose (head down)
// A model's animation files hold these poses in order, split evenly over
// its file count.
#pragma once

#include <vector>

#include "assets/file_formats.h"
#include "canvas.h"

namespace tarvex::mkdata {

inline constexpr int PoseCount = 120;

struct CharacterData {
  ModelFile model;
  std::vector<AnimationFile> animations;  // the model's file count
  GouraudFile gouraud;
};

// Model 0-9.
CharacterData BuildCharacter(int model);

// The character texture page 0 or 1 (general\player00.raw, player01.raw):
// the same cells on both, one 64 x 64 cell per character.
Canvas CharacterPage(int page);

}  // namespace tarvex::mkdata
