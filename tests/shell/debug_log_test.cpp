/*
 * Drives DebugLog with real files and compares the whole text of tarvex.log after the calls. The
 * name is relative, so each check reads the log of the current working folder. FirstLogMessage is
 * the state that links the calls: 1 makes the next message replace the log, and that message sets
 * it to 0 so later ones append.
 */
#include "base/debug_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/scratch_folder.h"

namespace tarvex {
namespace {

using testing::ReadFileText;
using testing::ScratchFolder;
using testing::WriteFileBytes;

class DebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override { FirstLogMessage = 1; }  // as at the start of a run
  ScratchFolder folder_;
};

TEST_F(DebugLogTest, FirstMessageStartsANewLogAndLaterOnesAppend) {
  WriteFileBytes("tarvex.log", {'o', 'l', 'd', '\n'});
  DebugLog("ShutDown...");
  EXPECT_EQ(FirstLogMessage, 0);
  // The first message had no newline and DebugLog adds none, so this text continues the same line.
  DebugLog("%s %i\n", "step", 3);
  DebugLog("last\n");
  EXPECT_EQ(ReadFileText("tarvex.log"), "ShutDown...step 3\nlast\n");

  // A new run: the old content goes.
  FirstLogMessage = 1;
  DebugLog("again\n");
  EXPECT_EQ(ReadFileText("tarvex.log"), "again\n");
}

TEST_F(DebugLogTest, PercentInsideAnArgumentReachesTheFileUnchanged) {
  // Using the formatted text as a format again would turn %% into % and read arguments that were
  // never passed.
  DebugLog("%s", "100%d %s %%\n");
  EXPECT_EQ(ReadFileText("tarvex.log"), "100%d %s %%\n");
}

TEST_F(DebugLogTest, LongMessageIsCutTo1023Characters) {
  const std::string longText(1500, 'x');
  // The bar would be character 1501, so the cut drops it too.
  DebugLog("%s|", longText.c_str());
  DebugLog("\n");
  EXPECT_EQ(ReadFileText("tarvex.log"), std::string(1023, 'x') + "\n");
}

// The log stays open between messages; what is on disk must still be what
// opening, appending and closing per message would leave.
TEST_F(DebugLogTest, EachMessageIsInTheFileWhenTheCallReturns) {
  DebugLog("one\n");
  EXPECT_EQ(ReadFileText("tarvex.log"), "one\n");
  DebugLog("two\n");
  EXPECT_EQ(ReadFileText("tarvex.log"), "one\ntwo\n");
}

TEST_F(DebugLogTest, AfterTheWorkingFolderChangesMessagesGoToItsLog) {
  DebugLog("before\n");
  std::filesystem::create_directory("other");
  std::filesystem::current_path("other");
  DebugLog("after\n");
  EXPECT_EQ(ReadFileText("tarvex.log"), "after\n");
  // FirstLogMessage is still 0, so returning appends after "before".
  std::filesystem::current_path("..");
  DebugLog("back\n");
  EXPECT_EQ(ReadFileText("tarvex.log"), "before\nback\n");
}

TEST_F(DebugLogTest, ALogDeletedOrReplacedBetweenMessagesIsWrittenAnew) {
  DebugLog("first\n");
  std::filesystem::remove("tarvex.log");
  DebugLog("second\n");
  EXPECT_EQ(ReadFileText("tarvex.log"), "second\n");

  WriteFileBytes("replacement", {'r', '\n'});
  // The name now leads to another file, whose "r" line must survive.
  std::filesystem::rename("replacement", "tarvex.log");
  DebugLog("third\n");
  EXPECT_EQ(ReadFileText("tarvex.log"), "r\nthird\n");
}

}  // namespace
}  // namespace tarvex
