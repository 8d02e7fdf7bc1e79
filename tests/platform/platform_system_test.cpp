// Events and threads, the clock hook, the registry file, game path mapping
// and the system services of the platform layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/threads.h"
#include "platform/timer.h"
#include "platform/win32.h"
#include "support/files.h"
#include "support/scratch_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Sets an environment variable for the life of the object, then puts the
// old value (or its absence) back.
class ScopedEnv {
 public:
  // The old value is copied into a string before the change, because the pointer from getenv may
  // stop being valid once setenv or unsetenv runs. A null value means the variable is absent for
  // the life of the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // An empty old_ means the variable did not exist, which differs from existing with empty text,
  // so it is removed rather than set to "". Nested objects for one variable must end in reverse
  // order of creation for the first value to return.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  // A copy would put the old value back a second time, at whatever moment the copy died.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh temporary folder that is the working directory for the test;
// the old one is restored and the folder removed afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  // The folder is made when scratch_ is constructed with the fixture, so here it is just checked
  // and its path kept.
  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    folder_ = scratch_.Path();
  }
  static void Touch(const fs::path& path, const std::string& text = "x") {
    // A bare file name has an empty parent path, which names no folder to create, so "." stands
    // in. Relative paths land in the scratch folder because it is the working directory.
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file when Touch returns.
    std::ofstream(path) << text;
  }

  testing::ScratchFolder scratch_{"platform"};
  fs::path folder_;
};

// --- events and threads ----------------------------------------------------

TEST(PlatformEvents, ManualResetStaysSignalledUntilReset) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "manual");
  ASSERT_NE(event, nullptr);
  // A timeout of 0 asks for the state without blocking, which is how these tests read whether an
  // event is signalled.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  // The repeated wait is what tells the two kinds of event apart: an auto-reset event would time
  // out here, since the first wait would have used up its signal.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(event));
}

TEST(PlatformEvents, AutoResetIsConsumedByOneWait) {
  // The second argument chooses manual reset and the third the starting state, so FALSE, TRUE is
  // an auto-reset event that begins signalled.
  HANDLE initially = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(initially, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(initially, 0), WAIT_TIMEOUT);

  // Signalled with nobody waiting: the signal waits for the next wait.
  HANDLE later = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_TRUE(SetEvent(later));
  EXPECT_TRUE(SetEvent(later));  // a second signal does not add up
  EXPECT_EQ(WaitForSingleObject(later, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(later, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(initially));
  EXPECT_TRUE(CloseHandle(later));
}

TEST(PlatformEvents, TimeOutWaitsAtLeastTheTime) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto start = Clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 60), WAIT_TIMEOUT);
  // The limit is 55 and not 60, so a wait that ends up to 5 ms early by this clock still passes.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(55));
  CloseHandle(event);
}

// Shared by the test and its worker threads. The event is set before the threads start and is then
// just read, while woken is atomic because workers add to it as the test polls it. The object must
// outlive the threads; closing their handles before the test returns sees to that.
struct WakeContext {
  HANDLE event;
  std::atomic<int> woken{0};
};

DWORD WaitThenCount(void* param) {
  auto* context = static_cast<WakeContext*>(param);
  // A failed wait leaves without counting, so woken is the number of waits that a signal ended.
  if (WaitForSingleObject(context->event, INFINITE) != WAIT_OBJECT_0) return 1;
  context->woken += 1;
  return 0;
}

DWORD SignalSoon(void* param) {
  // The pause makes it likely that the waiter is already blocked when the signal comes. The result
  // does not depend on it, as an early signal stays pending until the wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  SetEvent(static_cast<HANDLE>(param));
  return 7;
}

TEST(PlatformEvents, ThreadSettingEventWakesWaiter) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, SignalSoon, event, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  // The thread is waited for before the event is closed, because it may still be inside SetEvent
  // when the first wait returns. A thread's handle becomes signalled when its routine ends.
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_TRUE(CloseHandle(event));
}

