/*
 * Parses a binary PPM from a string holding the whole file: the header is read as text through a
 * stream, whose position then tells where the raw pixel bytes begin.
 */
#include "support/ppm_picture.h"

#include <sstream>
#include <string>

#include "support/files.h"

namespace tarvex::testing {

RgbPicture ReadPpmPicture(const std::filesystem::path& path) {
  const std::string bytes = ReadFileText(path);
  std::istringstream header(bytes);
  std::string magic;
  int width = 0, height = 0, top = 0;
  if (!(header >> magic >> width >> height >> top) || magic != "P6" || top != 255 || width <= 0 || height <= 0) {
    return {};
  }
  // One whitespace byte ends the header.
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t size = 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Cut-off files and files with trailing bytes both fail here: a 2 x 2 picture needs exactly 12
  // bytes after the header.
  if (bytes.size() != start + size) return {};
  RgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  return picture;
}

}  // namespace tarvex::testing
