// The files of the front-end screens: the menu background and its 8-bit
// mask, the logo and title wallpapers, the title scene with its card page
// and the product's emblem picture, the renderer choice panel, the menu
// scene with its model page, the picture pages of the selection screens,
// the load and save and ranking pages with the save folder, the options
// and controls pages, the pictures of the ending and the credits, and the
// network lobby's font page.
#include <string>

#include "assets/file_formats.h"
#include "course_plan.h"
#include "credits_pictures.h"
#include "emblem_map.h"
#include "lobby_picture.h"
#include "menu_pictures.h"
#include "menu_scenes.h"
#include "result_pictures.h"
#include "sample_tree.h"
#include "option_pictures.h"
#include "slot_pictures.h"
#include "tree_writer.h"

namespace tarvex::mkdata {

bool WriteFrontEnd(const std::string& root) {
  CoursePlan plans[CourseCount];
  for (int c = 1; c <= CourseCount; ++c) plans[c - 1] = MakeCoursePlan(c);
  const Canvas background = MenuBackgroundPage();
  bool ok = WritePage(root, TarvexPageFile, background);
  ok = ok && WritePicture(root, BlueScaleFile, background);
  ok = ok && WritePicture(root, OrviLogoWallpaper, OrviLogoPicture());
  ok = ok && WritePicture(root, QuillhavenLogoWallpaper, QuillhavenLogoPicture());
  ok = ok && WritePicture(root, TitleWallpaper, TitleWallpaperPicture());
  ok = ok && WriteTreeFile(root, "bin\\titles\\titles3.bin", WriteGeometryFile(TitleScene()));
  ok = ok && WritePage(root, "bin\\titles\\titles00.raw", TitleScenePage());
  ok = ok && WritePicture(root, "bin\\emap\\tarvex.raw", EmblemEnvironmentMap(0));
  ok = ok && WritePage(root, "general\\switch00.raw", SwitchPage());
  ok = ok && WriteTreeFile(root, "bin\\option\\option3.bin", WriteGeometryFile(MenuScene(plans)));
  ok = ok && WritePage(root, "bin\\option\\option00.raw", MenuScenePage());
  ok = ok && WritePage(root, "bin\\option\\smode00.raw", ModeMenuPage());
  ok = ok && WritePage(root, "bin\\option\\stamod00.raw", TimeAttackMenuPage());
  ok = ok && WritePage(root, "bin\\option\\smpmod00.raw", MultiplayerMenuPage());
  ok = ok && WritePage(root, "bin\\option\\mp00.raw", JoinPage());
  ok = ok && WritePage(root, "bin\\option\\schar00.raw", CharacterSelectPage());
  ok = ok && WritePage(root, "bin\\option\\scrse00.raw", CourseSelectPage(plans));
  ok = ok && WritePage(root, "bin\\option\\scrse01.raw", CourseWonFrames());
  ok = ok && WritePage(root, "bin\\option\\net00.raw", LobbyPage());
  ok = ok && WriteResultPictures(root);
  ok = ok && WriteSlotScreens(root);
  ok = ok && WriteCreditsPictures(root);
  ok = ok && WriteOptionScreens(root);
  return ok;
}

}  // namespace tarvex::mkdata
