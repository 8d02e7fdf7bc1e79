/*
 * Copies the displayed screen out of DirectDraw memory as RGB bytes and saves them twice, bare and
 * behind a picture header. The surface stays locked only while the pixels are converted; the files
 * are written from the copy afterwards. Failures come back as false with a message, which the
 * caller can print.
 */
#include "frame_grab.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "display/framework.h"
#include "frontend/function_keys.h"

namespace tarvex::racerun {

namespace {

// Writes the header and the bytes to `path`; false when the file cannot be
// made or not every byte reached it.
bool WriteFile(const std::string& path, const std::string& header, const std::vector<u8>& bytes,
               std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                 std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close stands first in the condition so that it runs even after a short write; it also
  // flushes buffered bytes, so its own failure counts as a failed write.
  written = std::fclose(file) == 0 && written;
  if (!written) *error = "cannot write \"" + path + "\"";
  return written;
}

}  // namespace

bool MakeGrabFolder(const std::string& folder, std::string* error) {
  std::error_code failure;
  std::filesystem::create_directories(folder, failure);
  if (failure || !std::filesystem::is_directory(folder)) {
    *error = "cannot make the grab folder \"" + folder + "\"" +
             (failure ? ": " + failure.message() : std::string());
    return false;
  }
  return true;
}

bool GrabPresentedFrame(const std::string& folder, s64 frame, std::string* error) {
  IDirectDrawSurface3* front = d3dappi.lpFrontBuffer;
  if (front == nullptr) {
    *error = "there is no front buffer to grab";
    return false;
  }
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  // DirectDraw checks this size, so it must be set before the lock.
  desc.dwSize = sizeof desc;
  if (front->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) {
    *error = "the front buffer cannot be locked";
    return false;
  }
  // The conversion reads the screen by the renderer's size and pitch; a
  // buffer of another shape is not read.
  const LONG bytesPerPixel = SBPP == 8 ? 1 : 2;
  std::vector<u8> rgb;
  // Width and height may exceed the screen's, but the pitch must match exactly: with TWIDTH 640 at
  // 16 bits, 1280 bytes.
  if (SWIDTH > 0 && SHEIGHT > 0 && desc.dwWidth >= static_cast<DWORD>(SWIDTH) &&
      desc.dwHeight >= static_cast<DWORD>(SHEIGHT) && desc.lPitch == TWIDTH * bytesPerPixel) {
    rgb = ScreenToRGB(desc.lpSurface);
  }
  // Unlocked before the result is tested, so a refused shape releases the surface too.
  front->Unlock(nullptr);
  if (rgb.empty()) {
    *error = "the front buffer does not have the screen's size and pitch";
    return false;
  }

  const std::string base = (std::filesystem::path(folder) / ("frame" + std::to_string(frame))).string();
  char header[64];
  std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", static_cast<int>(SWIDTH),
                static_cast<int>(SHEIGHT));
  // The .raw goes first; if it fails, no .ppm is tried.
  return WriteFile(base + ".raw", "", rgb, error) && WriteFile(base + ".ppm", header, rgb, error);
}

}  // namespace tarvex::racerun
