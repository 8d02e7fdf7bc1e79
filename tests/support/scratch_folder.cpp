// Every test binary runs in a scratch folder of its own, so the files the
// game writes (tarvex.log, the settings) never land in the build tree, and
// without a display or a sound device unless the caller chose others.
#include "support/scratch_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <system_error>

namespace tarvex::testing {

ScratchFolder::ScratchFolder(const std::string& tag, Place place) : owner_(::getpid()) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("tarvex-" + tag + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder like " << pattern;
    return;
  }
  path_ = pattern;
  if (place == Aside) return;
  std::error_code error;
  previous_ = std::filesystem::current_path(error);
  std::filesystem::current_path(path_, error);
  if (error) ADD_FAILURE() << "cannot work in " << path_ << ": " << error.message();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  if (!path_.empty() && ::getpid() == owner_) std::filesystem::remove_all(path_, ignored);
}

namespace {

class TestProgramFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    folder_ = std::make_unique<ScratchFolder>("tests");
    // The registry stand-in keeps its file here too, never in the user's.
    if (folder_->Made()) setenv("XDG_CONFIG_HOME", (folder_->Path() / "config").c_str(), 1);
  }
  void TearDown() override { folder_.reset(); }

 private:
  std::unique_ptr<ScratchFolder> folder_;
};

[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new TestProgramFolder);

}  // namespace

}  // namespace tarvex::testing