// Waits until count reaches want or a generous deadline passes.
bool EventuallyEquals(const std::atomic<int>& count, int want) {
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (count.load() != want && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return count.load() == want;
}

TEST(PlatformEvents, AutoResetReleasesOneWaiterPerSignal) {
  WakeContext context;
  context.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE a = CreateThread(nullptr, 0, WaitThenCount, &context, 0, nullptr);
  HANDLE b = CreateThread(nullptr, 0, WaitThenCount, &context, 0, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  SetEvent(context.event);
  EXPECT_TRUE(EventuallyEquals(context.woken, 1));
  // The count is already 1 here. The pause gives the other worker time to wake wrongly on the same
  // signal; without it an extra wake could come after the check and go unnoticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(context.woken.load(), 1);
  // Whichever worker lost the first signal is still in an endless wait. It has to be released
  // before its handle is closed, since closing waits for a running thread and would hang.
  SetEvent(context.event);
  EXPECT_TRUE(EventuallyEquals(context.woken, 2));
  EXPECT_TRUE(CloseHandle(a));
  EXPECT_TRUE(CloseHandle(b));
  CloseHandle(context.event);
}

DWORD WaitForGoThenReturn42(void* param) {
  WaitForSingleObject(static_cast<HANDLE>(param), INFINITE);
  return 42;
}

TEST(PlatformThreads, ExitCodeIsStillActiveUntilTheRoutineReturns) {
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, WaitForGoThenReturn42, go, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  // This does not depend on timing: the routine cannot return before go is set further down, so
  // the thread is certain to be unfinished at this point.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_TRUE(CloseHandle(go));
}

// Shared through a global because SlowThread ignores its parameter. The test clears it before
// starting the thread, so running the test again in the same process starts from false.
std::atomic<bool> gSlowThreadDone{false};

DWORD SlowThread(void*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  gSlowThreadDone = true;
  return 0;
}

TEST(PlatformThreads, CloseHandleWaitsForARunningThread) {
  gSlowThreadDone = false;
  HANDLE thread = CreateThread(nullptr, 0, SlowThread, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(CloseHandle(thread));
  // Nothing waits between the close and this check, and the thread sleeps 30 ms before setting the
  // flag. It can be true here because CloseHandle did not return until the routine had ended.
  EXPECT_TRUE(gSlowThreadDone.load());
}

TEST(PlatformThreads, ClosedAndWrongHandlesAreRefused) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_TRUE(CloseHandle(event));
  // The closed handle is tried before another one is created, so its value cannot have been given
  // to a new object in between. Creating the second event earlier could turn these refusals into
  // successes.
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_FALSE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  DWORD code = 0;
  HANDLE other = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_FALSE(GetExitCodeThread(other, &code));  // an event is not a thread
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  CloseHandle(other);
}

// --- clock -------------------------------------------------------------------

DWORD FixedTime() { return 0xFFFFFFF0u; }

TEST(PlatformTimer, SourceCanBeReplacedAndRestored) {
  SetTimeSource(FixedTime);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
  // Null brings the real clock back. Leaving the fixed source in place would make the elapsed time
  // below 0 and carry over into later tests.
  SetTimeSource(nullptr);
  DWORD first = timeGetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // For example, a first reading of 0xFFFFFFF0 and a later one of 0x00000004 give 0x14, which is
  // 20 ms, although the later number is smaller.
  DWORD elapsed = timeGetTime() - first;  // unsigned: correct across a wrap
  EXPECT_GE(elapsed, 15u);
  EXPECT_LT(elapsed, 60000u);
}

TEST(PlatformTimer, SleepLastsAtLeastItsTimeOnTheRealClock) {
  const auto start = Clock::now();
  Sleep(25);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(25));
}

// Under a test clock time moves only as the test says: a sleep returns at
// once instead of waiting for real time that the clock would never show.
TEST(PlatformTimer, SleepReturnsAtOnceUnderATestClock) {
  SetTimeSource(FixedTime);
  // The flag is shared by pointer because the thread is detached and may outlive the test: if the
  // loop gives up, the thread still holds its own reference and does not write to a dead stack
  // frame.
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The hour's sleep runs on a detached thread so that a sleep that really waits costs the test 30
  // seconds and a failure. Calling it here or joining the thread would block for the full hour.
  std::thread([done] {
    Sleep(3600u * 1000u);
    done->store(true);
  }).detach();
  const auto give_up = Clock::now() + std::chrono::seconds(30);
  while (!done->load() && Clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The real clock returns after the loop and not sooner, since the sleep has to start and finish
  // under the fixed one. It comes before the check so that a failure still leaves the clock
  // restored.
  SetTimeSource(nullptr);
  EXPECT_TRUE(done->load()) << "an hour's sleep under a test clock did not return";
}

// --- registry ----------------------------------------------------------------

constexpr const char* kExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// Points the configuration folder into the scratch folder, so the tests read and write a registry
// file of their own and leave the user's alone.
class PlatformRegistry : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    // The base SetUp has to run first because folder_ is empty until then. The temporary path's
    // text lives to the end of this statement, which is enough as setenv copies it.
    config_.emplace("XDG_CONFIG_HOME", (folder_ / "config").c_str());
  }
  // The variable goes back before the base class finishes, so it does not point into a folder that
  // is about to be removed.
  void TearDown() override {
    config_.reset();
    ScratchFolderTest::TearDown();
  }
  fs::path File() const { return folder_ / "config" / "tarvex" / "registry"; }

  // The caller owns the key and must close it. A failed open is recorded as a test failure and the
  // helper returns what the call left in key, null at the start.
  static HKEY Open(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    return key;
  }
  // Opens and closes a key of its own, so the value has reached the registry text when this
  // returns and a later Get does not depend on a key still being open.
  static void Set(const char* path, const char* name, std::vector<BYTE> bytes) {
    HKEY key = Open(path);
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_BINARY, bytes.data(),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
  // The value's bytes as read through a freshly opened key, or nothing.
  static std::optional<std::vector<BYTE>> Get(const char* path, const char* name) {
    HKEY key = Open(path);
    // Values in these tests fit in 64 bytes. A longer one would give ERROR_MORE_DATA and come back
    // as nothing, just like an absent value, so a test with larger data needs a larger buffer.
    BYTE data[64] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, data, &size);
    // The key is closed before the result is looked at, so the early return for an absent value
    // does not leave it open.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return std::nullopt;
    EXPECT_EQ(type, REG_BINARY);
    return std::vector<BYTE>(data, data + size);
  }

  // Optional so that it can be filled once the folder is known and dropped early by a test that
  // needs the variable unset.
  std::optional<ScopedEnv> config_;
};

