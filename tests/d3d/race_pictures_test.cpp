// Pictures of the Direct3D renderer read back from the device (OpenGL on
// Mesa) in races of the game started in it: every sprite emitter shows a
// lopsided cell the right way round (not mirrored, not flipped), every
// character's shadow lies where the racer pass must lay it and darkens the
// floor as a round blob, and a race of character 3 in rain on the city
// shows its shadow as a dark disc and the rain as thin drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/ambient_sprites.h"
#include "d3d/buckets.h"
#include "d3d/rects_2d.h"
#include "d3d/sprites.h"
#include "d3d/tex_coords.h"
#include "d3d/texture_pages.h"
#include "d3d/weather_particles.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "headless_race.h"
#include "platform/d3d_trace.h"
#include "platform/machine_profile.h"
#include "race/cameras/cameras.h"
#include "race/effects/ambient_particles.h"
#include "race/effects/racer_effects.h"
#include "race/effects/weather.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "softrender/grab_game_fixture.h"
#include "support/racer_shadow_scene.h"

namespace tarvex {
namespace {

using testing::ExpectedShadow;
using testing::RgbFrame;

constexpr u16 kKey565 = 0x07E0;

// The back buffer as the device drew it, as R, G, B bytes.
RgbFrame ReadBackBuffer() {
  RgbFrame f;
  IDirectDrawSurface3* back = d3dappi.lpBackBuffer;
  DDSURFACEDESC d{};
  d.dwSize = sizeof d;
  if (back == nullptr || back->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) return f;
  f.width = static_cast<s32>(d.dwWidth);
  f.height = static_cast<s32>(d.dwHeight);
  f.rgb.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height) * 3);
  for (s32 y = 0; y < f.height; ++y) {
    const u8* row = static_cast<const u8*>(d.lpSurface) + static_cast<size_t>(y) * static_cast<size_t>(d.lPitch);
    for (s32 x = 0; x < f.width; ++x) {
      u16 p;
      std::memcpy(&p, row + 2 * x, 2);
      u8* out = &f.rgb[(static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)) * 3];
      out[0] = static_cast<u8>(((p >> 11) & 31) * 255 / 31);
      out[1] = static_cast<u8>(((p >> 5) & 63) * 255 / 63);
      out[2] = static_cast<u8>((p & 31) * 255 / 31);
    }
  }
  back->Unlock(nullptr);
  return f;
}

// The device texture of a page, its texels overwritten while an edit lives
// and put back after it.
class PageEdit {
 public:
  explicit PageEdit(s32 page) : surface_(d3dappi.lpTextureSurf[page]) {
    if (surface_ == nullptr || !Lock()) return;
    saved_.resize(static_cast<size_t>(pitch_) * 256);
    std::memcpy(saved_.data(), bits_, saved_.size());
    surface_->Unlock(nullptr);
  }
  ~PageEdit() {
    if (saved_.empty() || !Lock()) return;
    std::memcpy(bits_, saved_.data(), saved_.size());
    surface_->Unlock(nullptr);
  }
  PageEdit(const PageEdit&) = delete;
  PageEdit& operator=(const PageEdit&) = delete;

  bool Valid() const { return !saved_.empty(); }
  // Texels (x, y) of the cell at (u, v), w x h, set to colour(x, y).
  void Paint(s32 u, s32 v, s32 w, s32 h, const std::function<u16(s32, s32)>& colour) {
    if (saved_.empty() || !Lock()) return;
    for (s32 y = 0; y < h; ++y) {
      for (s32 x = 0; x < w; ++x) {
        const u16 c = colour(x, y);
        std::memcpy(bits_ + static_cast<size_t>(v + y) * static_cast<size_t>(pitch_) + 2 * static_cast<size_t>(u + x), &c, 2);
      }
    }
    surface_->Unlock(nullptr);
  }
  // Blank sets the cell's texels to the key; Restore puts back every texel
  // the page was loaded with.
  void Blank(s32 u, s32 v, s32 w, s32 h) { Paint(u, v, w, h, [](s32, s32) { return kKey565; }); }
  void Restore() {
    if (saved_.empty() || !Lock()) return;
    std::memcpy(bits_, saved_.data(), saved_.size());
    surface_->Unlock(nullptr);
  }

