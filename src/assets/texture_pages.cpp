// The texture-page store and every picture loader.
//
// Each loader reads its file whole through the one read handle, then
// converts it. Destinations are bounded by their own sizes: a short file
// fills what it holds (logged), a picture placed past a page's edge is
// clipped, a page without pixels is skipped, and at 8 bits per pixel nothing
// is converted while there is no inverse colour map.
#include "assets/texture_pages.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "assets/asset_files.h"
#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/playfield_data.h"
#include "assets/sky_rainbow.h"
#include "assets/texel_conversion.h"
#include "display/framework.h"
#include "base/play_state.h"
#include "base/debug_log.h"
#include "base/startup_state.h"

namespace tarvex {

u8* TPage[TPageMax];
s16 TPageSize[TPageMax][2];
void* TPageSlot[TPageSlotCount];
s32 TPageRole[TPageRoleCount];
s32 PCVRAM = 8;
s32 ParallaxBufferSize = 0;

namespace {

enum PageFault {
  kPageTruncated,
  kBadPage,
  kNoColourMap,
  kNoPixels,
  kClipped,
};

static_assert(TPageMax == D3DTexturePageCount);

bool ValidD3DPage(s32 page) { return page >= 0 && page < TPageMax; }
bool ValidSoftPage(s32 page) { return page >= 0 && page < TPageSlotCount; }

void MarkPage(s32 page, u8 type) {
  TPageSize[page][0] = TPageWidth;
  TPageSize[page][1] = TPageHeight;
  d3dappi.TextureStatus[page] = D3DTEXTURE_STATUS_LOADED;
  d3dappi.TextureType[page] = type;
}

// False (logged) at 8 bits per pixel while the palette tables are missing.
bool CanConvert(AssetFaults& faults) {
  if (SBPP != 8 || InverseColourMap != nullptr) return true;
  faults.Report(kNoColourMap, "not converted: no inverse colour map");
  return false;
}

// One RGB pixel to an 8-bit texel.
u8 Texel8(const u8* p) { return InverseColourMap[RGBTo15(p[0], p[1], p[2])]; }
u8 Texel8Key(const u8* p) { return IsKeyColour(p[0], p[1], p[2]) ? 0 : Texel8(p); }

// The conversion of a picture, chosen once per picture.
enum class ConvertKind { To15, To16, To565, To8, To8Key };

// The page form (pages, placed pictures, tiles, LoadTextureRAW): five bits
// of green at 16 bits; the key to index 0 at 8 bits when keyToZero.
ConvertKind PageConverter(bool keyToZero) {
  switch (SBPP) {
    case 15: return ConvertKind::To15;
    case 8: return keyToZero ? ConvertKind::To8Key : ConvertKind::To8;
    default: return ConvertKind::To16;
  }
}

// The wallpaper and sky form: true 565 at 16 bits, no key rule.
ConvertKind PictureConverter() {
  switch (SBPP) {
    case 15: return ConvertKind::To15;
    case 8: return ConvertKind::To8;
    default: return ConvertKind::To565;
  }
}

TexelForm FormOf(ConvertKind convert) {
  switch (convert) {
    case ConvertKind::To15: return TexelForm::RGB15;
    case ConvertKind::To565: return TexelForm::RGB565;
    default: return TexelForm::RGB16;
  }
}

bool IsEightBit(ConvertKind convert) { return convert == ConvertKind::To8 || convert == ConvertKind::To8Key; }

// The 8-bit conversions into bytes or words. (Kept out of line: a copy
// inlined into a loader would be instrumented as the loader's own code by
// the fuzz build, which leaves the per-pixel loops without coverage.)
template <class Out>
[[gnu::noinline]] void ConvertEightBit(const u8* rgb, std::size_t count, Out* out, ConvertKind convert) {
  if (convert == ConvertKind::To8Key) {
    for (std::size_t i = 0; i < count; ++i) out[i] = Texel8Key(rgb + 3 * i);
  } else {
    for (std::size_t i = 0; i < count; ++i) out[i] = Texel8(rgb + 3 * i);
  }
}

// Converts count RGB pixels into consecutive texels of the current depth
// (bytes at 8 bits, 16-bit words otherwise).
void ConvertPixels(const u8* rgb, std::size_t count, void* out, ConvertKind convert) {
  if (SBPP == 8) {
    ConvertEightBit(rgb, count, static_cast<u8*>(out), convert);
  } else if (IsEightBit(convert)) {
    ConvertEightBit(rgb, count, static_cast<u16*>(out), convert);
  } else {
    ConvertRGBToTexels(FormOf(convert), rgb, count, static_cast<u16*>(out));
  }
}

// The same into 16-bit values whatever the depth (temporary pictures).
void ConvertToWords(const u8* rgb, std::size_t count, u16* out, ConvertKind convert) {
  if (IsEightBit(convert)) {
    ConvertEightBit(rgb, count, out, convert);
  } else {
    ConvertRGBToTexels(FormOf(convert), rgb, count, out);
  }
}

// Copies a w x h block of 16-bit values (row stride srcStride) to texels
// of the current depth (row stride dstStride).
void CopyTexels(const u16* src, std::size_t srcStride, void* dst, std::size_t dstStride, int w, int h) {
  for (int r = 0; r < h; ++r) {
    const u16* s = src + r * srcStride;
    if (SBPP == 8) {
      u8* d = static_cast<u8*>(dst) + r * dstStride;
      for (int c = 0; c < w; ++c) d[c] = static_cast<u8>(s[c]);
    } else {
      std::memcpy(static_cast<u16*>(dst) + r * dstStride, s, static_cast<std::size_t>(w) * 2);
    }
  }
}

// Reads a picture of exactly `bytes` bytes; a shorter file is logged and its
// missing part left as zero (wantZeroFill) or cut off. false when missing.
bool ReadPicture(const char* name, std::size_t want, AssetBytes& bytes, AssetFaults& faults, bool zeroFill) {
  if (ReadAssetFile(name, want, bytes) == AssetRead::Missing) return false;
  if (bytes.size() < want) {
    faults.Report(kPageTruncated, "is truncated");
    if (zeroFill) {
      bytes.ZeroExtend(want);
    } else {
      bytes.Truncate(bytes.size() / 3 * 3);
    }
  }
  return true;
}

// The block allocated for each software page and its size. A slot holding
// any other pointer (a page of the 8-bit texture area) owns no block.
struct SoftPageBlock {
  void* block = nullptr;
  std::size_t bytes = 0;
};
SoftPageBlock SoftPageBlocks[TPageSlotCount];

std::size_t SoftPageBytes() { return SBPP == 8 ? TPageSlotBytes8 : TPageSlotBytes16; }

// The blocks of freed software pages, kept for the next pages made at their
// size: pages freed and made again (every reload of a screen's pages after
// FreeTPageSlots) reuse blocks whose memory is already mapped, where a
// fresh block of 128 KB is mapped, faulted in a memory page at a time and
// unmapped again by the allocator. At most a block a slot is kept. A kept
// block is not addressable under AddressSanitizer, so a pointer into a
// freed page is still caught; a block taken again is cleared as a new one
// is. (Kept to the end of the process: the blocks are reachable from here.)
class KeptPageBlocks {
 public:
  // A cleared block of `bytes` bytes; null when there is no memory.
  void* Take(std::size_t bytes) {
    for (int i = count_ - 1; i >= 0; --i) {
      if (kept_[i].bytes != bytes) continue;
      void* block = kept_[i].block;
      kept_[i] = kept_[--count_];
      ASAN_UNPOISON_MEMORY_REGION(block, bytes);
      std::memset(block, 0, bytes);
      return block;
    }
    return std::calloc(1, bytes);
  }
  // Keeps the block of `bytes` bytes, or frees it when as many are kept as
  // there are slots.
  void Give(void* block, std::size_t bytes) {
    if (count_ == TPageSlotCount) {
      std::free(block);
      return;
    }
    ASAN_POISON_MEMORY_REGION(block, bytes);
    kept_[count_++] = SoftPageBlock{block, bytes};
  }