TEST_F(PlatformRegistry, AbsentValueStaysAbsentAndWritesNothing) {
  HKEY key = Open(kExplorer);
  BYTE data[4];
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "NoDriveTypeAutoRun", nullptr, nullptr, data, &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_FALSE(Get(kExplorer, "NoDriveTypeAutoRun").has_value());
  // Opening, querying, flushing and closing came before this, so none of them may create the file
  // when no value was set.
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(PlatformRegistry, SetValuePersistsAcrossAFreshOpen) {
  Set(kExplorer, "NoDriveTypeAutoRun", {0x91, 0, 0, 0});
  EXPECT_TRUE(fs::exists(File()));
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), (std::vector<BYTE>{0x91, 0, 0, 0}));
  // Key and value names do not depend on case, as in the registry.
  EXPECT_EQ(Get("software\\microsoft\\windows\\currentversion\\policies\\EXPLORER",
                "nodrivetypeautorun"),
            (std::vector<BYTE>{0x91, 0, 0, 0}));
  // Setting a name that exists replaces its data: the read below must give 0xFF and not the 0x91
  // stored first.
  Set(kExplorer, "NoDriveTypeAutoRun", {0xFF, 0, 0, 0});
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), (std::vector<BYTE>{0xFF, 0, 0, 0}));
}

TEST_F(PlatformRegistry, FlushWritesBeforeClose) {
  HKEY key = Open(kExplorer);
  const BYTE bytes[4] = {0x95, 0, 0, 0};
  EXPECT_EQ(RegSetValueExA(key, "NoDriveTypeAutoRun", 0, REG_BINARY, bytes, 4), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  // Get opens a second key while the first is still open, so the value it finds can have come from
  // the flush and not from the close.
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), (std::vector<BYTE>{0x95, 0, 0, 0}));
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_NE(RegCloseKey(key), ERROR_SUCCESS);  // closed twice
}

