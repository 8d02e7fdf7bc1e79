// A fresh framework for each test: its own folder and log, a machine profile,
// cleared records, a game window, and message boxes recorded instead of
// waited for. Everything made is released afterwards.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "display/errors.h"
#include "display/examine.h"
#include "display/framework.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"
#include "base/debug_log.h"
#include "support/files.h"
#include "support/saved_globals.h"
#include "support/scratch_folder.h"
#include "support/log_lines.h"

namespace tarvex::testing {

inline LRESULT DisplayTestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    displayKept_.KeepAll(RenderMode, SBPP, TWIDTH, TPITCH);
    // Objects a suite before left alive (a device shared for the whole
    // program) are not this test's: what it releases is counted from here.
    liveBefore = DDrawLiveObjectCount();
    FirstLogMessage = 1;
    InstallDefaultMachineProfile();
    ResetRecords();
    SetMessageBoxObserver([this](const char* text, const char* caption) {
      boxes.push_back(text);
      captions.push_back(caption);
    });
  }

  void TearDown() override {
    ReleaseAll();
    SetMessageBoxObserver({});
    SetExamineWindowFactory({});
    // The screen globals are the process's: other suites find them as they were.
    displayKept_.Restore();
    D3DAppIClearGlobals();
  }

  // Everything a case made, so that the next case of a table starts afresh.
  void ReleaseAll() {
    if (d3dappi.lpDD != nullptr || d3dappi.lpFrontBuffer != nullptr) D3DAppDestroy();
    if (window_ != nullptr) DestroyWindow(window_);
    window_ = nullptr;
    InstallDefaultMachineProfile();
    ResetRecords();
    boxes.clear();
    captions.clear();
  }

  static void ResetRecords() {
    PC = MachineRecord{};
    d3dappi = D3DAppRecord{};
    myglobs = AppGlobals{};
  }

  // The start-up order: the examination, the game window, the framework
  // defaults.
  void Examine(const MachineProfile& profile) {
    InstallMachineProfile(profile);
    ASSERT_EQ(ExamineMachine(), 1);
    OpenGameWindow();
    D3DAppIClearGlobals();
  }

  void OpenGameWindow() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DisplayTestWindowProc;
    wc.lpszClassName = "DisplayTestWindow";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    window_ = CreateWindowExA(0, "DisplayTestWindow", "DisplayTestWindow", WS_POPUP, 0, 0, 640, 480,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    myglobs.hWndMain = window_;
    d3dappi.hwnd = window_;
  }

  // The log's lines.
  static std::vector<std::string> LogLines() { return testing::ReadLines("tarvex.log"); }

  static std::string LogText() { return ReadFileText("tarvex.log"); }

  static bool HasLine(const std::string& line) {
    for (const std::string& l : LogLines()) {
      if (l == line) return true;
    }
    return false;
  }

  // The lines appear in this order (others may come between).
  static ::testing::AssertionResult LinesInOrder(const std::vector<std::string>& wanted) {
    const std::vector<std::string> lines = LogLines();
    std::size_t at = 0;
    for (const std::string& w : wanted) {
      while (at < lines.size() && lines[at] != w) ++at;
      if (at == lines.size()) return ::testing::AssertionFailure() << "missing in its place: " << w;
      ++at;
    }
    return ::testing::AssertionSuccess();
  }

  s32 liveBefore = 0;  // DDrawLiveObjectCount() when the test began
  std::vector<std::string> boxes;
  std::vector<std::string> captions;

 private:
  ScratchFolder folder_;
  HWND window_ = nullptr;
  SavedGlobals displayKept_;
};

// Profiles built from the default machine's pieces.
inline MachineProfile SoftwareOnlyProfile() {
  MachineProfile p;
  p.drivers = {PrimaryDisplayDriver()};
  return p;
}

inline MachineProfile AcceleratorProfile(ProfileDriver accelerator) {
  MachineProfile p;
  p.drivers = {PrimaryDisplayDriver(), std::move(accelerator)};
  return p;
}

}  // namespace tarvex::testing
