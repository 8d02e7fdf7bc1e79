// The load and save screen's and the best-times ranking's picture pages, the
// save folder, and one sample save slot whose panel shows some emeralds and
// characters.
//
// load00.raw (every cell the screen draws):
//   (0, 0) and (0, 32) 160 x 32   the title strips
//   (255, 0) 1 x 33               the action bar (a column stretched across)
//   (70j, 96) 70 x 20             the actions save, load, reset
//   (180, 67) 72 x 22             the cursor: a frame one texel out from an
//                                 action or a yes/no, its hole the key
//   (0, 180) 238 x 40             the slot frame: its hole is the panel
//                                 under the cursor (3 texels in at the sides,
//                                 2 at the top and bottom)
//   (76, 116) 180 x 25            the question before a save
//   (0, 72) 180 x 24              the question before a load or a reset
//   (160, 27), (160, 47) 70 x 20  yes, no
//   (0, 220) 232 x 36             the slot panel (halves at v 220 and 238)
//   (86 + 19e, 165) 19 x 15       emerald e collected, seven colours; the
//   (219, 165)                    empty socket
//   (86 + 24k, 141) 24 x 24       character 4 + k; (206, 141) a locked one
//   (160, 0) 16 x 16              the empty mark drawn additively (on black)
//   (176, 0) 16 x 16              the same drawn plainly
//
// rank00.raw:
//   (0, 16r) 112 x 16             the row labels, r = 0 to 5
//   (128/152/176/200, 0) 24 x 24  the arrows up, right, down, left drawn
//                                 additively or subtractively (on black)
//   (112/136/160/184, 232) 24 x 24  the same drawn plainly (on the key)
#include <string>

#include "canvas.h"
#include "characters.h"
#include "base/save_block.h"
#include "menu_pictures.h"
#include "sample_tree.h"
#include "slot_pictures.h"
#include "tree_writer.h"