 private:
  bool Lock() {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    if (surface_->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return false;
    bits_ = static_cast<u8*>(d.lpSurface);
    pitch_ = d.lPitch;
    return d.ddpfPixelFormat.dwRGBBitCount == 16;
  }

  IDirectDrawSurface3* surface_;
  u8* bits_ = nullptr;
  LONG pitch_ = 0;
  std::vector<u8> saved_;
};

class D3DRacePicturesTest : public testing::GrabGameTest {
 protected:
  static void SetUpTestSuite() {
    // The machine as it comes, whatever an earlier test of the process made
    // of it.
    InstallDefaultMachineProfile();
    StartGame(16, "d3dpictures", /*direct3d=*/true);
  }
  void SetUp() override {
    GrabGameTest::SetUp();
    ASSERT_EQ(RenderMode, RENDER_D3D) << "the game did not start in the Direct3D renderer";
  }
  void TearDown() override {
    RaceSteps.RenderRace = GameRaceFrameSteps.RenderRace;
    hook_ = nullptr;
    GrabGameTest::TearDown();
  }

  // Runs the race undrawn to race frame `frame`, then draws that frame
  // through `draw` (which calls the game's own race drawing as it needs).
  static void DrawFrameThrough(racerun::HeadlessRace& race, s64 frame, std::function<void()> draw) {
    SkipFrames = 0x3FFFFFFF;
    while (race.Running() && race.RaceFrames() < frame) race.Advance();
    SkipFrames = 0;
    ASSERT_TRUE(race.Running()) << race.Reason();
    hook_ = std::move(draw);
    RaceSteps.RenderRace = [] { hook_(); };
    race.Advance();
    RaceSteps.RenderRace = GameRaceFrameSteps.RenderRace;
    hook_ = nullptr;
  }

  static inline std::function<void()> hook_;
};

// --- sprites -------------------------------------------------------------------

// A lopsided cell: red top left, blue top right, green bottom left (not the
// key's), white bottom right.
constexpr u16 kQuarter565[4] = {0xF800, 0x001F, 0x0500, 0xFFFF};
u16 LopsidedTexel(s32 x, s32 y, s32 w, s32 h) { return kQuarter565[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)]; }

struct SpriteCase {
  const char* name;
  s32 u, v, w, h;  // the cell it samples
  u32 alpha;       // its near alpha
  std::function<void(s32 page)> draw;
};

// Which quarter of the lopsided cell pixel `p` shows, drawn at `alpha` over
// `background`: the quarter whose blended colour lies nearest.
int QuarterShown(const u8* p, const u8* background, u32 alpha) {
  int best = -1;
  double bestDistance = 1e9;
  for (int q = 0; q < 4; ++q) {
    const u16 t = kQuarter565[q];
    const double texel[3] = {((t >> 11) & 31) / 31.0, ((t >> 5) & 63) / 63.0, (t & 31) / 31.0};
    double d = 0;
    for (int c = 0; c < 3; ++c) {
      const double a = alpha / 255.0;
      const double want = 255.0 * texel[c] * (224.0 / 255.0) * a + background[c] * (1.0 - a);
      d += (want - p[c]) * (want - p[c]);
    }
    if (d < bestDistance) bestDistance = d, best = q;
  }
  return best;
}