 private:
  SoftPageBlock kept_[TPageSlotCount];
  int count_ = 0;
};
KeptPageBlocks KeptBlocks;

// The pixels of software page `page` at the current depth. A page allocated
// at another depth is made again at this one (cleared), and so is a page of
// the 8-bit texture area once the depth is 15 or 16 bits: its 64 KB cannot
// hold a 128 KB page. An empty slot gets a cleared page only when `make` is
// set. Null when there is no page (or no memory for one).
void* SoftPageOfDepth(s32 page, bool make) {
  SoftPageBlock& owned = SoftPageBlocks[page];
  void*& slot = TPageSlot[page];
  const std::size_t bytes = SoftPageBytes();
  if (slot != nullptr && slot != owned.block) {
    // Not a block of ours: an 8-bit area page, right only at 8 bits.
    owned = SoftPageBlock{};
    if (SBPP == 8) return slot;
    slot = nullptr;
    make = true;
  }
  if (slot != nullptr && owned.bytes == bytes) return slot;
  if (slot != nullptr) {
    KeptBlocks.Give(slot, owned.bytes);
    slot = nullptr;
    owned = SoftPageBlock{};
    make = true;
  }
  if (!make) return nullptr;
  slot = KeptBlocks.Take(bytes);
  if (slot != nullptr) owned = SoftPageBlock{slot, bytes};
  return slot;
}

template <int W>
void CopyRGBRows(const u8* src, int srcStride, u8* page, int h) {
  for (int r = 0; r < h; ++r) std::memcpy(page + r * TPageWidth * 3, src + r * srcStride * 3, W * 3);
}

// Copies a w x h block of an RGB picture (row stride srcStride pixels) to
// an RGB page at (x, y).
void CopyRGBBlock(const u8* src, int srcStride, int srcX, int srcY, u8* page, int x, int y, int w, int h) {
  src += (srcY * srcStride + srcX) * 3;
  page += (y * TPageWidth + x) * 3;
  // The widths the loaders cut, as copies of a size known here (a size
  // known only at run time makes the compiler use a string move per row).
  switch (w) {
    case 32: return CopyRGBRows<32>(src, srcStride, page, h);
    case 128: return CopyRGBRows<128>(src, srcStride, page, h);
    case 256: return CopyRGBRows<256>(src, srcStride, page, h);
    default:
      for (int r = 0; r < h; ++r) {
        std::memcpy(page + r * TPageWidth * 3, src + r * srcStride * 3, static_cast<std::size_t>(w) * 3);
      }
  }
}

// Brightens count RGB pixels by half, each channel saturating at 255; the
// key colour is left alone, and a pixel brightened into it gets the
// highest green below the key's. (Out of line: the fuzz build leaves this
// per-pixel loop without coverage, see ConvertEightBit.)
[[gnu::noinline]] void BrightenRGBRun(u8* rgb, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    u8* p = rgb + i * 3;
    if (IsKeyColour(p[0], p[1], p[2])) continue;
    for (int c = 0; c < 3; ++c) {
      const int v = p[c] * 6 / 4;
      p[c] = static_cast<u8>(v > 255 ? 255 : v);
    }
    if (p[0] == 0 && p[1] > 247 && p[2] == 0) p[1] = 247;
  }
}

// Nothing of a wallpaper may be transparent: a pixel of the key colour
// gets a bluer shade of it.
void UnkeyWallpaperPixels(u8* rgb, std::size_t count) {
  for (std::size_t i = 0; i < count * 3; i += 3) {
    if (IsKeyColour(rgb[i], rgb[i + 1], rgb[i + 2])) rgb[i + 2] = static_cast<u8>(rgb[i + 2] + 8);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Direct3D pages

void CreateTPageBuffer(s32 page) {
  DebugLog("CreateTPageBuffer(%i)\n", page);
  if (!ValidD3DPage(page)) return;
  if (TPage[page] == nullptr) TPage[page] = static_cast<u8*>(std::calloc(1, TPageRGBBytes));
}

void FreeTPageBuffers() {
  for (u8*& page : TPage) {
    std::free(page);
    page = nullptr;
  }
}

void StippleThunderShield8(u8* buffer) {
  DebugLog("StippleThunderShield8\n");
  const u8 colour[3] = {buffer[0], buffer[1], buffer[2]};
  for (int row = 0; row < 128; ++row) {
    for (int col = row & 1; col < 256; col += 2) std::memcpy(buffer + (row * 256 + col) * 3, colour, 3);
  }
}

void StippleThunderShield16(u8* buffer) {
  DebugLog("StippleThunderShield16\n");
  static constexpr u8 kGreen[3] = {0, 255, 0};
  for (int row = 0; row < 128; ++row) {
    for (int col = row & 1; col < 256; col += 2) std::memcpy(buffer + (row * 256 + col) * 3, kGreen, 3);
  }
}

void StippleWaterShield16(u8* buffer) {
  DebugLog("StippleWaterShield16 + copy rain bubble!\n");
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 32; ++k) {
      std::memcpy(buffer + ((208 + r) * 256 + 224 + k) * 3, buffer + ((178 + 4 * r) * 256 + 129 + 2 * k) * 3, 3);
    }
  }
  static constexpr u8 kGreen[3] = {0, 255, 0};
  for (int row = 176; row <= 239; ++row) {
    for (int col = 128 + (row & 1); col <= 191; col += 2) std::memcpy(buffer + (row * 256 + col) * 3, kGreen, 3);
  }
}

void LoadTPage256(const char* name, u8* buffer) {
  if (buffer == nullptr) return;
  AssetFaults faults("LoadTPage256", name);
  AssetBytes bytes;
  if (ReadAssetFile(name, Page256Bytes, bytes) == AssetRead::Missing) return;
  ByteReader in(bytes.data(), bytes.size());
  Page256Head head;
  if (!head.Read(in)) {
    faults.Report(kPageTruncated, "is truncated");
    return;
  }
  const std::size_t pixels = in.remaining();
  if (pixels < static_cast<std::size_t>(TPagePixels)) faults.Report(kPageTruncated, "is truncated");
  const u8* index = bytes.data() + Page256Head::kBytes;
  for (std::size_t i = 0; i < pixels; ++i) std::memcpy(buffer + i * 3, head.palette + index[i] * 3, 3);
  if (!UsesSoftwareRenderer() && d3d_alpha == 0 && std::strcmp(name, "general\\misc01.256") == 0) {
    StippleThunderShield8(buffer);
  }
}

s32 LoadTPageFile(const char* name, u8* buffer, s32 pixelCount) {
  if (name == nullptr || buffer == nullptr || pixelCount <= 0) return 1;
  if (PCVRAM == 4) {
    for (const Page256Replacement& r : Page256Replacements) {
      if (std::strcmp(name, r.raw) == 0) {
        DebugLog("%s\n", r.logName);
        LoadTPage256(r.page256, buffer);
        return 0;
      }
    }
  }
  // Read straight into the page, whole pixels only.
  const std::size_t want = static_cast<std::size_t>(pixelCount) * 3;
  std::size_t got = 0;
  if (ReadAssetFileInto(name, buffer, want, 3, got) == AssetRead::Missing) {
    const int error = errno;
    DebugLog("ERROR : File %s error %s\n", name, std::strerror(error));
  } else if (got < want) {
    AssetFaults("LoadTPageFile", name).Report(kPageTruncated, "is truncated");
  }
  if (!UsesSoftwareRenderer() && d3d_alpha == 0 && pixelCount == TPagePixels) {
    if (std::strcmp(name, "general\\misc00.raw") == 0) StippleWaterShield16(buffer);
    if (std::strcmp(name, "general\\misc01.raw") == 0) StippleThunderShield16(buffer);
  }
  return 1;
}

void D3D_LoadTPageRGB(s32 page, const char* name) {
  DebugLog("D3D_LoadTPageRGB(%i,%s)\n", page, name);
  if (!ValidD3DPage(page)) {
    AssetFaults("D3D_LoadTPageRGB", name).Report(kBadPage, "goes to a page out of range");
    return;
  }
  CreateTPageBuffer(page);
  if (TPage[page] == nullptr) return;
  const s32 result = LoadTPageFile(name, TPage[page], TPagePixels);
  MarkPage(page, result == 1 ? D3DTEXTURE_TYPE_16BIT_RGB : D3DTEXTURE_TYPE_8BIT_PALL);
}

void D3D_LoadTextureIntoTPageRGB(const char* name, u8* buffer, s32 w, s32 h, s32 x, s32 y) {
  DebugLog("D3D_LoadTextureIntoTPageRGB\n");
  if (buffer == nullptr || w <= 0 || h <= 0) return;
  AssetFaults faults("D3D_LoadTextureIntoTPageRGB", name);
  AssetBytes bytes;
  const std::size_t want = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
  if (ReadAssetFile(name, want, bytes) == AssetRead::Missing) return;
  if (bytes.size() < want) faults.Report(kPageTruncated, "is truncated");
  // Row by row, each cut to the page; any pixel read that falls outside the
  // page makes the picture clipped.
  const s64 pixels = static_cast<s64>(bytes.size() / 3);
  const s64 first = x < 0 ? -static_cast<s64>(x) : 0;
  const s64 last = std::min<s64>(w, static_cast<s64>(TPageWidth) - x);
  bool clipped = false;
  for (s64 r = 0; r < h && r * w < pixels; ++r) {
    const s64 start = r * w;
    const s64 inRow = std::min<s64>(w, pixels - start);
    const s64 row = y + r;
    if (row < 0 || row >= TPageHeight) {
      clipped = true;
      continue;
    }
    const s64 end = std::min(last, inRow);
    if (first > 0 || end < inRow) clipped = true;
    if (first < end) {
      std::memcpy(buffer + (row * TPageWidth + x + first) * 3, bytes.data() + (start + first) * 3,
                  static_cast<std::size_t>(end - first) * 3);
    }
  }
  if (clipped) faults.Report(kClipped, "does not fit its page; clipped");
}

void D3D_HackTPageAreaBrightness(u8* buffer, s32 x, s32 y, s32 w, s32 h) {
  DebugLog("D3D_HackTPageBrightness\n");
  if (buffer == nullptr) return;
  // The rectangle cut to the page.
  const s64 top = std::max<s64>(y, 0), bottom = std::min<s64>(static_cast<s64>(y) + h, TPageHeight);
  const s64 left = std::max<s64>(x, 0), right = std::min<s64>(static_cast<s64>(x) + w, TPageWidth);
  if (left >= right) return;
  for (s64 row = top; row < bottom; ++row) {
    BrightenRGBRun(buffer + (row * TPageWidth + left) * 3, static_cast<std::size_t>(right - left));
  }
}

void D3D_LoadWallpaper(const char* name) {
  DebugLog("D3D_LoadWallpaper\n");
  AssetFaults faults("D3D_LoadWallpaper", name);
  const s32 first = TPageRole[TPSLOT_MENU];
  for (s32 k = 0; k < 6; ++k) {
    const s32 page = first + k;
    if (!ValidD3DPage(page)) {
      faults.Report(kBadPage, "goes to a page out of range");
      return;
    }
    CreateTPageBuffer(page);
    DebugLog("TPage[%i]=%x\n", page, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(TPage[page])));
    if (TPage[page] == nullptr) return;
    MarkPage(page, D3DTEXTURE_TYPE_16BIT_RGB);
  }
  AssetBytes bytes;
  if (!ReadPicture(name, WallpaperWidth * WallpaperHeight * 3, bytes, faults, true)) return;
  UnkeyWallpaperPixels(bytes.data(), bytes.size() / 3);
  for (s32 k = 0; k < 6; ++k) {
    const int srcX = (k % 3) * 256, srcY = (k / 3) * 256;
    const int w = k % 3 == 2 ? 128 : 256, h = k / 3 == 0 ? 256 : 224;
    CopyRGBBlock(bytes.data(), WallpaperWidth, srcX, srcY, TPage[first + k], 0, 0, w, h);
  }
}

