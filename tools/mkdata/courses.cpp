// The five courses: geometry, computer-racer file, terrain file, tile map,
// texture pages (and their .256 twins), sky strips, playfield tiles,
// mini-map and emblem, all from each course's plan.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "assets/file_formats.h"
#include "course_ai.h"
#include "course_animations.h"
#include "course_collision.h"
#include "course_geometry.h"
#include "course_layout.h"
#include "course_pictures.h"
#include "course_plan.h"
#include "sample_tree.h"
#include "tree_writer.h"

namespace tarvex::mkdata {

namespace {

// Searching backwards from position 0 can match at the very start alone, so the rest of the string
// is not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The course whose folder a page file is in (1-5), or 0.
int CourseOfFolder(const std::string& name) {
  // The backslash added to each course's name makes the whole folder name count: a folder that
  // merely begins with a course's name does not match.
  for (int c = 1; c <= CourseCount; ++c) {
    if (StartsWith(name, (std::string(CourseFiles(c)->name) + "\\").c_str())) return c;
  }
  return 0;
}

// Every course page file (outside general\) with the picture it gets: the
// role it plays on a course that draws with it, else a test card.
std::map<std::string, Canvas> CoursePages(const CoursePlan* plans) {
  std::map<std::string, Canvas> pages;
  std::map<std::string, std::string> snowOf;
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* files = CourseFiles(c);
    const CoursePlan& plan = plans[c - 1];
    for (int p = 0; p < files->pageCount; ++p) {
      const std::string name = files->pages[p][0];
      if (StartsWith(name, "general\\")) continue;
      // Noted before the duplicate test below, so a page that an earlier course has already
      // painted still gets the snow twin this course lists for it.
      if (files->pages[p][1] != nullptr) snowOf[files->pages[p][1]] = name;
      // Courses can share a page file; the first course with a role for it decides the picture.
      if (pages.count(name) != 0) continue;
      Canvas animations(1, 1, Rgb{});
      // Animation pages are asked for first and so win over the plan's page roles. The 1 x 1
      // canvas is just a holder for AnimationPage to fill.
      if (AnimationPage(plan, p, animations)) pages.emplace(name, animations);
      else if (p == plan.floorPage) pages.emplace(name, FloorPage(plan));
      else if (p == plan.wallPage) pages.emplace(name, WallPage(plan));
      else if (p == plan.decorPage) pages.emplace(name, DecorPage(plan));
      else if (p == plan.objectPage) pages.emplace(name, ObjectPage(plan));
      else if (p == plan.sceneryPage) pages.emplace(name, SceneryPage());
    }
  }
  // Runs after all courses have claimed their roles; in one pass, a test card could take a page
  // that a later course draws with. The card uses the theme of the folder's course, or of the
  // listing course when the folder is no course's.
  for (int c = 1; c <= CourseCount; ++c) {
    const CourseFileNames* files = CourseFiles(c);
    for (int p = 0; p < files->pageCount; ++p) {
      const std::string name = files->pages[p][0];
      if (StartsWith(name, "general\\") || pages.count(name) != 0) continue;
      const int folder = CourseOfFolder(name);
      pages.emplace(name, TestCardPage(name, plans[(folder > 0 ? folder : c) - 1].theme));
    }
  }
  // at() finds each normal page because the two passes above gave every listed page a picture.
  // emplace leaves a snow name alone if it already has one.
  for (const auto& [snow, normal] : snowOf) pages.emplace(snow, pages.at(normal).Snowed());
  return pages;
}

// Reads one digit after the last "no" in the name, so a name ending in no3.raw gives 3; without
// "no" the result is 0.
int EmblemNumber(const std::string& name) {
  const std::size_t at = name.rfind("no");
  return at == std::string::npos ? 0 : name[at + 2] - '0';
}

bool WriteCourse(const std::string& root, const CoursePlan& plan) {
  const CourseFileNames* files = CourseFiles(plan.course);
  // The table that tests and scripted races drive by must be this plan's.
  const std::string mismatch = FeatureSpotsMismatch(plan);
  // Tested before the first write, so a plan that disagrees with the table leaves no files of this
  // course from this run.
  if (!mismatch.empty()) {
    std::fprintf(stderr, "mkdata: %s: %s\n", plan.name.c_str(), mismatch.c_str());
    return false;
  }
  GeometryFile geometry;
  if (!BuildCourseGeometry(plan, geometry)) return false;
  // From here each step runs only while ok holds, so the first failed write stops the later ones;
  // files already written stay.
  bool ok = WriteTreeFile(root, files->geometry, WriteGeometryFile(geometry));
  // The computer racers' file is built against the collision block of the same plan that the
  // terrain file below is made from.
  ok = ok && WriteTreeFile(root, files->ai, WriteAIFile(BuildCourseAI(plan, BuildCollisionBlock(plan))));
  std::vector<u8> terrain;
  ok = ok && CourseTerrainFile(plan, terrain) && WriteTreeFile(root, files->terrain, terrain);
  if (files->tileMap != nullptr) ok = ok && WriteTreeFile(root, files->tileMap, TileMap(plan));
  if (files->playfield[0] != nullptr) {
    const Canvas tiles = PlayfieldTiles(plan);
    ok = ok && WritePicture(root, files->playfield[0], tiles);
    if (files->playfield[1] != nullptr) ok = ok && WritePicture(root, files->playfield[1], tiles.Snowed());
  }
  ok = ok && WritePicture(root, files->miniMap, MiniMap(plan));
  ok = ok && WritePicture(root, files->emblem, Emblem(EmblemNumber(files->emblem)));
  // The emerald course gets a single sky strip; the others get nine, three weathers by times 0, 1
  // and 3.
  if (plan.course == COURSE_EMERALD) {
    ok = ok && WritePicture(root, SkyFileName(5, 0, 1), SkyStrip(plan, 0, 1));
  } else {
    for (int weather = 0; weather < 3; ++weather) {
      for (int time : {0, 1, 3}) {
        ok = ok && WritePicture(root, SkyFileName(plan.course, weather, time), SkyStrip(plan, weather, time));
      }
    }
  }
  return ok;
}

}  // namespace

// All plans are made before any page is painted, since CoursePages compares the page lists of all
// courses.
bool WriteCourses(const std::string& root) {
  CoursePlan plans[CourseCount];
  for (int c = 1; c <= CourseCount; ++c) plans[c - 1] = MakeCoursePlan(c);
  bool ok = true;
  for (const CoursePlan& plan : plans) ok = ok && WriteCourse(root, plan);
  const std::map<std::string, Canvas> pages = CoursePages(plans);
  for (const auto& [name, page] : pages) ok = ok && WritePicture(root, name, page);
  // The .256 twins of the course pages on the low-memory list.
  for (const Page256Replacement& r : Page256Replacements) {
    // Looked up by the raw file's name; a listed page that is not in the map, such as one under
    // general\, gets no twin here. The twin is converted from the canvas written above, so both
    // show the same picture.
    const auto page = pages.find(r.raw);
    if (page != pages.end()) ok = ok && WriteTreeFile(root, r.page256, WritePage256File(ToPage256(page->second)));
  }
  return ok;
}

}  // namespace tarvex::mkdata