TEST_F(PlatformRegistry, SmallBufferGetsMoreDataAndTheSize) {
  Set(kExplorer, "Six", {1, 2, 3, 4, 5, 6});
  HKEY key = Open(kExplorer);
  // The filler 0xAA is not among the stored bytes 1 to 6, so a partial copy into the short buffer
  // would be visible.
  BYTE data[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  DWORD size = 4;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Six", nullptr, &type, data, &size), ERROR_MORE_DATA);
  // The size is overwritten even though the call fails: 4 goes in as the room available and 6
  // comes out as the room needed, so a caller can enlarge its buffer and ask again.
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(data[0], 0xAA);  // nothing copied
  // The size alone, without a buffer.
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Six", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, REG_BINARY);
  RegCloseKey(key);
}

TEST_F(PlatformRegistry, OtherValuesAndKeysAreKept) {
  Set(kExplorer, "NoDriveTypeAutoRun", {0x91, 0, 0, 0});
  Set(kExplorer, "Other", {7});
  // The same value name as above under a different key with different bytes, so a lookup that
  // ignored the key path would return the wrong data.
  Set("Software\\Elsewhere", "NoDriveTypeAutoRun", {9, 9});
  // Two keys open at once, each writing its own value.
  HKEY first = Open(kExplorer);
  HKEY second = Open(kExplorer);
  const BYTE one = 1;
  const BYTE two = 2;
  RegSetValueExA(first, "First", 0, REG_BINARY, &one, 1);
  // Both keys were opened before either wrote. If closing wrote out the values as they stood at
  // the open, the second close would erase "First", so a write has to be merged with what is there
  // by then.
  RegSetValueExA(second, "Second", 0, REG_BINARY, &two, 1);
  RegCloseKey(first);
  RegCloseKey(second);

  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), (std::vector<BYTE>{0x91, 0, 0, 0}));
  EXPECT_EQ(Get(kExplorer, "Other"), (std::vector<BYTE>{7}));
  EXPECT_EQ(Get(kExplorer, "First"), (std::vector<BYTE>{1}));
  EXPECT_EQ(Get(kExplorer, "Second"), (std::vector<BYTE>{2}));
  EXPECT_EQ(Get("Software\\Elsewhere", "NoDriveTypeAutoRun"), (std::vector<BYTE>{9, 9}));
  // A value written under one key is not visible under another.
  EXPECT_FALSE(Get("Software\\Elsewhere", "Other").has_value());
}

TEST_F(PlatformRegistry, DamagedLinesAreSkipped) {
  fs::create_directories(File().parent_path());
  {
    // Binary mode keeps the "\r\n" of the good line as it is, and the inner block closes the
    // stream so that the whole text is on disk before Get reads it.
    std::ofstream out(File(), std::ios::binary);
    // A line is key path, value name, type and data, parted by tabs, with two hex digits to a
    // byte: 91000000 is 0x91, 0, 0, 0. The good line stands among the bad ones, so a reader that
    // stopped at the first bad line would miss it.
    out << "garbage without tabs\n"
        << kExplorer << "\tOdd\t3\t123\n"                 // odd number of digits
        << kExplorer << "\tNotHex\t3\tzz00\n"             // not hex
        << kExplorer << "\tBadType\t-3\t00\n"             // not a type
        << kExplorer << "\tHugeType\t99999999999\t00\n"   // type out of range
        << kExplorer << "\tExtra\t3\t00\tmore\n"          // a field too many
        << kExplorer << "\tShort\t3\n"                    // a field too few
        << "Bad%zEscape\tX\t3\t00\n"                      // broken escape
        << kExplorer << "\tNoDriveTypeAutoRun\t3\t91000000\r\n"
        << std::string(1, '\0') << "\t\t\t\n"
        << kExplorer << "\tTrunc";                        // cut off, no newline
  }
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), (std::vector<BYTE>{0x91, 0, 0, 0}));
  // These names stand in the file with a sound key path, so finding no value means that the line
  // itself was refused.
  for (const char* name : {"Odd", "NotHex", "BadType", "HugeType", "Extra", "Short", "Trunc"}) {
    EXPECT_FALSE(Get(kExplorer, name).has_value()) << name;
  }
  // Writing keeps the good value and leaves a file that reads back cleanly.
  Set(kExplorer, "Added", {5});
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), (std::vector<BYTE>{0x91, 0, 0, 0}));
  EXPECT_EQ(Get(kExplorer, "Added"), (std::vector<BYTE>{5}));
}