void D3D_LoadAndScaleParallax(const char* name) {
  DebugLog("D3D_LoadAndScaleParallax\n");
  AssetFaults faults("D3D_LoadAndScaleParallax", name);
  const s32 first = TPageRole[TPSLOT_PARALLAX];
  s32 wanted = TPageRole[PARALLAXTPAGENUM];
  if (wanted < 0) wanted = 0;
  if (wanted > 4) wanted = 4;
  s32 made = 0;
  for (; made < wanted; ++made) {
    const s32 page = first + made;
    if (!ValidD3DPage(page)) {
      faults.Report(kBadPage, "goes to a page out of range");
      break;
    }
    CreateTPageBuffer(page);
    if (TPage[page] == nullptr) break;
    MarkPage(page, D3DTEXTURE_TYPE_16BIT_RGB);
  }
  AssetBytes strip;
  if (!ReadPicture(name, SkyWidth * SkyHeight * 3, strip, faults, true)) return;
  if (Course != COURSE_EMERALD && Weather == 1 && TimeOfDay == 1) D3D_AddRainbow(strip.data(), SkyWidth, SkyHeight);

  if (PCVRAM == 4) {
    if (made < 1) return;
    constexpr int kHalfW = SkyWidth / 2, kHalfH = SkyHeight / 2;
    std::vector<u8> half(static_cast<std::size_t>(kHalfW) * kHalfH * 3);
    for (int y = 0; y < kHalfH; ++y) {
      for (int x = 0; x < kHalfW; ++x) {
        for (int c = 0; c < 3; ++c) {
          auto at = [&](int sx, int sy) { return strip[(static_cast<std::size_t>(sy) * SkyWidth + sx) * 3 + c]; };
          half[(static_cast<std::size_t>(y) * kHalfW + x) * 3 + c] = static_cast<u8>(
              (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) >> 2);
        }
      }
    }
    u8* page = TPage[first];
    for (int band = 0; band < 3; ++band) CopyRGBBlock(half.data(), kHalfW, band * 256, 0, page, 0, band * 64, 256, 64);
    CopyRGBBlock(half.data(), kHalfW, 768, 0, page, 0, 192, 64, 64);
    CopyRGBBlock(half.data(), kHalfW, 0, 0, page, 64, 192, 1, 64);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    if (k >= made) return;
    CopyRGBBlock(strip.data(), SkyWidth, k * 512, 0, TPage[first + k], 0, 0, 256, 128);
    CopyRGBBlock(strip.data(), SkyWidth, k * 512 + 256, 0, TPage[first + k], 0, 128, 256, 128);
  }
  if (made < 4) return;
  CopyRGBBlock(strip.data(), SkyWidth, 1536, 0, TPage[first + 3], 0, 0, 128, 128);
  CopyRGBBlock(strip.data(), SkyWidth, 0, 0, TPage[first + 3], 128, 0, 128, 128);
}

