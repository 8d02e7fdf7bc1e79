// The machine profile behind the DirectDraw and Direct3D stand-ins, and the
// failures tests inject into them.
#include "platform/machine_profile.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/ddraw_internal.h"

namespace tarvex {

namespace {

constexpr GUID kAcceleratorGuid = {0x7a3c91e4u, 0x52d1u, 0x4b6fu, {0x9e, 0x20, 0x31, 0xc8, 0x5d, 0x07, 0xa4, 0x16}};
constexpr GUID kEmulationDeviceGuid = {0x7a3c91e5u, 0x52d1u, 0x4b6fu, {0x9e, 0x20, 0x31, 0xc8, 0x5d, 0x07, 0xa4, 0x16}};
constexpr GUID kHardwareDeviceGuid = {0x7a3c91e6u, 0x52d1u, 0x4b6fu, {0x9e, 0x20, 0x31, 0xc8, 0x5d, 0x07, 0xa4, 0x16}};

constexpr DWORD kMegabyte = 1024u * 1024u;

// Leaves the colour model zero, which marks this side of a device as not provided. The sizes of
// the structure and its two nested primitive blocks are still filled in.
D3DDEVICEDESC EmptyDesc() {
  D3DDEVICEDESC d{};
  d.dwSize = sizeof(D3DDEVICEDESC);
  d.dpcLineCaps.dwSize = sizeof(D3DPRIMCAPS);
  d.dpcTriCaps.dwSize = sizeof(D3DPRIMCAPS);
  return d;
}

// What the OpenGL device draws, described as a device of either side.
D3DDEVICEDESC RasteriserDesc() {
  D3DDEVICEDESC d = EmptyDesc();
  d.dwFlags = D3DDD_COLORMODEL | D3DDD_DEVCAPS | D3DDD_TRICAPS | D3DDD_DEVICERENDERBITDEPTH |
              D3DDD_DEVICEZBUFFERBITDEPTH;
  d.dcmColorModel = D3DCOLOR_RGB;
  d.dwDevCaps = D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX;
  D3DPRIMCAPS& t = d.dpcTriCaps;
  t.dwZCmpCaps = D3DPCMPCAPS_LESSEQUAL;
  t.dwSrcBlendCaps = D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_BOTHSRCALPHA;
  t.dwDestBlendCaps = D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA;
  t.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA |
                    D3DPTEXTURECAPS_TRANSPARENCY;
  // t refers to the triangle caps inside d, so this copy has to follow the last change to t or the
  // line caps would miss it.
  d.dpcLineCaps = t;
  d.dwDeviceRenderBitDepth = DDBD_16;
  d.dwDeviceZBufferBitDepth = DDBD_16 | DDBD_24;
  d.dwMaxBufferSize = 0;
  d.dwMaxVertexCount = 65535;
  return d;
}

struct Injection {
  HRESULT code;
  s32 skip;
  s32 count;
};

// Each call kind indexes its own list, and Count, the last enumerator, gives the array its size. A
// new kind must therefore be added before Count.
struct ProfileState {
  MachineProfile profile = DefaultMachineProfile();
  std::array<std::vector<Injection>, static_cast<size_t>(DDrawCall::Count)> injections;
};

// The state is built on first use, so it does not depend on the initialisation order of other
// static objects.
ProfileState& State() {
  static ProfileState state;
  return state;
}

}  // namespace

std::vector<ProfileMode> DefaultDisplayModes() {
  static constexpr s32 kSizes[][2] = {{320, 200}, {320, 240}, {400, 300}, {512, 384},
                                      {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
  std::vector<ProfileMode> modes;
  // Depth varies fastest: 320x200 at 8, 15 and 16 bits, then 320x240 at 8, and so on, giving 8 * 3
  // = 24 modes.
  for (const auto& size : kSizes) {
    for (s32 bpp : {8, 15, 16}) modes.push_back({size[0], size[1], bpp});
  }
  return modes;
}

DDPIXELFORMAT ProfileRgbFormat(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof(DDPIXELFORMAT);
  pf.dwFlags = DDPF_RGB | (a != 0 ? DDPF_ALPHAPIXELS : 0u);
  pf.dwRGBBitCount = bits;
  pf.dwRBitMask = r;
  pf.dwGBitMask = g;
  pf.dwBBitMask = b;
  pf.dwRGBAlphaBitMask = a;
  return pf;
}

std::vector<DDPIXELFORMAT> DefaultTextureFormats() {
  DDPIXELFORMAT pal8{};
  pal8.dwSize = sizeof(DDPIXELFORMAT);
  pal8.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
  pal8.dwRGBBitCount = 8;
  return {ProfileRgbFormat(16, 0xF800, 0x07E0, 0x001F, 0), ProfileRgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
          ProfileRgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000), pal8};
}

ProfileDevice EmulationDevice() {
  ProfileDevice d;
  d.guid = kEmulationDeviceGuid;
  d.name = "Emulation";
  d.description = "Software emulation of Direct3D";
  d.hardware = EmptyDesc();
  d.emulation = RasteriserDesc();
  // Swaps the texture memory flag, so the emulation device takes its textures from system memory
  // where the hardware device takes them from video memory.
  d.emulation.dwDevCaps &= ~D3DDEVCAPS_TEXTUREVIDEOMEMORY;
  d.emulation.dwDevCaps |= D3DDEVCAPS_TEXTURESYSTEMMEMORY;
  d.textureFormats = DefaultTextureFormats();
  return d;
}

ProfileDevice HardwareDevice() {
  ProfileDevice d;
  d.guid = kHardwareDeviceGuid;
  d.name = "OpenGL";
  d.description = "Direct3D drawn with OpenGL 3.3";
  d.hardware = RasteriserDesc();
  d.emulation = EmptyDesc();
  d.textureFormats = DefaultTextureFormats();
  return d;
}

ProfileDriver PrimaryDisplayDriver() {
  ProfileDriver d;
  d.hasGuid = false;
  d.name = "display";
  d.description = "Primary display";
  d.caps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_PALETTE | DDCAPS_COLORKEY;
  d.svbCaps = 0;
  d.textureMemoryTotal = 2 * kMegabyte;
  d.textureMemoryFree = 2 * kMegabyte;
  d.modes = DefaultDisplayModes();
  d.devices = {EmulationDevice()};
  return d;
}

ProfileDriver AcceleratorDriver() {
  ProfileDriver d;
  d.hasGuid = true;
  d.guid = kAcceleratorGuid;
  d.name = "accelerator";
  d.description = "OpenGL 3.3 accelerator";
  d.caps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_PALETTE | DDCAPS_COLORKEY;
  d.svbCaps = DDCAPS_CANBLTSYSMEM;
  d.textureMemoryTotal = 16 * kMegabyte;
  d.textureMemoryFree = 16 * kMegabyte;
  d.modes = DefaultDisplayModes();
  d.devices = {EmulationDevice(), HardwareDevice()};
  return d;
}

MachineProfile DefaultMachineProfile() {
  MachineProfile p;
  p.drivers = {PrimaryDisplayDriver(), AcceleratorDriver()};
  return p;
}

void InstallMachineProfile(const MachineProfile& profile) {
  // The profile is replaced before texture memory is reset, so a reset that consults the current
  // profile sees the new one.
  State().profile = profile;
  dd::ResetTextureMemory();
  ClearInjectedFailures();
}

// Words are applied as they are parsed, so a false return can leave the profile partly changed:
// "rgb555,bogus" fails with the 5-5-5 flag already set. Null or empty text changes nothing and
// succeeds.
bool ApplyMachineWords(MachineProfile& profile, const char* words) {
  std::string list = words != nullptr ? words : "";
  std::size_t at = 0;
  // After the last word, at becomes size + 1 and ends the loop. For "rgb555," it is 7 on the
  // second pass, equal to the size, which yields an empty word that is skipped.
  while (at <= list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string word = list.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (word == "rgb555") {
      for (ProfileDriver& d : profile.drivers) d.sixteenBitAs555 = true;
      continue;
    }
    int w = 0, h = 0, bpp = 0;
    char tail = 0;
    // The trailing %c catches leftovers: "refuse=640x480x16" converts three fields, while
    // "refuse=640x480x16z" converts four and is rejected.
    if (std::sscanf(word.c_str(), "refuse=%dx%dx%d%c", &w, &h, &bpp, &tail) == 3 && w > 0 && h > 0 &&
        (bpp == 8 || bpp == 15 || bpp == 16)) {
      // The mode stays in the driver's modes list, so it is still offered but then refused.
      for (ProfileDriver& d : profile.drivers) d.refusedModes.push_back({w, h, bpp});
      continue;
    }
    return false;
  }
  return true;
}

void InstallDefaultMachineProfile() { InstallMachineProfile(DefaultMachineProfile()); }

const MachineProfile& CurrentMachineProfile() { return State().profile; }

// Injections for one call queue up, and a later one starts counting its skips once the earlier one
// is used up. One with InjectAlways therefore blocks those behind it.
void InjectFailure(DDrawCall call, HRESULT code, s32 count, s32 skip) {
  if (call == DDrawCall::Count || count <= 0) return;
  State().injections[static_cast<size_t>(call)].push_back({code, skip < 0 ? 0 : skip, count});
}

void ClearInjectedFailures() {
  for (auto& list : State().injections) list.clear();
}

HRESULT TakeInjectedFailure(DDrawCall call) {
  if (call == DDrawCall::Count) return DD_OK;
  auto& list = State().injections[static_cast<size_t>(call)];
  if (list.empty()) return DD_OK;
  Injection& first = list.front();
  if (first.skip > 0) {
    --first.skip;
    return DD_OK;
  }
  // Copied out first, because erasing the front entry invalidates the reference.
  HRESULT code = first.code;
  if (first.count != InjectAlways && --first.count <= 0) list.erase(list.begin());
  return code;
}

void LoseAllSurfaces() {
  for (dd::SurfaceObject* s : dd::LiveSurfaces()) s->SetLost();
}

}  // namespace tarvex