TEST_F(PlatformRegistry, NamesWithTabsAndNewlinesRoundTrip) {
  // Tab parts the fields, newline ends a line and '%' begins an escape, so names holding them have
  // to be escaped when written and restored when read.
  Set("Software\\Odd\tKey", "line\nbreak%", {1, 2});
  EXPECT_EQ(Get("Software\\Odd\tKey", "line\nbreak%"), (std::vector<BYTE>{1, 2}));
  // Unescaped, the names would be cut at the tab and the newline; neither shortened name may
  // appear as a key or value.
  EXPECT_FALSE(Get("Software\\Odd", "line").has_value());
}

// A zero byte in a name read from the file (a damaged file can hold one) is
// written back escaped: the name's line, and every line after it, survive
// the rewrite.
TEST_F(PlatformRegistry, ANameWithAZeroByteKeepsItsLineWhenTheFileIsRewritten) {
  fs::create_directories(File().parent_path());
  {
    std::ofstream out(File(), std::ios::binary);
    // The zero byte is added as a one-character string because a "\0" inside the literal would end
    // it there when streamed, losing the rest of the line.
    out << kExplorer << "\tNo" << std::string(1, '\0') << "Drive\t3\t01\n"
        << kExplorer << "\tNoDriveTypeAutoRun\t3\t91000000\n";
  }
  Set(kExplorer, "Added", {5});
  EXPECT_EQ(Get(kExplorer, "Added"), (std::vector<BYTE>{5}));
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), (std::vector<BYTE>{0x91, 0, 0, 0}));
  // The second write reads back what the first one wrote, so a line spoiled by the first rewrite
  // would show here as a lost value.
  Set(kExplorer, "Later", {6});
  EXPECT_EQ(Get(kExplorer, "Added"), (std::vector<BYTE>{5}));
  EXPECT_EQ(Get(kExplorer, "Later"), (std::vector<BYTE>{6}));
}

// A key path starting with '#' would begin its line as a comment does.
TEST_F(PlatformRegistry, KeyPathStartingWithHashRoundTrips) {
  Set("#Software\\Hash", "#name", {7});
  // Writing a second key makes the stored '#' line go through another read and rewrite before it
  // is checked, so a line taken for a comment and dropped would be missed below.
  Set("Software\\Plain", "Other", {8});
  EXPECT_EQ(Get("#Software\\Hash", "#name"), (std::vector<BYTE>{7}));
  EXPECT_EQ(Get("Software\\Plain", "Other"), (std::vector<BYTE>{8}));
}

// Kept in memory, the registry's text is read and rewritten as the file
// is, and the file is left alone.
TEST_F(PlatformRegistry, TextInMemoryIsReadAndRewrittenAsTheFile) {
  const auto text = [this] { return testing::ReadFileText(File()); };
  Set(kExplorer, "NoDriveTypeAutoRun", {0x91, 0, 0, 0});
  const std::string before = text();
  std::string memory = before;
  // Switches the registry to the given string and back to the file when the scope ends. The string
  // is used in place and changed by writes, so it has to be declared before this object and
  // outlive it.
  struct InMemory {
    explicit InMemory(std::string* t) { SetRegistryText(t); }
    ~InMemory() { SetRegistryText(nullptr); }
  };
  {
    const InMemory kept(&memory);
    EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), (std::vector<BYTE>{0x91, 0, 0, 0}));
    Set("Software\\Odd\tKey", "line\nbreak%", {1, 2});
    EXPECT_EQ(Get("Software\\Odd\tKey", "line\nbreak%"), (std::vector<BYTE>{1, 2}));
  }
  EXPECT_EQ(text(), before);
  EXPECT_FALSE(Get("Software\\Odd\tKey", "line\nbreak%").has_value());
  // The file still holds the text that memory started from, so the same write made to both must
  // give the same bytes, which the last check compares.
  Set("Software\\Odd\tKey", "line\nbreak%", {1, 2});
  EXPECT_EQ(text(), memory);
}

