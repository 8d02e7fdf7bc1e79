// The screen's device context and its system palette.
#include "platform/gdi.h"

namespace tarvex {

// Gives the header's opaque handle a complete type, so that one object can exist; its member is
// never read, and handles are only compared by address.
struct DeviceContextObject {
  int unused;
};

namespace {

DeviceContextObject gScreen;

constexpr UINT SystemPaletteSize = 256;
constexpr UINT StaticColoursEachEnd = 10;

constexpr u8 LowStatic[StaticColoursEachEnd][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
constexpr u8 HighStatic[StaticColoursEachEnd][3] = {
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};

// Expects an index below 256, which the caller's loop ensures. Index 246 takes HighStatic[0] and
// 255 takes HighStatic[9]; 10 to 245 match neither table, so the pointer stays null and the entry
// is black.
PALETTEENTRY SystemEntry(UINT index) {
  const u8* rgb = nullptr;
  if (index < StaticColoursEachEnd) rgb = LowStatic[index];
  if (index >= SystemPaletteSize - StaticColoursEachEnd) {
    rgb = HighStatic[index - (SystemPaletteSize - StaticColoursEachEnd)];
  }
  if (rgb == nullptr) return PALETTEENTRY{0, 0, 0, 0};
  return PALETTEENTRY{rgb[0], rgb[1], rgb[2], 0};
}

}  // namespace

HDC GetDC(HWND hwnd) {
  if (hwnd != nullptr && IsWindow(hwnd) == FALSE) return nullptr;
  return &gScreen;
}

s32 ReleaseDC(HWND, HDC hdc) { return hdc == &gScreen ? 1 : 0; }

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries) {
  if (hdc != &gScreen) return 0;
  if (entries == nullptr) return SystemPaletteSize;
  UINT copied = 0;
  // Both bounds matter: start 250 with count 10 copies six entries, and a start of 256 or more
  // copies none.
  for (UINT i = start; i < SystemPaletteSize && copied < count; ++i) entries[copied++] = SystemEntry(i);
  return copied;
}

}  // namespace tarvex