namespace tarvex::mkdata {

namespace {

constexpr Rgb Nothing{0, 0, 0};  // adds or takes away nothing

// The seven emeralds' colours, in emerald order.
const Rgb EmeraldColours[7] = {{40, 200, 90},  {60, 120, 250}, {230, 50, 50}, {240, 210, 40},
                               {180, 80, 230}, {90, 220, 230}, {235, 235, 235}};
// The emerald whose collected icon is the cell at u 86 + 19 j.
constexpr int CellEmerald[7] = {1, 4, 2, 0, 3, 5, 6};

// A cut gem in a 19 x 15 socket.
void Emerald(Canvas& p, int u, int v, Rgb c, bool collected) {
  p.FillRect(u, v, 19, 15, Rgb{20, 20, 30});
  p.FrameRect(u, v, 19, 15, 1, Rgb{90, 90, 110});
  if (!collected) {
    p.Triangle(u + 4, v + 7, u + 9, v + 2, u + 14, v + 7, Rgb{60, 60, 72});
    p.Triangle(u + 4, v + 7, u + 14, v + 7, u + 9, v + 12, Rgb{60, 60, 72});
    return;
  }
  p.Triangle(u + 3, v + 7, u + 9, v + 1, u + 15, v + 7, Mix(c, White, 90));
  p.Triangle(u + 3, v + 7, u + 15, v + 7, u + 9, v + 13, Shade(c, 170));
  p.Set(u + 7, v + 4, White);
}

// A character's head in its colours with its initial, 24 x 24.
void CharacterIcon(Canvas& p, int u, int v, int model) {
  const CharacterLook look = LookOf(model);
  p.FillRect(u, v, 24, 24, Shade(look.body, 70));
  p.FrameRect(u, v, 24, 24, 1, look.body);
  p.Disc(u + 12, v + 10, 8, look.body);
  p.Disc(u + 12, v + 12, 5, look.second);
  p.Text(u + 10, v + 16, std::string(1, look.name[0]), 1, White);
}

void LockedIcon(Canvas& p, int u, int v) {
  p.FillRect(u, v, 24, 24, Rgb{50, 50, 58});
  p.FrameRect(u, v, 24, 24, 1, Rgb{100, 100, 110});
  p.Disc(u + 12, v + 10, 8, Rgb{28, 28, 32});
  p.TextCentred(u + 12, v + 19, "?", 1, White);
}

// A slash through a ring: the mark of a slot with no save.
void EmptyMark(Canvas& p, int u, int v, Rgb back) {
  p.FillRect(u, v, 16, 16, back);
  p.Ring(u + 8, v + 8, 5, 7, Rgb{230, 90, 60});
  p.Line(u + 3, v + 12, u + 12, v + 3, 2, Rgb{230, 90, 60});
}

// The panel of one slot: a plate with sockets where its emeralds and
// characters show (the icons are drawn over it).
void SlotPanel(Canvas& p) {
  p.VerticalGradient(0, 220, 232, 36, Rgb{70, 60, 130}, Rgb{30, 26, 60});
  p.FrameRect(0, 220, 232, 36, 1, Rgb{160, 150, 230});
  p.FillRect(3, 222, 89, 32, Rgb{24, 20, 44});
  p.FillRect(96, 222, 132, 32, Rgb{24, 20, 44});
  p.Text(100, 248, "SAVED GAME", 1, Rgb{180, 170, 240});
}

void Arrow(Canvas& p, int u, int v, int direction, Rgb back, Rgb ink) {
  p.FillRect(u, v, 24, 24, back);
  const int c = 12;
  switch (direction) {
    case 0: p.Triangle(u + 3, v + 18, u + c, v + 4, u + 21, v + 18, ink); break;   // up
    case 1: p.Triangle(u + 6, v + 3, u + 20, v + c, u + 6, v + 21, ink); break;    // right
    case 2: p.Triangle(u + 3, v + 6, u + 21, v + 6, u + c, v + 20, ink); break;    // down
    default: p.Triangle(u + 18, v + 3, u + 4, v + c, u + 18, v + 21, ink); break;  // left
  }
}

Canvas LoadSavePage() {
  Canvas p(256, 256, Rgb{28, 24, 56});
  TitleStrips(p, "LOAD AND SAVE", Rgb{90, 50, 180});
  p.VerticalGradient(255, 0, 1, 33, Rgb{120, 100, 210}, Rgb{40, 30, 90});
  const char* actions[3] = {"SAVE", "LOAD", "RESET"};
  const Rgb actionPlates[3] = {{40, 130, 70}, {50, 90, 170}, {170, 60, 50}};
  for (int j = 0; j < 3; ++j) Label(p, 70 * j, 96, 70, 20, actions[j], actionPlates[j]);
  Frame(p, 180, 67, 72, 22, 1, 1, 1, 1, Yellow);
  Frame(p, 0, 180, 238, 40, 3, 2, 3, 2, Rgb{220, 200, 90});
  Label(p, 76, 116, 180, 25, "SAVE HERE?", Rgb{40, 110, 60});
  Label(p, 0, 72, 180, 24, "ARE YOU SURE?", Rgb{150, 60, 50});
  Label(p, 160, 27, 70, 20, "YES", Rgb{40, 140, 70});
  Label(p, 160, 47, 70, 20, "NO", Rgb{160, 50, 50});
  SlotPanel(p);
  for (int j = 0; j < 7; ++j) Emerald(p, 86 + 19 * j, 165, EmeraldColours[CellEmerald[j]], true);
  Emerald(p, 219, 165, White, false);
  for (int k = 0; k < 5; ++k) CharacterIcon(p, 86 + 24 * k, 141, 4 + k);
  LockedIcon(p, 206, 141);
  EmptyMark(p, 160, 0, Nothing);
  EmptyMark(p, 176, 0, Rgb{40, 36, 70});
  return p;
}

Canvas RankingPage() {
  Canvas p(256, 256, Rgb{40, 28, 20});
  const char* labels[6] = {"BEST LAP", "RACE TIME", "REV LAP", "REV TIME", "BALLOONS", "5 RACERS"};
  const Rgb plates[6] = {{50, 90, 170}, {40, 130, 70}, {120, 60, 160}, {150, 90, 40}, {170, 50, 60}, {60, 130, 140}};
  for (int r = 0; r < 6; ++r) Label(p, 0, 16 * r, 112, 16, labels[r], plates[r]);
  // Up, right, down, left.
  const int softU[4] = {128, 152, 176, 200};
  const int plainU[4] = {112, 136, 160, 184};
  for (int d = 0; d < 4; ++d) {
    Arrow(p, softU[d], 0, d, Nothing, Rgb{200, 200, 120});
    Arrow(p, plainU[d], 232, d, KeyColour, Rgb{240, 220, 60});
  }
  p.TextCentred(128, 160, "BEST TIMES", 3, Rgb{240, 200, 120});
  return p;
}

// Defaults as the game's start-up writes them, then a course won, two
// characters freed, three emeralds and a few faster times of character 0.
SaveBlockRecord SampleSlot() {
  constexpr int fps = 30;
  SaveBlockRecord b{};
  const s32 courseStates[5] = {2, 1, 1, 1, 0};
  const s32 characterStates[10] = {2, 2, 2, 2, 2, 0, 2, 0, 0, 0};
  for (int i = 0; i < 5; ++i) b.courseState[i] = courseStates[i];
  for (int i = 0; i < 10; ++i) b.characterState[i] = characterStates[i];
  b.emeraldState[0] = b.emeraldState[2] = b.emeraldState[5] = 2;
  constexpr s32 courseRowSeconds[8] = {360, 120, 360, 360, 120, 120, 600, 600};
  constexpr s32 characterRowSeconds[8] = {360, 120, 360, 120, 360, 120, 600, 600};
  for (int row = 0; row < 8; ++row) {
    for (int c = 0; c < 5; ++c) {
      b.courseRecord[row][c] = courseRowSeconds[row] * fps;
      for (CharacterRecordEntry& rec : b.characterRecord) rec.rows[row][c] = characterRowSeconds[row] * fps;
    }
  }
  b.characterRecord[0].rows[0][0] = 3723;  // 1:02.05 over the island
  b.characterRecord[0].rows[1][0] = 1290;  // 0:21.50
  b.RaceCount = 4;
  return b;
}

}  // namespace

bool WriteSlotScreens(const std::string& root) {
  bool ok = WritePage(root, "bin\\option\\load00.raw", LoadSavePage());
  ok = ok && WritePage(root, "bin\\option\\rank00.raw", RankingPage());
  u8 image[SaveBlockSize];
  SaveBlockToBytes(SampleSlot(), image);
  ok = ok && WriteTreeFile(root, "save\\r03.sav", std::vector<u8>(image, image + SaveBlockSize));
  return ok;
}

}  // namespace tarvex::mkdata
