#include "frontend/function_keys.h"

#include <cstddef>
#include <cstdio>

#include "assets/level_state.h"
#include "devices/input.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "frontend/view_reset.h"
#include "platform/files.h"
#include "race/cameras/cameras.h"
#include "raster/palette.h"
#include "raster/polygon_functions.h"
#include "base/loop_state.h"
#include "base/settings.h"
#include "softrender/draw_list.h"
#include "softrender/frame.h"

namespace tarvex {

s32 HotKeyHeld = 1;
s32 ShowMiniMap = 1;
s32 GrabLatch = 1;
s32 GrabCount = 1;

namespace {

bool Down(int code) { return KeyState[code] != 0; }
void Toggle(s32& value) { value = (value + 1) & 1; }

// One hot key: it matches while `key` is down and `unless` (when not -1) is
// up; its action runs on the first frame of the press when the condition
// holds.
struct HotKeyRow {
  int key;
  int unless;
  bool (*condition)();
  void (*action)();
};

// The first matching row acts (once per press) and marks a key held; no
// matching row releases the latch.
template <std::size_t N>
void RunHotKeys(const HotKeyRow (&rows)[N]) {
  for (const HotKeyRow& row : rows) {
    if (!Down(row.key) || (row.unless >= 0 && Down(row.unless))) continue;
    if (HotKeyHeld == 0 && row.condition()) row.action();
    HotKeyHeld = 1;
    return;
  }
  HotKeyHeld = 0;
}

// The draw distance of the current step: the range from near to far in four
// steps, the quarter taken first.
void ApplyDrawDistanceStep() {
  KeySteps.SetDrawDistance(DrawDistanceNear +
                           (DrawDistanceFar - DrawDistanceNear) / 4 * GameSettings.DrawDistanceStep);
}

// The views at the new size, and the sky picture sized for them.
void RelayRaceViews() {
  KeySteps.SetViewportSize();
  KeySteps.StoreGameViewport();
  KeySteps.SetViewportLayout();
  KeySteps.ReloadParallax();
}

// The screens' game view at the new size.
void RelayScreenViews() {
  KeySteps.SetViewportSize();
  KeySteps.StoreGameViewport();
  KeySteps.ResetView();
}

bool InterlaceAllowed() { return UsesSoftwareRenderer() && SHEIGHT > 240; }

// Interlace on clears the skipped rows of both buffers over the next two
// frames.
void ToggleInterlace() {
  Toggle(GameSettings.Interlace);
  if (GameSettings.Interlace == 1) InterlaceClearCount = 2;
}

const HotKeyRow RaceKeys[] = {
    {KEY_F1, KEY_F2, [] { return GameSettings.DrawDistanceStep > 0; },
     [] {
       --GameSettings.DrawDistanceStep;
       ApplyDrawDistanceStep();
     }},
    {KEY_F2, KEY_F1, [] { return GameSettings.DrawDistanceStep < 4; },
     [] {
       ++GameSettings.DrawDistanceStep;
       ApplyDrawDistanceStep();
     }},
    {KEY_F11, KEY_F12, [] { return GameSettings.ViewSize > 0; },
     [] {
       --GameSettings.ViewSize;
       RelayRaceViews();
       ScreenClearCount = 2;
     }},
    {KEY_F12, KEY_F11, [] { return GameSettings.ViewSize < 4; },
     [] {
       ++GameSettings.ViewSize;
       RelayRaceViews();
     }},
    {KEY_F10, -1, InterlaceAllowed, ToggleInterlace},
    {KEY_F7, -1, UsesSoftwareRenderer,
     [] {
       Toggle(GameSettings.Translucency);
       KeySteps.ResetPolygonFunctionPointers();
     }},
    {KEY_F6, -1, UsesSoftwareRenderer, [] { Toggle(GameSettings.Subdivide); }},
    {KEY_F3, -1, [] { return true; },
     [] {
       Toggle(ShowMiniMap);
       HudNoticeKind = ShowMiniMap == 0 ? 1 : 0;
       GameSettings.MiniMap = ShowMiniMap;
       HudNoticeTimer = FramesPerSecond;
     }},
    {KEY_F4, -1, [] { return true; },
     [] {
       Toggle(GameSettings.Gouraud);
       HudNoticeKind = 2;
       GouraudFlag = GameSettings.Gouraud == 1 ? 0x40 : 0;
       HudNoticeTimer = FramesPerSecond;
     }},
    {KEY_F9, -1, [] { return true; }, [] { Toggle(SkipFrames); }},
};

const HotKeyRow ScreenKeys[] = {
    {KEY_F11, KEY_F12, [] { return GameSettings.ViewSize > 0; },
     [] {
       --GameSettings.ViewSize;
       RelayScreenViews();
       ScreenClearCount = 2;
     }},
    {KEY_F12, KEY_F11, [] { return GameSettings.ViewSize < 4; },
     [] {
       ++GameSettings.ViewSize;
       RelayScreenViews();
     }},
    {KEY_F10, -1, InterlaceAllowed, ToggleInterlace},
};

}  // namespace

void HandleRaceFunctionKeys() { RunHotKeys(RaceKeys); }

void HandleViewportKeys() { RunHotKeys(ScreenKeys); }

std::vector<u8> ScreenToRGB(const void* pixels) {
  if (pixels == nullptr || SWIDTH <= 0 || SHEIGHT <= 0) return {};
  std::vector<u8> rgb(static_cast<std::size_t>(SWIDTH) * static_cast<std::size_t>(SHEIGHT) * 3);
  u8* out = rgb.data();
  const std::size_t pitch = static_cast<std::size_t>(TWIDTH);
  for (s32 y = 0; y < SHEIGHT; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * pitch;
    if (SBPP == 8) {
      const u8* p = static_cast<const u8*>(pixels) + row;
      for (s32 x = 0; x < SWIDTH; ++x) {
        const PALETTEENTRY& c = BasePalette[p[x]];
        *out++ = c.peRed;
        *out++ = c.peGreen;
        *out++ = c.peBlue;
      }
    } else if (SBPP == 15) {
      const u16* p = static_cast<const u16*>(pixels) + row;
      for (s32 x = 0; x < SWIDTH; ++x) {
        const u32 c = p[x];
        *out++ = static_cast<u8>(((c >> 10) & 0x1F) << 3);
        *out++ = static_cast<u8>((c & 0x3E0) >> 2);
        *out++ = static_cast<u8>((c & 0x1F) << 3);
      }
    } else {
      const u16* p = static_cast<const u16*>(pixels) + row;
      for (s32 x = 0; x < SWIDTH; ++x) {
        const u32 c = p[x];
        *out++ = static_cast<u8>((c >> 8) & 0xF8);
        *out++ = static_cast<u8>((c & 0x7E0) >> 3);
        *out++ = static_cast<u8>((c & 0x1F) << 3);
      }
    }
  }
  return rgb;
}

void GrabScreen() {
  // Only the software presenters have a locked buffer to read.
  if (!UsesSoftwareRenderer()) return;
  if (!Down(KEY_F8)) {
    GrabLatch = 0;
    return;
  }
  if (GrabLatch != 0) return;
  GrabLatch = 1;
  char name[32];
  std::snprintf(name, sizeof name, "grab%i.raw", static_cast<int>(GrabCount));
  std::FILE* file = OpenGameFile(name, "wb");
  if (file == nullptr) return;
  ++GrabCount;
  const std::vector<u8> rgb = ScreenToRGB(SurfacePtr);
  std::fwrite(rgb.data(), 1, rgb.size(), file);
  std::fclose(file);
}

}  // namespace tarvex
