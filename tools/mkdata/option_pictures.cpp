// The options screen's three picture pages, every cell the screen draws
// holding its own word:
//
// opt00.raw
//   (0, 0) and (0, 32) 160 x 32   the title strips
//   (0, 64 + 16i) 128 x 16        labels of the main page's items 0-7, then
//                                 (0, 192) the quit question and (0, 208)
//                                 translucency
//   (128, 64 + 16i) 128 x 16      labels of the game page's items 8-15
//                                 (i = 7: back, shared by three pages)
//   (192, 16v) 64 x 16            the weather values
//   (192, 192 + 16v)              the split values; (192, 224 + 16v) off, on
//   (128, 192 + 16v)              the quit answers no, yes
//   (0, 236) 132 x 20             the cursor bar: a frame whose hole is the key
// opt01.raw
//   (0, 16v) 64 x 16              difficulty values; (0, 48 + 16v) draw
//                                 distances; (0, 128 + 16v) view sizes;
//                                 (0, 208 + 16v) colour depths
//   (12d, 240) 12 x 16            the digits
//   (128, 16i) 128 x 16           labels of the sound, graphics and controls
//                                 items
// ctrl00.raw
//   (0, 0), (64, 0) 64 x 12       the column headers (one label, two halves)
//   (0, 12 + 12k) 128 x 12        the ten actions, a name and a dotted lead
//   (128, 24) 64 x 12             "shift", the left half of a pad row
//   (128, 56 + 16j) 64 x 16       the titles of game pads 1-4
//   (192, 56), (192, 74) 64 x 18  the players' side pictures
//   (220, 107) 36 x 13            the escape hint
//   (128, 120) 32 x 12            the mark of the key awaited
//   (32 (k mod 8), 132 + 12 (k div 8)) 32 x 12  the names of the 83 keys
//                                 (the last three at (160/192/224, 120))
#include <string>

#include "canvas.h"
#include "menu_pictures.h"
#include "option_pictures.h"
#include "tree_writer.h"

