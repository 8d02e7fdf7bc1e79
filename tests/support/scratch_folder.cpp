// Every test binary runs in a scratch folder of its own, so the files the
// game writes (tarvex.log, the settings) never land in the build tree, and
// without a display or a sound device unless the caller chose others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ScratchFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::string pattern = "/tmp/tarvex-tests-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr && chdir(pattern.c_str()) == 0) folder_ = pattern;
    // The registry stand-in keeps its file here too, never in the user's.
    if (!folder_.empty()) setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    if (folder_.empty()) return;
    if (chdir("/") == 0) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }

 private:
  std::string folder_;
};

[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new ScratchFolder);

}  // namespace