TEST_F(D3DRacePicturesTest, EverySpriteEmitterShowsALopsidedCellTheRightWayRound) {
  racerun::Options o;
  o.course = 1;
  o.racers = 1;
  o.players = 1;
  const racerun::PadScript script;
  racerun::HeadlessRace race(o, script);
  SkipFrames = 0x3FFFFFFF;
  while (race.Running() && race.RaceFrames() < 2) race.Advance();
  SkipFrames = 0;
  ASSERT_TRUE(race.Running()) << race.Reason();
  const s32 effects = TPageRole[TPSLOT_EFFECTS];
  ASSERT_EQ(d3dappi.TextureStatus[effects], D3DTEXTURE_STATUS_READY);

  testing::SavedGlobals kept;
  kept.KeepAll(ViewClipLeft, ViewClipRight, ViewClipTop, ViewClipBottom, ViewScaleX, ViewScaleY, ViewCentreX,
               ViewCentreY, CameraMatrix, CameraPos, CameraPosFx, FarClipZ, FarClipZf, EffectCycle16, AuraPhase,
               FrameCounters, WeatherParticles, WeatherSplit, Particles, AmbientParticles);
  ViewClipLeft = 0, ViewClipTop = 0, ViewClipRight = 639, ViewClipBottom = 479;
  ViewScaleX = ViewScaleY = 512;
  ViewCentreX = 320, ViewCentreY = 240;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) CameraMatrix[r][c] = r == c ? 4096 : 0;
  }
  std::fill(std::begin(CameraPos), std::end(CameraPos), 0);
  std::fill(std::begin(CameraPosFx), std::end(CameraPosFx), 0);
  FarClipZ = 8000;
  FarClipZf = 8000.0f;
  EffectCycle16 = 0;
  std::fill(std::begin(FrameCounters), std::end(FrameCounters), 0);
  Racer& racer = Players[0];
  racer.x = 0, racer.y = 0, racer.z = 250 << 12;

  const SpriteCase cases[] = {
      {"world sprite", 0, 0, 16, 16, 255, [](s32) { D3D_DrawWorldSprite(0, 0, 100); }},
      {"item icon", 0, 144, 64, 32, 255, [](s32) { D3D_DrawRacerItemIcon(&Players[0], 0, 1); }},
      {"kept magnet", 128, 176, 64, 64, 128, [](s32) { D3D_DrawRacerStatusSprite(&Players[0], 0, -1, 0); }},
      {"surface sprite", 96, 48, 48, 48, 255, [](s32) { D3D_DrawRacerSurfaceSprite(&Players[0], 0, 0); }},
      {"particle", 192, 208, 16, 16, 255,
       [](s32 page) {
         for (Particle& other : Particles) other.life = 0;
         Particle& p = Particles[0];
         p = Particle{};
         p.life = 10;
         p.z = 200 << 8;
         p.halfSize = 30;
         p.firstU = 192, p.rowV = 208;
         p.page = static_cast<u8>(page);
         p.cellSize = 16;
         D3D_DrawAnimSprites(Particles);
         p.life = 0;
       }},
      {"weather drop", 128, 176, 64, 64, 192,
       [](s32 page) {
         WeatherSplit[0] = 0;
         WeatherSplit[1] = 1;
         WeatherParticle& p = WeatherParticles[0];
         p = WeatherParticle{};
         p.z = 150 << 8;
         p.halfWidth = p.halfHeight = 30;
         p.u = 128, p.v = 176;
         p.cellWidth = p.cellHeight = 64;
         p.page = static_cast<u8>(page);
         D3D_DrawWeatherParticles(0);
       }},
      {"ambient particle", 224, 144, 32, 32, 255,
       [](s32 page) {
         for (AmbientParticle& p : AmbientParticles) p.active = 0;
         AmbientParticle& p = AmbientParticles[0];
         p = AmbientParticle{};
         p.active = 1, p.life = 1;
         p.flags = POLY_SPRITE;
         p.z = 150 << 8;
         p.halfWidth = p.halfHeight = 30;
         p.u = 224, p.v = 144;
         p.cellSize = 32;
         p.page = static_cast<u8>(page);
         D3D_DrawAmbientParticles();
         p.active = 0;
       }},
      {"2D rectangle", 0, 112, 64, 32, 255,
       [](s32 page) { D3D_AddRect2D(200, 160, 5.0f, 256, 128, page, 0, 112, 64, 32, 0xFFE0E0E0); }},
  };
  // The cells lie apart on the page.
  PageEdit edit(effects);
  ASSERT_TRUE(edit.Valid());
  for (const SpriteCase& c : cases) {
    edit.Paint(c.u, c.v, c.w, c.h, [&c](s32 x, s32 y) { return LopsidedTexel(x, y, c.w, c.h); });
  }
  for (const SpriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    D3D_BeginFrame();
    D3DRECT all{0, 0, 640, 480};
    ASSERT_EQ(d3dappi.lpD3DViewport->Clear(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), DD_OK);
    c.draw(effects);
    D3D_EndFrame();
    const RgbFrame f = ReadBackBuffer();
    ASSERT_EQ(f.width, 640);
    const u8* background = f.At(0, 0);
    // The sprite: every pixel that is not the background.
    s32 left = f.width, right = -1, top = f.height, bottom = -1;
    for (s32 y = 0; y < f.height; ++y) {
      for (s32 x = 0; x < f.width; ++x) {
        if (std::memcmp(f.At(x, y), background, 3) == 0) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right - left, 30) << "no sprite drawn";
    ASSERT_GE(bottom - top, 14) << "no sprite drawn";
    // Each quarter's middle shows that quarter of the cell.
    const s32 xs[2] = {left + (right - left) / 4, right - (right - left) / 4};
    const s32 ys[2] = {top + (bottom - top) / 4, bottom - (bottom - top) / 4};
    for (int q = 0; q < 4; ++q) {
      EXPECT_EQ(QuarterShown(f.At(xs[q & 1], ys[q >> 1]), background, c.alpha), q)
          << "quarter " << q << " at " << xs[q & 1] << "," << ys[q >> 1];
    }
  }
}