void D3D_LoadPlayfieldTilesRGB(const char* name) {
  DebugLog("D3D_LoadPlayfieldTilesRGB\n");
  AssetFaults faults("D3D_LoadPlayfieldTilesRGB", name);
  const s32 first = TPageRole[TPSLOT_PLAYFIELD];
  s32 made = 0;
  for (; made < 2; ++made) {
    const s32 page = first + made;
    if (!ValidD3DPage(page)) {
      faults.Report(kBadPage, "goes to a page out of range");
      break;
    }
    CreateTPageBuffer(page);
    if (TPage[page] == nullptr) break;
    MarkPage(page, D3DTEXTURE_TYPE_16BIT_RGB);
  }
  AssetBytes bytes;
  const bool read = ReadPicture(name, PlayfieldFileWidth * PlayfieldFileHeight * 3, bytes, faults, true);
  // The simulation's water comes from the picture's own colours.
  BuildPlayfieldSolidMask(read ? bytes.data() : nullptr, read ? bytes.size() : 0);
  if (!read) return;
  for (int b = 0; b < PlayfieldTileCount; ++b) {
    if (b / 64 >= made) break;
    const int inPage = b % 64;
    CopyRGBBlock(bytes.data(), PlayfieldFileWidth, (b % 10) * 32, (b / 10) * 32, TPage[first + b / 64],
                 (inPage % 8) * 32, (inPage / 8) * 32, 32, 32);
  }
}