// The values read are those of the text as it is at the open, whoever
// changed it since the last read: the file rewritten by another program, or
// the text in memory changed by its owner; a change of one digit of the
// same length included, and a change back to a text read before.
TEST_F(PlatformRegistry, ATextChangedOutsideIsReadAsItIsNow) {
  // The two texts have the same length and differ in one digit, so a reader that compared sizes to
  // notice a change would return the old value.
  const std::string a = std::string(kExplorer) + "\tNoDriveTypeAutoRun\t3\t91000000\n";
  const std::string b = std::string(kExplorer) + "\tNoDriveTypeAutoRun\t3\t92000000\n";
  const std::vector<BYTE> valueA{0x91, 0, 0, 0}, valueB{0x92, 0, 0, 0};
  const auto write = [this](const std::string& text) {
    fs::create_directories(File().parent_path());
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out << text;
  };
  write(a);
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), valueA);
  write(b);
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), valueB);
  // Going back to the first text catches a reader that remembers texts it has seen and returns the
  // values of the latest one instead.
  write(a);
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), valueA);
  fs::remove(File());
  EXPECT_FALSE(Get(kExplorer, "NoDriveTypeAutoRun").has_value());

  std::string memory = a;
  struct InMemory {
    explicit InMemory(std::string* t) { SetRegistryText(t); }
    ~InMemory() { SetRegistryText(nullptr); }
  };
  const InMemory kept(&memory);
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), valueA);
  // The text ends in "91000000\n", nine characters, so size - 9 is the '9' and size - 8 the '1'.
  // Writing '2' there turns 0x91 into 0x92, with no call telling the registry of it.
  memory[memory.size() - 8] = '2';
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), valueB);
  // A key opened before the change and written after it keeps the change
  // of the other value.
  memory += "Software\\Tarvex\tOther\t3\t07\n";
  // The key is opened while Other is 07 and the text is then replaced with one where it is 08. The
  // write must go into the newer text; writing out the values from the open would bring 07 back.
  HKEY key = Open(kExplorer);
  memory = b + "Software\\Tarvex\tOther\t3\t08\n";
  const BYTE one = 1;
  EXPECT_EQ(RegSetValueExA(key, "Added", 0, REG_BINARY, &one, 1), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(Get("Software\\Tarvex", "Other"), (std::vector<BYTE>{8}));
  EXPECT_EQ(Get(kExplorer, "Added"), (std::vector<BYTE>{1}));
  memory = a;
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), valueA);
  EXPECT_FALSE(Get(kExplorer, "Added").has_value());
}

TEST_F(PlatformRegistry, HomeConfigFolderWithoutXdg) {
  // The fixture's override is dropped first, so xdg saves the variable as it was before the test
  // and restores that at the end. TearDown later resets an empty optional, which does nothing.
  config_.reset();
  ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", folder_.c_str());
  Set(kExplorer, "NoDriveTypeAutoRun", {0x95, 0, 0, 0});
  EXPECT_TRUE(fs::exists(folder_ / ".config" / "tarvex" / "registry"));
  EXPECT_EQ(Get(kExplorer, "NoDriveTypeAutoRun"), (std::vector<BYTE>{0x95, 0, 0, 0}));
}

// --- game paths -----------------------------------------------------------------

class PlatformPaths : public ScratchFolderTest {};

TEST_F(PlatformPaths, MapsBackslashesAndCase) {
  Touch("DATA/Island/TRACK.BIN", "track");
  Touch("general/tarvex.bit");
  fs::create_directories("DATA/new");  // exact name wins over a near one
  fs::create_directories("DATA/NEW");
  struct Case {
    const char* game;
    const char* mapped;
  } cases[] = {
      {"general\\tarvex.bit", "general/tarvex.bit"},
      {"data\\island\\track.bin", "DATA/Island/TRACK.BIN"},
      {"DATA/ISLAND/Track.Bin", "DATA/Island/TRACK.BIN"},
      {"data\\island\\missing\\x.bin", "DATA/Island/missing/x.bin"},
      {"nothere\\DATA\\island", "nothere/DATA/island"},  // kept as written past a gap
      {"data\\new", "DATA/new"},
      {"data\\NEW", "DATA/NEW"},
      {"data\\nEw", "DATA/NEW"},  // several match: the first by byte order
      {".\\data\\island\\", "./DATA/Island/"},
      {"", ""},
  };
  // Parts are matched from the left. "data\\island" is corrected to the names on disk, and from
  // the first part not found the rest keeps its spelling, even if DATA exists elsewhere. For "nEw"
  // both folders match, and "NEW" wins because 'N' sorts before 'n'.
  for (const Case& c : cases) EXPECT_EQ(MapGamePath(c.game), c.mapped) << c.game;
  EXPECT_EQ(MapGamePath(nullptr), "");

  // The scratch folder's own part is already exact, so this checks that a path from the root is
  // walked down to the three parts whose case differs.
  std::string absolute = (folder_ / "data" / "island" / "track.bin").string();
  EXPECT_EQ(MapGamePath(absolute.c_str()), (folder_ / "DATA/Island/TRACK.BIN").string());
}