namespace tarvex::mkdata {

namespace {

const Rgb OptionPlate{40, 70, 120};
const Rgb ValuePlate{30, 100, 80};
const Rgb ControlPlate{60, 50, 110};

// A label whose text shrinks to the smaller font when the larger does not
// fit.
void FitLabel(Canvas& p, int u, int v, int w, int h, const std::string& text, Rgb plate) {
  p.FillRect(u, v, w, h, plate);
  p.FrameRect(u, v, w, h, 1, Shade(plate, 160));
  const int scale = Canvas::TextWidth(text, 2) <= w - 2 && h >= 16 ? 2 : 1;
  p.TextCentred(u + w / 2, v + h / 2, text, scale, White);
}

Canvas OptionsPage0() {
  Canvas p(256, 256, Rgb{20, 30, 50});
  TitleStrips(p, "OPTIONS", Rgb{40, 80, 140});
  const char* mainItems[8] = {"BEST TIMES", "LOAD SAVE", "GRAPHICS", "SOUND", "CONTROLS", "GAME", "QUIT", "EXIT"};
  for (int i = 0; i < 8; ++i) FitLabel(p, 0, 64 + 16 * i, 128, 16, mainItems[i], OptionPlate);
  FitLabel(p, 0, 192, 128, 16, "QUIT GAME?", Rgb{130, 50, 50});
  FitLabel(p, 0, 208, 128, 16, "BLENDING", OptionPlate);
  const char* gameItems[8] = {"DIFFICULTY", "GHOST", "WEATHER", "CATCH UP", "SPARKLES", "MINI MAP", "SPLIT", "BACK"};
  for (int i = 0; i < 8; ++i) FitLabel(p, 128, 64 + 16 * i, 128, 16, gameItems[i], OptionPlate);
  const char* weather[4] = {"RANDOM", "CLEAR", "RAIN", "SNOW"};
  for (int v = 0; v < 4; ++v) FitLabel(p, 192, 16 * v, 64, 16, weather[v], ValuePlate);
  FitLabel(p, 192, 192, 64, 16, "ACROSS", ValuePlate);
  FitLabel(p, 192, 208, 64, 16, "DOWN", ValuePlate);
  FitLabel(p, 192, 224, 64, 16, "OFF", Rgb{110, 50, 50});
  FitLabel(p, 192, 240, 64, 16, "ON", Rgb{40, 120, 60});
  FitLabel(p, 128, 192, 64, 16, "NO", Rgb{110, 50, 50});
  FitLabel(p, 128, 208, 64, 16, "YES", Rgb{40, 120, 60});
  Frame(p, 0, 236, 132, 20, 2, 2, 2, 2, Yellow);
  return p;
}

Canvas OptionsPage1() {
  Canvas p(256, 256, Rgb{20, 30, 50});
  const char* difficulty[3] = {"EASY", "NORMAL", "HARD"};
  for (int v = 0; v < 3; ++v) FitLabel(p, 0, 16 * v, 64, 16, difficulty[v], ValuePlate);
  for (int v = 0; v < 5; ++v) FitLabel(p, 0, 48 + 16 * v, 64, 16, "FAR " + Number(v + 1), ValuePlate);
  for (int v = 0; v < 5; ++v) FitLabel(p, 0, 128 + 16 * v, 64, 16, "SIZE " + Number(v + 1), ValuePlate);
  FitLabel(p, 0, 208, 64, 16, "8 BIT", ValuePlate);
  FitLabel(p, 0, 224, 64, 16, "16 BIT", ValuePlate);
  for (int d = 0; d < 10; ++d) {
    p.FillRect(12 * d, 240, 12, 16, ValuePlate);
    p.TextCentred(12 * d + 6, 248, Number(d), 2, White);
  }
  const char* labels[16] = {"",           "SOUND TEST", "CD TEST",   "VOCALS",    "SFX VOLUME", "CD MUSIC",
                            "RESOLUTION", "INTERLACE",  "DRAW DIST", "VIEW SIZE", "GOURAUD",    "SHOW KEYS",
                            "PLAYER 1",   "PLAYER 2",   "GAME PAD",  "COLOURS"};
  for (int i = 1; i < 16; ++i) FitLabel(p, 128, 16 * i, 128, 16, labels[i], OptionPlate);
  return p;
}

// The key names in the order of their cells.
const char* const KeyNames[83] = {
    "1",     "2",     "3",     "4",     "5",     "6",     "7",     "8",     "9",     "0",     "-",
    "=",     "BKSP",  "TAB",   "Q",     "W",     "E",     "R",     "T",     "Y",     "U",     "I",
    "O",     "P",     "LBRAC", "RBRAC", "ENTER", "A",     "S",     "D",     "F",     "G",     "H",
    "J",     "K",     "L",     "SEMI",  "QUOTE", "GRAVE", "LSHFT", "\\",    "Z",     "X",     "C",
    "V",     "B",     "N",     "M",     ",",     ".",     "/",     "RSHFT", "LCTRL", "LALT",  "SPACE",
    "RALT",  "RCTRL", "INS",   "DEL",   "HOME",  "END",   "PGUP",  "PGDN",  "UP",    "DOWN",  "LEFT",
    "RIGHT", "KP/",   "KP*",   "KP-",   "KP+",   "KP7",   "KP8",   "KP9",   "KP4",   "KP5",   "KP6",
    "KP1",   "KP2",   "KP3",   "KP0",   "KP.",   "KPENT"};

void KeyName(Canvas& p, int u, int v, const std::string& name) {
  p.FillRect(u, v, 32, 12, Rgb{30, 30, 40});
  p.FrameRect(u, v, 32, 12, 1, Rgb{120, 120, 150});
  p.TextCentred(u + 16, v + 6, name, 1, White);
}

Canvas ControlsPage() {
  Canvas p(256, 256, Rgb{20, 20, 36});
  // Labels 128 wide that the screen draws as two 64-wide halves.
  FitLabel(p, 0, 0, 64, 12, "ACTION", ControlPlate);
  FitLabel(p, 64, 0, 64, 12, "KEY/BUTTON", ControlPlate);
  const char* actions[10] = {"START", "LEFT", "RIGHT", "UP", "DOWN", "A", "B", "L", "R", "X"};
  for (int k = 0; k < 10; ++k) {
    FitLabel(p, 0, 12 + 12 * k, 64, 12, actions[k], ControlPlate);
    p.FillRect(64, 12 + 12 * k, 64, 12, Rgb{30, 26, 56});
    for (int x = 68; x < 124; x += 6) p.FillRect(x, 12 + 12 * k + 5, 2, 2, Rgb{150, 140, 200});
  }
  FitLabel(p, 128, 24, 64, 12, "SHIFT", ControlPlate);
  for (int j = 0; j < 4; ++j) FitLabel(p, 128, 56 + 16 * j, 64, 16, "PAD " + Number(j + 1), Rgb{90, 60, 30});
  FitLabel(p, 192, 56, 64, 18, "PLAYER 1", Rgb{40, 90, 160});
  FitLabel(p, 192, 74, 64, 18, "PLAYER 2", Rgb{160, 60, 50});
  // The escape hint pulses brighter than its picture in software (up to
  // about 1.7 times); on a plate as dark as the other labels' its word stays
  // readable at the brightest.
  FitLabel(p, 220, 107, 36, 13, "ESC", ControlPlate);
  p.FillRect(128, 120, 32, 12, Yellow);
  p.TextCentred(144, 126, "?", 1, Black);
  for (int k = 0; k < 83; ++k) {
    if (k < 80) {
      KeyName(p, 32 * (k % 8), 132 + 12 * (k / 8), KeyNames[k]);
    } else {
      KeyName(p, 160 + 32 * (k - 80), 120, KeyNames[k]);
    }
  }
  return p;
}

}  // namespace

bool WriteOptionScreens(const std::string& root) {
  bool ok = WritePage(root, "bin\\option\\opt00.raw", OptionsPage0());
  ok = ok && WritePage(root, "bin\\option\\opt01.raw", OptionsPage1());
  ok = ok && WritePage(root, "bin\\option\\ctrl00.raw", ControlsPage());
  return ok;
}

}  // namespace tarvex::mkdata