// ---------------------------------------------------------------------------
// Software pages

std::size_t TPageSlotAllocatedBytes(s32 page) {
  if (!ValidSoftPage(page) || TPageSlot[page] == nullptr) return 0;
  const SoftPageBlock& owned = SoftPageBlocks[page];
  return TPageSlot[page] == owned.block ? owned.bytes : 0;
}

void FreeTPageSlots() {
  for (s32 page = 0; page < TPageSlotCount; ++page) {
    if (TPageSlot[page] != nullptr && TPageSlot[page] == SoftPageBlocks[page].block) {
      KeptBlocks.Give(TPageSlot[page], SoftPageBlocks[page].bytes);
    }
    SoftPageBlocks[page] = SoftPageBlock{};
    TPageSlot[page] = nullptr;
  }
}

void LoadBlueScaleFlag(u8* page) {
  DebugLog("LoadBlueScaleFlag\n");
  if (page == nullptr) return;
  AssetFaults faults("LoadBlueScaleFlag", BlueScaleFile);
  AssetBytes bytes;
  if (!ReadPicture(BlueScaleFile, TPageRGBBytes, bytes, faults, false)) return;
  for (std::size_t i = 0; i < bytes.size() / 3; ++i) {
    const u8 blue = bytes[i * 3 + 2];
    page[i] = blue == BlueScaleLevel3 ? 3 : blue == BlueScaleLevel2 ? 2 : blue == BlueScaleLevel1 ? 1 : 0;
  }
}