TEST_F(PlatformPaths, OpenAndRemoveUseTheMappedName) {
  Touch("SAVE/R01.SAV", "saved");
  std::FILE* in = OpenGameFile("save\\r01.sav", "rb");
  ASSERT_NE(in, nullptr);
  // Eight zeroed bytes with five read leave a terminator behind the text, which the string
  // comparison needs.
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, 5, in), 5u);
  std::fclose(in);
  EXPECT_STREQ(text, "saved");

  // A new file takes the game's spelling inside the existing folder.
  std::FILE* out = OpenGameFile("save\\r02.sav", "wb");
  ASSERT_NE(out, nullptr);
  std::fclose(out);
  EXPECT_TRUE(fs::exists("SAVE/r02.sav"));

  EXPECT_EQ(RemoveGameFile("Save\\R01.sav"), 0);
  EXPECT_FALSE(fs::exists("SAVE/R01.SAV"));
  // The file is gone, so a second removal must report failure with a nonzero result, and opening
  // it for reading gives null.
  EXPECT_NE(RemoveGameFile("save\\r01.sav"), 0);
  EXPECT_EQ(OpenGameFile("save\\r01.sav", "rb"), nullptr);
}

TEST_F(PlatformPaths, OpeningFindsTheSameFileWhetherOrNotTheNameIsExact) {
  // The two files differ in nothing but case, which needs a file system that tells such names
  // apart. Their contents show which one was opened.
  Touch("data/x.bin", "lower");
  Touch("DATA/X.BIN", "upper");
  Touch("LOG/RUN.TXT", "old");
  auto text = [](const char* game) {
    std::FILE* in = OpenGameFile(game, "rb");
    if (in == nullptr) return std::string("(missing)");
    char buffer[16] = {};
    // At most 15 of the 16 zeroed bytes are filled, so the buffer is terminated whatever the
    // file's length.
    std::fread(buffer, 1, sizeof buffer - 1, in);
    std::fclose(in);
    return std::string(buffer);
  };
  EXPECT_EQ(text("data\\x.bin"), "lower");  // exact names
  EXPECT_EQ(text("DATA\\X.BIN"), "upper");
  EXPECT_EQ(text("Data\\x.Bin"), "upper");  // several match: the first by byte order
  EXPECT_EQ(text("log\\run.txt"), "old");
  EXPECT_EQ(text("log\\none.txt"), "(missing)");

  // Appending to a file whose name differs only in case writes into it
  // rather than making a second file under the written name.
  std::FILE* out = OpenGameFile("log\\run.txt", "ab");
  ASSERT_NE(out, nullptr);
  std::fputs("+new", out);
  // Closing flushes the buffered text, so it has to come before the file is read again.
  std::fclose(out);
  EXPECT_EQ(text("LOG\\RUN.TXT"), "old+new");
  EXPECT_FALSE(fs::exists("LOG/run.txt"));
}

// --- system services --------------------------------------------------------------

TEST(PlatformSystem, ModuleFileNameHasBackslashes) {
  char path[4096];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::string(path).size(), length);
  // The executable's path is absolute, so its leading '/' becomes a backslash like the others.
  EXPECT_EQ(path[0], '\\');
  EXPECT_EQ(std::string(path).find('/'), std::string::npos);
  // On Linux this link leads to the running executable, which gives the expected name without
  // relying on how the test was started.
  std::string name = fs::read_symlink("/proc/self/exe").filename().string();
  EXPECT_TRUE(std::string(path).ends_with("\\" + name)) << path;

  char small[5];
  std::memset(small, 'z', sizeof small);
  // Five bytes hold four characters and the terminator, and the result counts the characters. The
  // 'z' filler makes a missing terminator show, as the last byte is not zero beforehand.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 4u);
  EXPECT_EQ(std::string(small), std::string(path, 4));
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, 0), 0u);
}