// --- shadows -------------------------------------------------------------------

// The cells of the Direct3D racer shadows: (0, 48) for most characters,
// (224, 176) for characters 3 and 8, 32 x 32 each.
constexpr s32 kShadowCells[2][2] = {{0, 48}, {224, 176}};

struct ShadowFrame {
  RgbFrame shadowed, plain;
  std::vector<ExpectedShadow> expected;
  std::vector<D3DTraceEvent> trace;
};

// Draws the frame twice, the shadow cells blanked the first time, with
// racers 1 to count - 1 stood ahead of racer 0.
void DrawShadowFrame(int count, ShadowFrame& out) {
  testing::StandRacersAheadOfTheFirst(count);
  PageEdit edit(TPageRole[TPSLOT_EFFECTS]);
  for (const auto& cell : kShadowCells) edit.Blank(cell[0], cell[1], 32, 32);
  GameRaceFrameSteps.RenderRace();
  out.plain = ReadBackBuffer();
  edit.Restore();
  D3DTraceStart();
  GameRaceFrameSteps.RenderRace();
  out.trace = D3DTraceStop();
  out.shadowed = ReadBackBuffer();
  // The one view's camera, as the frame left it.
  SetViewport(&ViewRecords[0]);
  SetCamera(&CameraRecords[0], 0);
  out.expected.clear();
  for (int k = 0; k < count; ++k) out.expected.push_back(testing::ExpectShadow(Players[k]));
}

// The racer shadows among the traced draws: the quad on the effects page
// whose cell is the character's, at three quarters opacity, lit 0xE0, with
// its corners where the square must lie. What is wrong, or "".
std::string CheckTracedShadow(const std::vector<D3DTraceEvent>& trace, const ExpectedShadow& e, int type) {
  const s32 effects = TPageRole[TPSLOT_EFFECTS];
  const s32 u = type == 3 || type == 8 ? 224 : 0, v = type == 3 || type == 8 ? 176 : 48;
  const float tu[4] = {u / 256.0f, (u + 32) / 256.0f, (u + 32) / 256.0f, u / 256.0f};
  const float tv[4] = {v / 256.0f, v / 256.0f, (v + 32) / 256.0f, (v + 32) / 256.0f};
  int cells = 0;
  for (const D3DTraceEvent& ev : trace) {
    if (ev.kind != D3DTraceEvent::Kind::Draw || ev.textureHandle != d3dappi.TextureHandle[effects]) continue;
    // Every run of four vertices: the bucket may hold triangles too.
    for (size_t b = 0; b + 4 <= ev.vertices.size(); ++b) {
      const D3DTLVERTEX* q = &ev.vertices[b];
      bool cell = true, placed = true;
      for (int k = 0; k < 4; ++k) {
        cell = cell && q[k].tu == tu[k] && q[k].tv == tv[k] && q[k].color == 0xC0E0E0E0u;
        placed = placed && std::abs(q[k].sx - e.sx[k]) <= e.slack && std::abs(q[k].sy - e.sy[k]) <= e.slack;
      }
      cells += cell;
      if (cell && placed) return "";
    }
  }
  std::ostringstream s;
  s << "no shadow quad of cell (" << u << ", " << v << ") at (" << e.sx[0] << ", " << e.sy[0] << ") ("
    << e.sx[1] << ", " << e.sy[1] << ") (" << e.sx[2] << ", " << e.sy[2] << ") (" << e.sx[3] << ", " << e.sy[3]
    << "); " << cells << " quads of the cell elsewhere";
  return s.str();
}