s32 LoadTPageRAW(s32 page, const char* name) {
  DebugLog("LoadTPageRAW(%i)\n", page);
  AssetFaults faults("LoadTPageRAW", name);
  if (!ValidSoftPage(page)) {
    faults.Report(kBadPage, "goes to a page out of range");
    return 0;
  }
  if (SBPP != 8) {
    if (SoftPageOfDepth(page, true) == nullptr) return 0;
  } else {
    // 8-bit pages live in the 8-bit texture area; a slot it did not give
    // out has no pixels to write.
    if (SoftPageOfDepth(page, false) == nullptr) {
      faults.Report(kNoPixels, "not loaded: the 8-bit page has no pixels");
      return 0;
    }
    if (std::strcmp(name, TarvexPageFile) == 0) {
      LoadBlueScaleFlag(static_cast<u8*>(TPageSlot[page]));
      return 1;
    }
  }
  AssetBytes bytes;
  if (ReadAssetFile(name, TPageRGBBytes, bytes) == AssetRead::Missing) return 1;
  if (!CanConvert(faults)) return 1;
  if (bytes.size() < TPageRGBBytes) faults.Report(kPageTruncated, "is truncated");
  const std::size_t pixels = bytes.size() / 3;
  ConvertPixels(bytes.data(), pixels, TPageSlot[page], PageConverter(true));
  return 2;
}

s32 PXL_LoadTextureIntoTPageRAW(const char* name, void* page, s32 w, s32 h, s32 x, s32 y) {
  DebugLog("PXL_LoadTextureIntoTPageRAW\n");
  AssetFaults faults("PXL_LoadTextureIntoTPageRAW", name);
  if (page == nullptr) return 0;
  if (w <= 0 || h <= 0) return 1;
  AssetBytes bytes;
  const std::size_t want = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
  if (ReadAssetFile(name, want, bytes) == AssetRead::Missing) return 0;
  if (!CanConvert(faults)) return 1;
  if (bytes.size() < want) faults.Report(kPageTruncated, "is truncated");
  const std::size_t pixels = bytes.size() / 3;
  const ConvertKind convert = PageConverter(true);
  const std::size_t texel = SBPP == 8 ? 1 : 2;
  if (x < 0 || y < 0 || static_cast<s64>(x) + w > TPageWidth || static_cast<s64>(y) + h > TPageHeight) {
    faults.Report(kClipped, "does not fit its page; clipped");
  }
  // Row by row, each cut to the page.
  const s64 first = x < 0 ? -static_cast<s64>(x) : 0;
  const s64 last = std::min<s64>(w, static_cast<s64>(TPageWidth) - x);
  for (s64 r = 0; r < h; ++r) {
    const s64 row = y + r;
    if (row < 0 || row >= TPageHeight || first >= last) continue;
    const std::size_t start = static_cast<std::size_t>(r * w + first);
    if (start >= pixels) break;
    const std::size_t count = std::min(static_cast<std::size_t>(last - first), pixels - start);
    u8* out = static_cast<u8*>(page) + (static_cast<std::size_t>(row) * TPageWidth + static_cast<std::size_t>(x + first)) * texel;
    ConvertPixels(&bytes[start * 3], count, out, convert);
  }
  return 1;
}

void LoadTextureRAW(const char* name, void* pixels, s32 count) {
  DebugLog("LoadTextureRAW\n");
  if (pixels == nullptr || count <= 0) return;
  AssetFaults faults("LoadTextureRAW", name);
  AssetBytes bytes;
  const std::size_t want = static_cast<std::size_t>(count) * 3;
  if (ReadAssetFile(name, want, bytes) == AssetRead::Missing) return;
  if (!CanConvert(faults)) return;
  if (bytes.size() < want) faults.Report(kPageTruncated, "is truncated");
  ConvertPixels(bytes.data(), bytes.size() / 3, pixels, PageConverter(false));
}

