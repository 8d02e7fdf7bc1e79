// palettes TREE OUT: fits the colours of every built-in 8-bit palette to the
// pictures of its scene in the data tree TREE (one that mkdata wrote) and
// writes the palettes' source file to OUT (src/raster/builtin_palettes.cpp).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "scene_palettes.h"

int main(int argc, char** argv) {
  using namespace tarvex::palettes;
  if (argc != 3) {
    std::fprintf(stderr, "usage: palettes TREE OUT\n");
    return 2;
  }
  const std::vector<Scene> scenes = Scenes();
  std::vector<tarvex::SceneColours> colours(scenes.size());
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    std::string error;
    if (!FitScene(argv[1], scenes[i], &colours[i], &error)) {
      std::fprintf(stderr, "palettes: %s\n", error.c_str());
      return 1;
    }
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << PaletteSource(scenes, colours);
  out.close();
  if (!out) {
    std::fprintf(stderr, "palettes: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
