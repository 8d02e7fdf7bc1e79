// Writing one file of the sample tree: the game's own path (backslashes,
// lower case) becomes a path under the tree's root, with its folders made as
// needed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "canvas.h"
#include "platform/types.h"

namespace tarvex::mkdata {

// The path on this system of a game path under root: "island\island_e.bin"
// becomes root + "/island/island_e.bin".
std::string TreePath(const std::string& root, const std::string& gamePath);

// Writes bytes as the file gamePath under root, making its folders. Returns
// false (and says why on stderr) when the file cannot be written whole.
bool WriteTreeFile(const std::string& root, const std::string& gamePath,
                   const std::vector<u8>& bytes);

// The picture as a headerless RGB file.
bool WritePicture(const std::string& root, const std::string& gamePath, const Canvas& picture);
// A 256 x 256 page: the RGB file and, when the game may load a .256 twin of
// it instead, that twin too.
bool WritePage(const std::string& root, const std::string& gamePath, const Canvas& page);

}  // namespace tarvex::mkdata