void PXL_LoadWallpaper(const char* name) {
  DebugLog("PXL_LoadWallpaper->0");
  AssetFaults faults("PXL_LoadWallpaper", name);
  const s32 first = TPageRole[TPSLOT_MENU];
  for (s32 k = 0; k < 6; ++k) {
    const s32 page = first + k;
    if (!ValidSoftPage(page)) {
      faults.Report(kBadPage, "goes to a page out of range");
      continue;
    }
    SoftPageOfDepth(page, true);
  }
  AssetBytes bytes;
  constexpr std::size_t kPixels = static_cast<std::size_t>(WallpaperWidth) * WallpaperHeight;
  if (ReadAssetFile(name, kPixels * 3, bytes) == AssetRead::Missing) return;
  if (!CanConvert(faults)) return;
  if (bytes.size() < kPixels * 3) faults.Report(kPageTruncated, "is truncated");
  // Row by row: each picture row converted once (the pixels the file did
  // not hold are 0), its key colour removed and cut into the pages it
  // crosses, so no whole temporary picture is made.
  const std::size_t read = bytes.size() / 3;
  const ConvertKind convert = PictureConverter();
  const std::size_t texel = SBPP == 8 ? 1 : 2;
  u16 row[WallpaperWidth];
  for (int y = 0; y < WallpaperHeight; ++y) {
    const std::size_t begin = static_cast<std::size_t>(y) * WallpaperWidth;
    const std::size_t have = read > begin ? std::min<std::size_t>(read - begin, WallpaperWidth) : 0;
    if (have != 0) ConvertToWords(bytes.data() + begin * 3, have, row, convert);
    std::memset(row + have, 0, (WallpaperWidth - have) * sizeof(u16));
    // Nothing of a wallpaper may be transparent.
    if (SBPP == 16) {
      for (std::size_t i = 0; i < have; ++i) {
        if ((row[i] & 0xFFDF) == 0x07C0) ++row[i];
      }
    } else if (SBPP == 15) {
      for (std::size_t i = 0; i < have; ++i) {
        if (row[i] == 0x03E0) row[i] = 0x03E1;
      }
    } else if (SBPP == 8) {
      for (std::size_t i = 0; i < have; ++i) {
        if (row[i] == 0) row[i] = InverseColourMap[0x03E1];
      }
    }
    // Rows 0-255 go to the first three pages, rows 256-479 to the last three.
    const int band = y < 256 ? 0 : 1;
    const std::size_t pageRow = static_cast<std::size_t>(y - band * 256);
    for (s32 k = band * 3; k < band * 3 + 3; ++k) {
      const s32 page = first + k;
      if (!ValidSoftPage(page) || TPageSlot[page] == nullptr) continue;
      const int srcX = (k % 3) * 256;
      const int w = k % 3 == 2 ? 128 : 256;
      CopyTexels(row + srcX, WallpaperWidth, static_cast<u8*>(TPageSlot[page]) + pageRow * TPageWidth * texel,
                 TPageWidth, w, 1);
    }
  }
  DebugLog("...1\n");
}