class PlatformSystemFolder : public ScratchFolderTest {};

TEST_F(PlatformSystemFolder, SetCurrentDirectoryTakesBackslashes) {
  fs::create_directories("a/b");
  std::string path = (folder_ / "a" / "b").string();
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  EXPECT_TRUE(SetCurrentDirectoryA(path.c_str()));
  // The current path is reported with symbolic links resolved, and the temporary folder may lie
  // behind one, so the expected path is made canonical too.
  EXPECT_EQ(fs::current_path(), fs::canonical(folder_ / "a" / "b"));
  EXPECT_FALSE(SetCurrentDirectoryA("no\\such\\folder"));
  EXPECT_FALSE(SetCurrentDirectoryA(nullptr));
}

// A language id keeps the language in its low ten bits and the regional variant above them: 0x0809
// is variant 2 of language 0x09, British English, and 0x0C07 is variant 3 of 0x07, Austrian
// German.
TEST(PlatformSystem, LanguageIdFromTheLocale) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    LANGID id;
  } cases[] = {
      {nullptr, nullptr, nullptr, 0x0409},
      {nullptr, nullptr, "C", 0x0409},
      {nullptr, nullptr, "POSIX", 0x0409},
      {nullptr, nullptr, "C.UTF-8", 0x0409},
      {nullptr, nullptr, "en_US.UTF-8", 0x0409},
      {nullptr, nullptr, "en_GB.UTF-8", 0x0809},
      {nullptr, nullptr, "en_AU", 0x0C09},
      {nullptr, nullptr, "en_IE.UTF-8", 0x1809},
      {nullptr, nullptr, "en", 0x0409},
      {nullptr, nullptr, "de_DE.UTF-8", 0x0407},
      {nullptr, nullptr, "de_AT", 0x0C07},
      {nullptr, nullptr, "de_DE@euro", 0x0407},
      {nullptr, nullptr, "es_ES.UTF-8", 0x040A},
      {nullptr, nullptr, "es_MX", 0x080A},
      {nullptr, nullptr, "fr_FR.UTF-8", 0x040C},
      {nullptr, nullptr, "fr_CA", 0x0C0C},
      {nullptr, nullptr, "it_IT", 0x0410},
      {nullptr, nullptr, "ja_JP.UTF-8", 0x0411},
      {nullptr, nullptr, "nl_NL", 0x0413},
      {nullptr, nullptr, "pt_BR", 0x0416},
      {nullptr, nullptr, "pt_PT", 0x0816},
      {nullptr, nullptr, "sv_SE", 0x041D},
      {nullptr, nullptr, "xx_YY.UTF-8", 0x0409},
      {nullptr, nullptr, "de_XX", 0x0407},  // unknown territory: the language's default
      {"fr_FR", "it_IT", "de_DE", 0x040C},  // LC_ALL first
      {"", "it_IT", "de_DE", 0x0410},       // then LC_MESSAGES (empty counts as unset)
      {nullptr, "", "de_DE", 0x0407},       // then LANG
  };
  for (const Case& c : cases) {
    // The three variables are set or removed for every case, so the locale of whoever runs the
    // tests cannot decide a result. They are restored at the end of each pass.
    ScopedEnv all("LC_ALL", c.lcAll);
    ScopedEnv messages("LC_MESSAGES", c.lcMessages);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(GetUserDefaultLangID(), c.id)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(PlatformSystem, ExitProcessFlushesAndRunsExitHandlers) {
  // This style runs the test binary afresh for the child instead of carrying on from a bare fork,
  // which matters in a process where other tests start threads. The child's exit code 3 and the
  // handler's line on stderr show that ExitProcess takes the normal exit path.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("handler ran\n", stderr); });
        ExitProcess(3);
      },
      ::testing::ExitedWithCode(3), "handler ran");
}

}  // namespace
}  // namespace tarvex