TEST_F(D3DRacePicturesTest, EveryCharactersShadowLiesUnderItAndDarkensTheFloorAsADisc) {
  for (int first : {0, 5}) {
    SCOPED_TRACE("characters " + std::to_string(first) + " to " + std::to_string(first + 4));
    racerun::Options o;
    o.course = 1;
    o.racers = 5;
    o.players = 1;
    o.weather = 0;
    for (int k = 0; k < 5; ++k) o.chars[k] = first + k;
    const racerun::PadScript standStill;
    racerun::HeadlessRace race(o, standStill);
    ShadowFrame frame;
    DrawFrameThrough(race, 30, [&frame] { DrawShadowFrame(5, frame); });
    ASSERT_EQ(frame.shadowed.width, 640);
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE("racer " + std::to_string(k) + ", character " + std::to_string(Players[k].type));
      ASSERT_EQ(Players[k].type, first + k);
      EXPECT_EQ(CheckTracedShadow(frame.trace, frame.expected[k], Players[k].type), "");
    }
    EXPECT_EQ(testing::CheckShadowPixels(frame.shadowed, frame.plain, frame.expected, 12), "");
  }
}

// --- character 3 in rain on the city -----------------------------------------------

TEST_F(D3DRacePicturesTest, CharacterThreeInRainOnTheCityCastsADarkDiscAndTheRainFallsAsThinDrops) {
  racerun::Options o;
  o.course = 2;
  o.racers = 2;
  o.players = 1;
  o.weather = 1;
  o.chars[0] = 3;
  o.chars[1] = 8;
  const racerun::PadScript standStill;
  racerun::HeadlessRace race(o, standStill);
  ShadowFrame frame;
  RgbFrame dry;
  std::vector<D3DTraceEvent> drops;
  DrawFrameThrough(race, 40, [&] {
    {
      // Once without the rain's cell.
      testing::StandRacersAheadOfTheFirst(2);
      PageEdit edit(TPageRole[TPSLOT_EFFECTS]);
      edit.Blank(128, 176, 64, 64);
      GameRaceFrameSteps.RenderRace();
      dry = ReadBackBuffer();
    }
    DrawShadowFrame(2, frame);
  });
  ASSERT_EQ(frame.shadowed.width, 640);
  ASSERT_EQ(Weather, 1);
  // The shadows: character 3's of cell (224, 176), a dark disc under it and
  // no dark square round it; character 8's likewise.
  for (int k = 0; k < 2; ++k) EXPECT_EQ(CheckTracedShadow(frame.trace, frame.expected[k], Players[k].type), "");
  EXPECT_EQ(testing::CheckShadowPixels(frame.shadowed, frame.plain, frame.expected, 12), "");

  // The drops: the effects page's quads of cell (128, 176). Each shows the
  // scene through its body and changes only a thin streak and rim of it.
  const s32 effects = TPageRole[TPSLOT_EFFECTS];
  int seen = 0, changedAll = 0;
  for (const D3DTraceEvent& ev : frame.trace) {
    if (ev.kind != D3DTraceEvent::Kind::Draw || ev.textureHandle != d3dappi.TextureHandle[effects]) continue;
    for (size_t b = 0; b + 4 <= ev.vertices.size(); ++b) {
      const D3DTLVERTEX* q = &ev.vertices[b];
      if (q[0].tu != TexCoordTable[128] || q[0].tv != TexCoordTable[176] || q[2].tu != TexCoordTable[191]) continue;
      const s32 left = std::max(0, static_cast<s32>(q[0].sx)), right = std::min(639, static_cast<s32>(q[2].sx));
      const s32 top = std::max(0, static_cast<s32>(q[0].sy)), bottom = std::min(479, static_cast<s32>(q[2].sy));
      if (right - left < 12 || bottom - top < 12) continue;
      int changed = 0, area = 0;
      for (s32 y = top; y <= bottom; ++y) {
        for (s32 x = left; x <= right; ++x) {
          ++area;
          changed += std::memcmp(frame.shadowed.At(x, y), dry.At(x, y), 3) != 0;
        }
      }
      ++seen;
      changedAll += changed;
      EXPECT_LE(changed * 10, area * 4) << "a drop " << right - left + 1 << " x " << bottom - top + 1 << " at "
                                         << left << "," << top << " changes " << changed << " of its " << area
                                         << " pixels";
    }
  }
  EXPECT_GE(seen, 3) << "no drops of some size in view";
  EXPECT_GT(changedAll, 0) << "the rain does not show";
}

}  // namespace
}  // namespace tarvex
