// The pictures of the front-end screens: the menu background, the logo and
// title wallpapers, the renderer choice panel and the picture pages of the
// mode, time-attack, multiplayer, join, character and course screens. Every
// cell a screen draws holds its own readable content (captions as text,
// items as pictures with a word, portraits in each character's colours);
// the colour key appears only where the screen means a hole (inside the
// cursor and highlight frames, around the marks and the won animation).
#pragma once

#include <string>

#include "canvas.h"
#include "course_plan.h"

namespace tarvex::mkdata {

// general\tarvex.raw and general\tarvex.bit: one grey picture in the three
// levels of the 8-bit mask (blue 134, 158 and 190), so that the tinted
// background shows the same pattern at every colour depth.
Canvas MenuBackgroundPage();

// The 640 x 480 logo and title wallpapers.
Canvas OrviLogoPicture();
Canvas QuillhavenLogoPicture();
Canvas TitleWallpaperPicture();

// The renderer choice panel (general\switch00.raw).
Canvas SwitchPage();

// The screens' picture pages (bin\option\...).
Canvas ModeMenuPage();         // smode00
Canvas TimeAttackMenuPage();   // stamod00
Canvas MultiplayerMenuPage();  // smpmod00
Canvas JoinPage();             // mp00
Canvas CharacterSelectPage();  // schar00
// scrse00; plans[c - 1] is the plan of course c.
Canvas CourseSelectPage(const CoursePlan* plans);
Canvas CourseWonFrames();      // scrse01

// Parts the screens' pages share:
// the screen's title across a 320 x 32 banner, kept as its two halves, the
// strips (0, 0, 160 x 32) and (0, 32, 160 x 32);
void TitleStrips(Canvas& page, const std::string& title, Rgb base);
// a caption strip (192 x 16) at (u, v): the text white on a dark bar;
void Caption(Canvas& page, int u, int v, const std::string& text, Rgb accent);
// a text label of w x h: a plate with the text in white;
void Label(Canvas& page, int u, int v, int w, int h, const std::string& text, Rgb plate);
// a cursor or highlight frame whose hole (inside the margins left, top,
// right and bottom) is the colour key.
void Frame(Canvas& page, int u, int v, int w, int h, int left, int top, int right, int bottom, Rgb colour);

}  // namespace tarvex::mkdata
