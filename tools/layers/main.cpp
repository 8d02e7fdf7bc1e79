// layers [SRC]: prints every #include in the game's sources (default: src/
// under the current folder) that crosses the layers of the source tree, one
// line each as FILE:LINE -> INCLUDE (rule), then a count; exits with 1 when
// there is any, 2 when SRC is no folder.
//
// The layers, lowest first. A folder may include its own headers and those
// of the folders its rule allows, nothing above:
//   platform/                  the Windows stand-ins: only platform/ (and the libraries)
//   base/                      log, tables, settings, the game-wide records: platform/
//   display/ devices/          framework, input and audio: platform/, base/
//   assets/                    loaders and the texture store: the two below and display/
//   raster/                    pixels: platform/, base/, display/, assets/
//   race/                      the simulation: the folders below but raster/
//   scene/                     what both renderers share: the folders below
//   softrender/ d3d/           the two renderers: the folders below (raster/ for
//                              softrender/ only), never each other
//   frontend/ net/             screens and network play: the folders below;
//                              net/ may use frontend/
//   shell/                     start-up, the loops, the race frame: everything
// Only platform/ includes the libraries' headers (SDL, OpenGL, OpenAL,
// libsndfile, ENet).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::set<std::string>>& Allowed() {
  static const std::map<std::string, std::set<std::string>> rules = {
      {"platform", {}},
      {"base", {"platform"}},
      {"display", {"platform", "base"}},
      {"devices", {"platform", "base"}},
      {"assets", {"platform", "base", "display"}},
      {"raster", {"platform", "base", "display", "assets"}},
      {"race", {"platform", "base", "display", "devices", "assets"}},
      {"scene", {"platform", "base", "display", "devices", "assets", "race"}},
      {"softrender", {"platform", "base", "display", "devices", "assets", "race", "scene", "raster"}},
      {"d3d", {"platform", "base", "display", "devices", "assets", "race", "scene"}},
      {"frontend",
       {"platform", "base", "display", "devices", "assets", "race", "scene", "raster", "softrender", "d3d"}},
      {"net",
       {"platform", "base", "display", "devices", "assets", "race", "scene", "raster", "softrender", "d3d",
        "frontend"}},
  };
  return rules;
}

// What an #include line names: the text between its quotes or angle
// brackets, and which of the two it used. False for any other line.
bool IncludeOf(const std::string& line, std::string& name, bool& angled) {
  for (std::size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1)) {
    std::size_t at = hash + 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (line.compare(at, 7, "include") != 0) continue;
    at += 7;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size() || (line[at] != '<' && line[at] != '"')) continue;
    angled = line[at] == '<';
    const std::size_t end = line.find(angled ? '>' : '"', at + 1);
    name = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    return true;
  }
  return false;
}

// The libraries only platform/ may include, by the start of their headers'
// names.
bool LibraryHeader(std::string_view name) {
  for (std::string_view prefix : {"SDL", "GL/", "EGL/", "epoxy/", "AL/", "sndfile", "enet/"}) {
    if (name.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

// The folder of src/ a quoted include names ("race/race_state.h": race),
// or "" when it names none.
std::string FolderOf(const std::string& name) {
  std::size_t n = 0;
  while (n < name.size() && (std::isalnum(static_cast<unsigned char>(name[n])) != 0 || name[n] == '_')) ++n;
  return n > 0 && n < name.size() && name[n] == '/' ? name.substr(0, n) : std::string();
}

bool SourceFile(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".inc" || ext == ".hpp" || ext == ".cc";
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path src = argc > 1 ? argv[1] : "src";
  std::error_code error;
  if (!fs::is_directory(src, error)) {
    std::fprintf(stderr, "layers: no folder %s\n", src.string().c_str());
    return 2;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (entry.is_regular_file() && SourceFile(entry.path())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  int found = 0;
  for (const fs::path& path : files) {
    const fs::path rel = path.lexically_relative(src);
    if (std::distance(rel.begin(), rel.end()) < 2) continue;
    const std::string room = rel.begin()->string();
    if (room == "shell") continue;
    const auto rule = Allowed().find(room);
    std::ifstream in(path);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::string name;
      bool angled = false;
      if (!IncludeOf(line, name, angled)) continue;
      const std::string shown = path.string() + ":" + std::to_string(n) + " -> " + line;
      if (angled) {
        if (room != "platform" && LibraryHeader(name)) {
          std::printf("%s (only platform/ includes the libraries)\n", shown.c_str());
          ++found;
        }
        continue;
      }
      const std::string to = FolderOf(name);
      if (to.empty() || to == room) continue;
      if (rule == Allowed().end()) {
        std::printf("%s (folder %s/ has no layer)\n", shown.c_str(), room.c_str());
        ++found;
      } else if (rule->second.count(to) == 0) {
        std::printf("%s (%s/ may not include %s/)\n", shown.c_str(), room.c_str(), to.c_str());
        ++found;
      }
    }
  }
  std::printf("%d includes cross the layers\n", found);
  return found != 0 ? 1 : 0;
}
