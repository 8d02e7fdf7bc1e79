// The colours of the built-in 8-bit palettes, fitted to the pictures each
// scene shows: the scenes and their pictures, the fit, and the source file
// of the palettes that the game builds in (src/raster/builtin_palettes.cpp).
#pragma once

#include <string>
#include <vector>

#include "raster/ramp_palette.h"

namespace tarvex::palettes {

// How the 8-bit members draw a picture's pixels, and so which colours they
// look up for them.
enum class PictureLight {
  // Lit by the gouraud members: the pixel and its darker and brighter
  // shades, every channel moved by the same steps.
  Shaded,
  // Drawn as it is (sprites added to the screen, the sky).
  Unlit,
  // The sea below the horizon: the sky picture with red less 64 and green
  // less 32, drawn as it is.
  Sea,
};

// A picture of a scene: a file of the data tree (its name as the game
// gives it) of R, G, B bytes, and how much it counts against the others
// (each picture counts as one page of 65536 pixels times `weight`, whatever
// its size).
struct ScenePicture {
  std::string file;
  int weight = 1;
  PictureLight light = PictureLight::Shaded;
};

struct Scene {
  std::string name;  // the palette's name in the generated source
  std::vector<ScenePicture> pictures;
  // Colours the scene draws that no picture holds (the menus' tinted
  // background), each counting as much as a page.
  std::vector<PaletteRgb> colours;
};

// Every scene with a built-in palette, in the order of the generated
// source: the logos, the title, the options and menus, the nine course
// palettes (island, city, factory and ruin, each normal then snow, then the
// emerald course), the tally, the credits and the twelve ending pictures.
std::vector<Scene> Scenes();

// The colours of `scene`'s palette, fitted to its pictures in the data tree
// at `root` (each pixel as a 16-bit screen shows it, and its darker and
// brighter shades as the lit 8-bit members draw them). False, with the
// reason in *error, when a picture cannot be read.
bool FitScene(const std::string& root, const Scene& scene, SceneColours* colours, std::string* error);

// The source file of the palettes: every scene's colours, in the order of
// Scenes().
std::string PaletteSource(const std::vector<Scene>& scenes, const std::vector<SceneColours>& colours);

}  // namespace tarvex::palettes