namespace {

// One row of the scaled sky: output pixel j takes strip pixel
// (j * xStep) >> 16 of the converted strip row. Width 3328 (every pixel
// twice) and 1664 (the row as it is) are the sizes the sky is drawn at on
// full and half views; any other width goes through a table of columns.
//
// (The loops go in blocks of a fixed size so that the compiler turns them
// into vector code at every optimisation level.)
template <class Out>
void ScaleSkyRow(const u16* __restrict row, Out* __restrict out, s32 width, u64 xStep, const std::vector<u32>& columns) {
  constexpr s32 kBlock = 16;
  s32 j = 0;
  if (xStep == 0x10000) {
    for (; j + kBlock <= width; j += kBlock) {
      for (s32 k = 0; k < kBlock; ++k) out[j + k] = static_cast<Out>(row[j + k]);
    }
    for (; j < width; ++j) out[j] = static_cast<Out>(row[j]);
  } else if (xStep == 0x8000) {
    const s32 half = width / 2;
    for (; j + kBlock <= half; j += kBlock) {
      for (s32 k = 0; k < kBlock; ++k) {
        out[2 * (j + k)] = static_cast<Out>(row[j + k]);
        out[2 * (j + k) + 1] = static_cast<Out>(row[j + k]);
      }
    }
    for (; j < half; ++j) {
      out[2 * j] = static_cast<Out>(row[j]);
      out[2 * j + 1] = static_cast<Out>(row[j]);
    }
  } else {
    for (; j < width; ++j) out[j] = static_cast<Out>(row[columns[static_cast<std::size_t>(j)]]);
  }
}

void LoadAndScaleSky(const char* name, s32 width, s32 height) {
  AssetFaults faults(SBPP == 8 ? "PXL_LoadAndScaleParallax8" : "PXL_LoadAndScaleParallax", name);
  const std::size_t texel = SBPP == 8 ? 1 : 2;
  const std::size_t want =
      width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * texel : 0;
  constexpr std::size_t kStripBytes = static_cast<std::size_t>(SkyWidth) * SkyHeight * 3;
  AssetBytes bytes;
  const bool present = ReadAssetFile(name, kStripBytes, bytes) != AssetRead::Missing;
  // Without a new picture the old one stays only when it has the size the
  // sky is now drawn at; otherwise the sky is an empty picture of that size.
  if (!present && ParallaxBuffer != nullptr && static_cast<std::size_t>(ParallaxBufferSize) == want) return;
  // A new picture of that size (the old block again when it has the size:
  // every pixel of it is written below).
  const bool fits = want != 0 && want <= 0x7FFFFFFF;
  if (ParallaxBuffer == nullptr || !fits || static_cast<std::size_t>(ParallaxBufferSize) != want) {
    std::free(ParallaxBuffer);
    ParallaxBuffer = fits ? std::malloc(want) : nullptr;
    ParallaxBufferSize = ParallaxBuffer != nullptr ? static_cast<s32>(want) : 0;
  }
  if (ParallaxBuffer == nullptr) return;
  if (!present || !CanConvert(faults)) {
    std::memset(ParallaxBuffer, 0, want);
    return;
  }
  if (bytes.size() < kStripBytes) faults.Report(kPageTruncated, "is truncated");

  // Row by row: each strip row a sky row takes is converted once (pixels
  // the file did not hold are 0), and a sky row that takes the same strip
  // row as the one before is a copy of it.
  const std::size_t pixels = bytes.size() / 3;
  const ConvertKind convert = PictureConverter();
  const u64 xStep = (static_cast<u64>(SkyWidth) << 16) / static_cast<u64>(width);
  const u64 yStep = (static_cast<u64>(SkyHeight) << 16) / static_cast<u64>(height);
  std::vector<u32> columns;
  if (xStep != 0x10000 && xStep != 0x8000) {
    columns.resize(static_cast<std::size_t>(width));
    for (std::size_t j = 0; j < columns.size(); ++j) columns[j] = static_cast<u32>((j * xStep) >> 16);
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * texel;
  u16 row[SkyWidth];
  u64 converted = ~u64{0};
  for (s64 i = 0; i < height; ++i) {
    const u64 source = (static_cast<u64>(i) * yStep) >> 16;
    u8* out = static_cast<u8*>(ParallaxBuffer) + static_cast<std::size_t>(i) * rowBytes;
    if (source == converted) {
      std::memcpy(out, out - rowBytes, rowBytes);
      continue;
    }
    const std::size_t begin = static_cast<std::size_t>(source) * SkyWidth;
    const std::size_t have = pixels > begin ? std::min<std::size_t>(pixels - begin, SkyWidth) : 0;
    if (have != 0) ConvertToWords(bytes.data() + begin * 3, have, row, convert);
    std::memset(row + have, 0, (SkyWidth - have) * sizeof(u16));
    if (SBPP == 8) {
      ScaleSkyRow(row, out, width, xStep, columns);
    } else {
      ScaleSkyRow(row, reinterpret_cast<u16*>(out), width, xStep, columns);
    }
    converted = source;
  }
  if (SBPP != 8 && Course != COURSE_EMERALD && Weather == 1 && TimeOfDay == 1)
    PXL_AddRainbow(ParallaxBuffer, width, height);
}

}  // namespace

void PXL_LoadAndScaleParallax(const char* name, s32 width, s32 height) {
  if (SBPP == 8) {
    PXL_LoadAndScaleParallax8(name, width, height);
    return;
  }
  DebugLog("PXL_LoadAndScaleParallax\n");
  LoadAndScaleSky(name, width, height);
}

void PXL_LoadAndScaleParallax8(const char* name, s32 width, s32 height) {
  DebugLog("PXL_LoadAndScaleParallax8\n");
  LoadAndScaleSky(name, width, height);
}

void LoadPlayfieldTilesRGB(const char* name) {
  DebugLog("LoadPlayfieldTilesRGB\n");
  AssetFaults faults("LoadPlayfieldTilesRGB", name);
  constexpr std::size_t kPixels = static_cast<std::size_t>(PlayfieldFileWidth) * PlayfieldFileHeight;
  AssetBytes bytes;
  const bool read = ReadAssetFile(name, kPixels * 3, bytes) != AssetRead::Missing;
  // The simulation's water comes from the picture's own colours, whatever
  // the depth makes of them.
  BuildPlayfieldSolidMask(read ? bytes.data() : nullptr, read ? bytes.size() : 0);
  if (!read) return;
  if (!CanConvert(faults)) return;
  if (bytes.size() < kPixels * 3) faults.Report(kPageTruncated, "is truncated");
  // Row by row: each picture row converted once (the pixels the file did
  // not hold are 0) and cut into the ten tiles it crosses.
  const std::size_t pixels = bytes.size() / 3;
  const ConvertKind convert = PageConverter(true);
  const std::size_t texel = SBPP == 8 ? 1 : 2;
  constexpr std::size_t kSize = PlayfieldTileSize;
  constexpr std::size_t kAcross = PlayfieldFileWidth / PlayfieldTileSize;
  u16 row[PlayfieldFileWidth];
  u8* const tiles = reinterpret_cast<u8*>(PlayfieldTiles);
  for (std::size_t y = 0; y < static_cast<std::size_t>(PlayfieldFileHeight); ++y) {
    const std::size_t begin = y * PlayfieldFileWidth;
    const std::size_t have = pixels > begin ? std::min<std::size_t>(pixels - begin, PlayfieldFileWidth) : 0;
    if (have != 0) ConvertPixels(bytes.data() + begin * 3, have, row, convert);
    u8* const texels = reinterpret_cast<u8*>(row);
    if (have < static_cast<std::size_t>(PlayfieldFileWidth)) {
      std::memset(texels + have * texel, 0, (PlayfieldFileWidth - have) * texel);
    }
    const std::size_t firstTile = y / kSize * kAcross, inTile = y % kSize;
    // (Copies of a size known here: a size known only at run time makes
    // the compiler copy each 32- or 64-byte run with a string move.)
    if (texel == 2) {
      for (std::size_t c = 0; c < kAcross; ++c) {
        std::memcpy(tiles + ((firstTile + c) * 1024 + inTile * kSize) * 2, texels + c * kSize * 2, kSize * 2);
      }
    } else {
      for (std::size_t c = 0; c < kAcross; ++c) {
        std::memcpy(tiles + (firstTile + c) * 1024 + inTile * kSize, texels + c * kSize, kSize);
      }
    }
  }
}

}  // namespace tarvex
