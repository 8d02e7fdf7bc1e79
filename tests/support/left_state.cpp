// The tests of the binary share one process, in any order (--gtest_shuffle):
// a test that leaves the platform's process-wide state other than it found
// it would change the tests that run after it. So the state is looked at
// around every test and every suite (its set-up and tear-down of the whole
// suite included): the working folder, the machine the display stand-ins
// describe and the frame clock. One that is left changed fails the test or
// suite that changed it, whatever ran before, and is put back, so that the
// tests after it still find the state they expect.
// The log's restart mark is caught too: a test that sets it (to start a log
// of its own in its folder) and ends before a message clears it would have
// the next test's first message delete that test's tarvex.log, and a test
// that reads the lines its own steps added to the log would read none. Many
// tests start their logs so and leave the rest to the next message, so a
// mark left set is no fault of the test; it is cleared again after every
// test and suite that found it clear.
// The game's random generator is put back too, but leaving it changed is no
// fault: every race a test runs draws from it. Put back after every test and
// suite, it starts each test where the process started it, whatever ran
// before, so a test that draws without seeding draws the same numbers in any
// order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>

#include "base/debug_log.h"
#include "platform/machine_profile.h"
#include "platform/timer.h"
#include "base/tables.h"

namespace tarvex {
namespace {

std::string LeftStateFolder() {
  char path[4096];
  return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}

void LeftStatePut(std::ostringstream& out, const DDPIXELFORMAT& f) {
  out << f.dwFlags << '/' << f.dwRGBBitCount << '/' << f.dwRBitMask << '/' << f.dwGBitMask << '/'
      << f.dwBBitMask << '/' << f.dwRGBAlphaBitMask << ' ';
}

void LeftStatePut(std::ostringstream& out, const GUID& g) {
  out << g.Data1 << '-' << g.Data2 << '-' << g.Data3;
  for (u8 b : g.Data4) out << '.' << static_cast<int>(b);
  out << ' ';
}

// What tests change of a machine, as text to compare.
std::string LeftStateMachine(const MachineProfile& p) {
  std::ostringstream out;
  for (const ProfileDriver& d : p.drivers) {
    out << "driver " << d.hasGuid << ' ';
    LeftStatePut(out, d.guid);
    out << d.name << '|' << d.description << '|' << d.caps << ' ' << d.svbCaps << ' ' << d.textureMemoryTotal
        << ' ' << d.textureMemoryFree << ' ' << d.textureVideoMemoryExhausted << d.createFails << d.hasDirect3D
        << d.sixteenBitAs555 << ' ' << d.pitchPadding << " modes";
    for (const ProfileMode& m : d.modes) out << ' ' << m.width << 'x' << m.height << 'x' << m.bpp;
    out << " refused";
    for (const ProfileMode& m : d.refusedModes) out << ' ' << m.width << 'x' << m.height << 'x' << m.bpp;
    for (const ProfileDevice& v : d.devices) {
      out << " device ";
      LeftStatePut(out, v.guid);
      out << v.name << '|' << v.description << '|' << v.hardware.dcmColorModel << ' '
          << v.emulation.dcmColorModel << " formats ";
      for (const DDPIXELFORMAT& f : v.textureFormats) LeftStatePut(out, f);
    }
    out << '\n';
  }
  return out.str();
}

struct LeftStatePlatform {
  std::string folder;
  MachineProfile machine;
  std::string machineText;
  bool frameClock = false;
  s32 firstLogMessage = 0;

  static LeftStatePlatform Now() {
    LeftStatePlatform s;
    s.folder = LeftStateFolder();
    s.machine = CurrentMachineProfile();
    s.machineText = LeftStateMachine(s.machine);
    s.frameClock = FrameClockRunning();
    s.firstLogMessage = FirstLogMessage;
    return s;
  }

  // What differs now, put back as it was; empty when nothing does.
  std::string PutBack() const {
    std::string left;
    if (LeftStateFolder() != folder) {
      left += " the working folder (" + LeftStateFolder() + ")";
      if (chdir(folder.c_str()) != 0) left += ", which cannot be left";
    }
    if (LeftStateMachine(CurrentMachineProfile()) != machineText) {
      left += " the machine profile";
      InstallMachineProfile(machine);
    }
    if (FrameClockRunning() != frameClock) {
      left += frameClock ? " the frame clock stopped" : " the frame clock running";
      if (frameClock) {
        StartFrameClock();
      } else {
        StopFrameClock();
      }
    }
    return left;
  }
  // The log's restart mark cleared again when the test or suite set it and
  // no message cleared it (a message clearing it is what the log does).
  void ClearLogRestart() const {
    if (FirstLogMessage != 0 && firstLogMessage == 0) FirstLogMessage = 0;
  }
};

class LeftStateCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestSuiteStart(const ::testing::TestSuite& /*suite*/) override {
    suite_ = LeftStatePlatform::Now();
    suiteGenerator_ = GeneratorState;
  }
  void OnTestStart(const ::testing::TestInfo& /*test*/) override {
    test_ = LeftStatePlatform::Now();
    testGenerator_ = GeneratorState;
  }
  // End events come to this listener before the result printer's, so the
  // failure is the test's own.
  void OnTestEnd(const ::testing::TestInfo& /*test*/) override {
    GeneratorState = testGenerator_;
    if (!test_) return;
    test_->ClearLogRestart();
    const std::string left = test_->PutBack();
    test_.reset();
    if (!left.empty()) ADD_FAILURE() << "the test left" << left << " changed for the tests after it";
  }
  void OnTestSuiteEnd(const ::testing::TestSuite& /*suite*/) override {
    GeneratorState = suiteGenerator_;
    if (!suite_) return;
    suite_->ClearLogRestart();
    const std::string left = suite_->PutBack();
    suite_.reset();
    if (!left.empty()) ADD_FAILURE() << "the suite left" << left << " changed for the suites after it";
  }

 private:
  std::optional<LeftStatePlatform> suite_;
  std::optional<LeftStatePlatform> test_;
  u32 suiteGenerator_ = 0;
  u32 testGenerator_ = 0;
};

[[maybe_unused]] const bool LeftStateRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeftStateCheck);
  return true;
}();

}  // namespace
}  // namespace tarvex
