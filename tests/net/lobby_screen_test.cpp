// The network lobby screen, run in-process on the started game with keys
// typed frame by frame: the name typed and kept in network.inf, the host's
// lobby with its course, game-kind, catch-up and sync choices, a second
// machine (a bare session on the loopback) joining it, chatting and
// renaming, the lobby after a lost race; and the lobby's texts on their
// own: the font's placing and the bytes it will not draw, the keys, the
// name filters, the rename command, the chat lines and the players' places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/sample_tree.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/marked_scene.h"
#include "frontend/menu_vars.h"
#include "base/save_block.h"
#include "frontend/screen_fixture.h"
#include "frontend/screen_loop.h"
#include "net/lobby_screen.h"
#include "net/net_receive.h"
#include "net/net_records.h"
#include "net/net_session.h"
#include "net/network.h"
#include "platform/dplay_test_support.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "base/settings.h"
#include "frontend/showcase_racer.h"
#include "softrender/draw_list.h"
#include "softrender/models_at_place.h"
#include "softrender/racer_pass.h"
#include "support/files.h"
#include "support/log_lines.h"
#include "support/scratch_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

constexpr u8 LobbyEsc = 1, LobbyReturn = 28, LobbyBackspace = 14, LobbyShift = 42;
constexpr u8 LobbyF(int n) { return static_cast<u8>(58 + n); }

// The keys held at each of the screen's frames, from the first frame after
// the fade-in.
class LobbyTape {
 public:
  void Stroke(std::vector<u8> keys) {
    frames_.push_back(keys);
    frames_.push_back(keys);
    frames_.push_back({});
    frames_.push_back({});
  }
  void Idle(int n) { frames_.insert(frames_.end(), n, std::vector<u8>{}); }
  void Type(const std::string& text) {
    for (char c : text) Stroke(KeysOf(c));
  }
  // From here on the tape waits, pressing nothing, until `ready` holds: for
  // what another machine does, which takes its own time. A wait gives up
  // after WaitFramesAtMost frames, so that a peer that never comes fails
  // the test rather than hanging it.
  void WaitUntil(std::function<bool()> ready) { waits_.push_back({frames_.size(), std::move(ready)}); }
  bool done() const { return at_ >= frames_.size(); }
  // This frame's keys into KeyState; nothing until the fade-in is over.
  void Play() {
    if (at_ == 0 && FadeState != 0) return;
    for (Wait& w : waits_) {
      if (w.at == at_ && w.waited < WaitFramesAtMost && !w.ready()) {
        ++w.waited;
        return;
      }
    }
    if (at_ < frames_.size()) {
      for (u8 k : frames_[at_]) KeyState[k] = 0x80;
    }
    ++at_;
  }

  static std::vector<u8> KeysOf(char c) {
    static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const u8 first[] = {16, 30, 44};
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    std::vector<u8> keys;
    if (c != lower) keys.push_back(LobbyShift);
    if (lower >= '1' && lower <= '9') keys.push_back(static_cast<u8>(2 + lower - '1'));
    if (lower == '0') keys.push_back(11);
    if (lower == ' ') keys.push_back(57);
    if (lower == '.') keys.push_back(52);
    if (lower == '!') {
      keys.push_back(LobbyShift);
      keys.push_back(2);
    }
    for (int r = 0; r < 3; ++r) {
      if (const char* at = std::strchr(rows[r], lower); at != nullptr && lower != '\0') {
        keys.push_back(static_cast<u8>(first[r] + (at - rows[r])));
      }
    }
    return keys;
  }

 private:
  static constexpr int WaitFramesAtMost = 100000;
  struct Wait {
    std::size_t at;
    std::function<bool()> ready;
    int waited = 0;
  };
  std::vector<std::vector<u8>> frames_;
  std::vector<Wait> waits_;
  std::size_t at_ = 0;
};

class LobbyScreenTest : public testing::SelectScreenTest {
 protected:
  void SetUp() override {
    SelectScreenTest::SetUp();
    if (HasFatalFailure()) return;
    kept_.KeepAll(NetworkSettings, ConnectionLost, NetCourse, LobbyRacers, LobbyIsMe, LocalPlayerData,
                  RemotePlayerData, CurrentGameInfo, ChatMsg, ChatLines, JoinNoticeMsg, SubmittedText,
                  NetStatusText, IPAddress, PhoneNumber, TimeOfDay, Weather, NetSyncMode, LobbyTurnAngle);
    // The screen runs in a folder of its own holding the sample tree's
    // folders: the network.inf it writes stays out of the shared tree.
    folder_.emplace("lobby", testing::ScratchFolder::Aside);
    ASSERT_TRUE(folder_->Made());
    const fs::path& tree = testing::SampleTree::Root();
    for (const fs::directory_entry& entry : fs::directory_iterator(tree)) {
      if (entry.is_directory()) fs::create_directory_symlink(entry.path(), folder_->Path() / entry.path().filename());
    }
    ASSERT_EQ(::chdir(folder_->Path().c_str()), 0);
    settings_ = GetDirectPlaySettings();
    DirectPlaySettings s = settings_;
    s.basePort = FreeDplayBasePort(s.portSpan);
    ASSERT_NE(s.basePort, 0);
    SetDirectPlaySettings(s);
    InitNetworkDefaults();
    for (s32& c : SaveBlock.characterState) c = 2;
    for (s32& c : SaveBlock.courseState) c = 1;
    ConnectionLost = 0;
    logStart_ = testing::ReadLines(LogPath()).size();
  }
  void TearDown() override {
    StopNetwork();
    SetDirectPlaySettings(settings_);
    if (folder_) {
      if (::chdir(testing::SampleTree::Root().c_str()) != 0) ADD_FAILURE() << "cannot go back to the sample tree";
      folder_.reset();
    }
    kept_.Restore();
    SelectScreenTest::TearDown();
  }

  // Runs the screen with the tape; `each` (when given) sees every frame
  // after the tape played. Esc is held once the tape and a second are over.
  s32 RunLobby(LobbyTape& tape, std::function<void(s32 frame)> each = nullptr) {
    s32 after = -1;
    Pad1([&](s32 frame) -> PadWord {
      states_.push_back(NetScreenState);
      tape.Play();
      if (each) each(frame);
      if (tape.done() && after < 0) after = frame;
      if (after >= 0 && frame > after + 30) KeyState[LobbyEsc] = (frame / 4) % 2 ? 0x80 : 0;
      return 0;
    });
    return NetworkScreen();
  }
  // The game's log, in the folder the game runs in.
  static std::string LogPath() { return "tarvex.log"; }
  bool Saw(s32 state) const { return std::find(states_.begin(), states_.end(), state) != states_.end(); }
  std::vector<std::string> NewLogLines() const {
    std::vector<std::string> lines = testing::ReadLines(LogPath());
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(logStart_, lines.size())));
    return lines;
  }
  bool Logged(const std::string& line) const {
    const std::vector<std::string> lines = NewLogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // Backspaces over the stored name.
  static void ClearName(LobbyTape& tape) {
    for (int i = 0; i < 8; ++i) tape.Stroke({LobbyBackspace});
  }

  // The host's way to its lobby: name, TCP/IP, create (without a search of
  // the local network), the stored session name.
  static void ToHostLobby(LobbyTape& tape, const std::string& name) {
    ClearName(tape);
    tape.Type(name);
    tape.Stroke({LobbyReturn});
    tape.Stroke({LobbyF(2)});
    tape.Stroke({LobbyF(1)});
    tape.Stroke({LobbyF(1)});
    tape.Stroke({LobbyReturn});
  }

  // The races the host started: each sends its player table, which logs
  // the host's own slot.
  s32 Started() const {
    const std::vector<std::string> lines = NewLogLines();
    return static_cast<s32>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("NET->Assigned player slot");
    }));
  }

  std::vector<s32> states_;

 private:
  testing::SavedGlobals kept_;
  DirectPlaySettings settings_;
  std::optional<testing::ScratchFolder> folder_;
  std::size_t logStart_ = 0;
};

TEST_F(LobbyScreenTest, TypedNameKeepsItsLettersAndDigitsInNetworkInf) {
  LobbyTape tape;
  ClearName(tape);
  tape.Type("Bob Smith!!");
  tape.Stroke({LobbyReturn});
  tape.Stroke({LobbyEsc});
  EXPECT_EQ(RunLobby(tape), 0);
  EXPECT_TRUE(Saw(NetStateProvider));
  const std::vector<u8> inf = testing::ReadFileBytes("network.inf");
  ASSERT_EQ(inf.size(), NetworkSettingsSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(inf.data()), 9), std::string("BobSmith\0", 9));
  EXPECT_TRUE(testing::InOrder(NewLogLines(), {"NetworkScreen", "NetworkScreen finished"}));
}

TEST_F(LobbyScreenTest, NameStopsAtFifteenCharactersAndBackspaceTakesTheLast) {
  LobbyTape tape;
  ClearName(tape);
  tape.Type("abcdefghijklmnopqrst");
  s32 longest = 0;
  EXPECT_EQ(RunLobby(tape, [&](s32) { longest = std::max(longest, NetTypedLength); }), 0);
  EXPECT_EQ(longest, 15);
  EXPECT_STREQ(ChatMsg.text, "abcdefghijklmno");
}

TEST_F(LobbyScreenTest, AfterALostRaceTheLobbyOpensOnTheNoticeAndEscReturnsZero) {
  ConnectionLost = 1;
  LobbyTape tape;
  tape.Stroke({LobbyEsc});
  EXPECT_EQ(RunLobby(tape), 0);
  ASSERT_FALSE(states_.empty());
  EXPECT_EQ(states_.front(), NetStateNotice);
  EXPECT_EQ(ConnectionLost, 0);
  EXPECT_TRUE(Logged("NetworkScreen finished"));
}

// The host's choices: F3 passes a closed course (the city, and the emerald
// course), F4 the game kind, F5 catch-up, F6 the sync mode; F1 alone in the
// session starts nothing; the chat line stops at 46 characters. What was
// chosen is kept in network.inf.
TEST_F(LobbyScreenTest, HostLobbyChoicesPassClosedCoursesAndAreKept) {
  SaveBlock.courseState[1] = 0;  // the city
  SaveBlock.courseState[4] = 0;  // the emerald course
  NetOptions = 0;
  LobbyTape tape;
  ToHostLobby(tape, "Hosty");
  tape.Idle(4);
  std::vector<s32> courses;
  for (int i = 0; i < 4; ++i) tape.Stroke({LobbyF(3)});
  tape.Stroke({LobbyF(4)});
  tape.Stroke({LobbyF(5)});
  tape.Stroke({LobbyF(6)});
  tape.Stroke({LobbyF(1)});
  tape.Type(std::string(50, 'x'));
  tape.Idle(2);
  s32 longest = 0, lastCourse = -1, options = 0;
  const s32 catchUp = NetworkSettings.LastCatchUp;
  const s32 result = RunLobby(tape, [&](s32) {
    if (NetScreenState == NetStateHost && NetCourse != lastCourse) courses.push_back(lastCourse = NetCourse);
    if (NetScreenState == NetStateHost) longest = std::max(longest, NetTypedLength);
    options = CurrentGameInfo.options;
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Saw(NetStateHost));
  EXPECT_EQ(courses, (std::vector<s32>{0, 2, 3, 0, 2}));
  EXPECT_EQ(longest, 46);
  EXPECT_EQ(options & 1, 1);
  EXPECT_EQ(Started(), 0);
  // No search of the local network on the way.
  EXPECT_FALSE(Logged("NET->EnumSessions"));
  const std::vector<u8> inf = testing::ReadFileBytes("network.inf");
  ASSERT_EQ(inf.size(), NetworkSettingsSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(inf.data()), 6), std::string("Hosty\0", 6));
  EXPECT_EQ(inf[53], 1);  // the balloon game
  EXPECT_EQ(inf[54], 2);  // the ruin
  EXPECT_EQ(inf[55], catchUp == 1 ? 0 : 1);
}

// Every course choice: the lobby leaves Course at the choice's course id (1,
// 2, 4, 3, 5 for the island, city, ruin, factory and emerald course), and a
// stored choice whose course is closed opens as the island.
TEST_F(LobbyScreenTest, EveryCourseChoiceLeavesItsCourseIdAndAClosedOneOpensAsTheIsland) {
  const s32 ids[5] = {1, 2, 4, 3, 5};
  for (s32 choice = 0; choice < 5; ++choice) {
    for (bool open : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "choice " << choice << (open ? " open" : " closed"));
      for (s32 k = 0; k < 5; ++k) SaveBlock.courseState[k] = 1;
      if (!open) SaveBlock.courseState[ids[choice] - 1] = 0;
      NetworkSettings.LastCourse = choice;
      Course = 0;
      LobbyTape tape;
      tape.Idle(2);
      EXPECT_EQ(RunLobby(tape), 0);
      EXPECT_EQ(Course, open ? ids[choice] : 1);
      EXPECT_EQ(NetworkSettings.LastCourse, open ? choice : 0);
    }
  }
}

// A second machine joins the host's lobby: its data brings the join notice
// (its character out of range showing as 0), its chat shows as a line of
// the host's, the host's "name " line goes out as a chat record and renames
// the host ("Name " does not), and with two players F1 starts the race.
TEST_F(LobbyScreenTest, PeerJoinsChatsAndTheHostRenamesItselfAndStarts) {
  bool joined = false, chatted = false, republished = false;
  LobbyTape tape;
  ToHostLobby(tape, "Hosty");
  // The host types once the peer is in its table and has heard of its join.
  tape.WaitUntil([&] { return chatted && republished; });
  tape.Idle(10);
  tape.Type("name Alice");
  tape.Stroke({LobbyReturn});
  tape.Type("Name Bob");
  tape.Stroke({LobbyReturn});
  tape.Idle(30);
  tape.Stroke({LobbyF(1)});
  tape.Idle(10);
  DplayMachine peer;
  std::vector<std::string> heard;
  s32 players = 0, peerCharacter = -1;
  RunLobby(tape, [&](s32) {
    if (!joined && NetScreenState == NetStateHost) {
      joined = true;
      ASSERT_EQ(peer.Connect(DPSPGUID_TCPIP, "127.0.0.1"), DP_OK);
      const auto found = peer.FindSessions(TarvexAppGuid, 1, nullptr);
      ASSERT_EQ(found.size(), 1u);
      ASSERT_EQ(peer.Join(found[0].instance, "Player"), DP_OK);
      NetPlayerData data;
      data.type = 77;
      CopyNetText(data.name, sizeof data.name, "Peer");
      u8 bytes[NetPlayerDataSize];
      EncodePlayerData(data, bytes);
      ASSERT_EQ(peer.dp->SetPlayerData(peer.id, bytes, sizeof bytes, DPSET_GUARANTEED), DP_OK);
    }
    if (joined && !republished && std::count(heard.begin(), heard.end(), "Peer has joined the game.") == 1) {
      // The same data again, as the game publishes its data once it joined
      // (its player was made with it): no change, no second notice.
      republished = true;
      NetPlayerData data;
      data.type = 77;
      CopyNetText(data.name, sizeof data.name, "Peer");
      u8 bytes[NetPlayerDataSize];
      EncodePlayerData(data, bytes);
      ASSERT_EQ(peer.dp->SetPlayerData(peer.id, bytes, sizeof bytes, DPSET_GUARANTEED), DP_OK);
    }
    if (joined && !chatted && LobbyRacers[1].netName == std::string("Peer")) {
      chatted = true;
      players = static_cast<s32>(ePlyrCount);
      peerCharacter = LobbyRacers[1].type;
      NetChatMsg chat;
      // A byte past the font and a code without a glyph draw as nothing.
      CopyNetText(chat.text, sizeof chat.text, "Peer : hi \xC8#");
      u8 bytes[NetChatSize];
      EncodeChat(chat, bytes);
      peer.dp->Send(peer.id, DPID_SERVERPLAYER, 0, bytes, sizeof bytes);
    }
    while (auto m = peer.WaitGame(std::chrono::milliseconds(0))) {
      if (m->bytes.size() == NetChatSize && DplayWord(m->bytes, 0) == NetChatType) {
        heard.emplace_back(reinterpret_cast<const char*>(m->bytes.data() + 4), 63);
        heard.back().resize(std::strlen(heard.back().c_str()));
      }
    }
  });
  ASSERT_TRUE(chatted);
  EXPECT_TRUE(republished);
  EXPECT_EQ(players, 2);
  EXPECT_EQ(peerCharacter, 0);
  EXPECT_TRUE(testing::InOrder(heard, {"Peer has joined the game.", "Hosty : name Alice", "Alice : Name Bob"}));
  // Seen as a newcomer to the table and through its data message, the
  // player is told of once.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "Peer has joined the game."), 1);
  EXPECT_STREQ(LocalPlayerData.name, "Alice");
  bool shown = false;
  for (const NetChatMsg& line : ChatLines) shown = shown || std::string(line.text) == "Peer : hi \xC8#";
  EXPECT_TRUE(shown);
  EXPECT_EQ(Started(), 1);
  const std::vector<u8> inf = testing::ReadFileBytes("network.inf");
  ASSERT_EQ(inf.size(), NetworkSettingsSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(inf.data()), 6), std::string("Alice\0", 6));
}

// --- the texts on their own -------------------------------------------------------

class LobbyTextTest : public testing::SelectScreenTest {
 protected:
  void SetUp() override {
    SelectScreenTest::SetUp();
    kept_.KeepAll(NetworkSettings, LocalPlayerData, RemotePlayerData, SubmittedText, IPAddress, PhoneNumber, ChatMsg,
                  ChatLines, JoinNoticeMsg, PlayerList, LobbyRacers, LobbyIsMe, LocalPlayerId, ePlyrCount, IsHost,
                  CurrentGameInfo);
    // The texts are queued into the game view, as the screen's frames do.
    SetViewport(&GameViewRecord);
  }
  void TearDown() override {
    kept_.Restore();
    SelectScreenTest::TearDown();
  }

 private:
  testing::SavedGlobals kept_;
};

struct LobbySprite {
  s32 x, y, u, v;
};

std::vector<LobbySprite> LobbyFontSprites() {
  std::vector<LobbySprite> out;
  for (s32 i = 0; i < DrawPolyCount; ++i) {
    const DrawPoly& p = DrawList[i];
    if ((p.flags & POLY_SPRITE) == 0 || p.tpage != BackTPage() + 1) continue;
    out.push_back({(p.corner[0].x - ViewClipLeft) * 512 / ViewScaleX, (p.corner[0].y - ViewClipTop) * 512 / ViewScaleY,
                   p.corner[0].u >> 16, p.corner[0].v >> 16});
  }
  std::sort(out.begin(), out.end(), [](const LobbySprite& a, const LobbySprite& b) { return a.x < b.x; });
  return out;
}

// "AB" is 24 units wide (two glyphs of 6 texels, drawn twice their size).
TEST_F(LobbyTextTest, FontTextIsPlacedByItsAlignmentAndReturnsTheEnd) {
  struct Case {
    s32 align, x0, y0;
  };
  const Case cases[] = {
      {FontAlignCentre, 308, 230}, {FontAlignTop, 308, 240},  {FontAlignLeft | FontAlignBottom, 320, 220},
      {FontAlignRight, 296, 230},  {FontAlignLeft | FontAlignRight | FontAlignTop, 308, 240},
  };
  for (const Case& c : cases) {
    ClearScreenBuckets();
    AnimFrame = 8;  // the cursor's blink is off
    EXPECT_EQ(PXL_DrawFontText(320, 240, "AB", 32, c.align, 1), c.x0 + 24) << c.align;
    const std::vector<LobbySprite> s = LobbyFontSprites();
    ASSERT_EQ(s.size(), 2u) << c.align;
    EXPECT_EQ(s[0].x, c.x0) << c.align;
    EXPECT_EQ(s[0].y, c.y0) << c.align;
    EXPECT_EQ(s[1].x, c.x0 + 12) << c.align;
    EXPECT_EQ(s[0].u, FontGlyphs[u8{'A'}].u);
    EXPECT_EQ(s[0].v, 208);
  }
}

TEST_F(LobbyTextTest, BytesWithoutGlyphsTakeNoRoomAndTheCursorBlinks) {
  ClearScreenBuckets();
  AnimFrame = 0;
  const char text[] = {'a', static_cast<char>(0xC8), '#', static_cast<char>(0x7F), static_cast<char>(0x80), 'b', 0};
  EXPECT_EQ(PXL_DrawFontText(100, 100, text, 64, FontAlignLeft | FontAlignTop, 1), 124);
  std::vector<LobbySprite> s = LobbyFontSprites();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[2].x, 124);
  EXPECT_EQ(s[2].u, 60);  // the cursor
  EXPECT_EQ(s[2].v, 188);
  // At most `count` characters; a text ends at its terminator.
  ClearScreenBuckets();
  EXPECT_EQ(PXL_DrawFontText(100, 100, "abcdef", 2, FontAlignLeft | FontAlignTop, 0), 124);
  EXPECT_EQ(LobbyFontSprites().size(), 2u);
}

TEST_F(LobbyTextTest, KeysTypeTheirCharactersShiftedWhileShiftIsHeld) {
  struct Case {
    std::vector<u8> held;
    s32 expected;
  };
  const Case cases[] = {
      {{}, -1},          {{30}, 'a'},      {{42, 30}, 'A'},  {{54, 48}, 'B'},   {{42, 2}, '!'},
      {{42, 40}, '\''},  {{42, 3}, '"'},   {{42, 4}, '3'},   {{2, 30}, '1'},    {{57}, ' '},
      {{59}, -1},        {{42, 12}, '_'},  {{39}, ';'},      {{42, 39}, ':'},   {{11}, '0'},
  };
  for (const Case& c : cases) {
    std::memset(KeyState, 0, sizeof KeyState);
    for (u8 k : c.held) KeyState[k] = 0x80;
    EXPECT_EQ(TranslateKey(), c.expected) << c.held.size();
  }
  std::memset(KeyState, 0, sizeof KeyState);
}

TEST_F(LobbyTextTest, FiltersKeepOnlyWhatANameOrAnAddressMayHold) {
  char out[16];
  std::strcpy(out, "keep");
  EXPECT_EQ(FilterSessionName("!! ..", out), 0);
  EXPECT_STREQ(out, "keep");
  EXPECT_EQ(FilterSessionName("Bob Smith!!", out), 8);
  EXPECT_STREQ(out, "BobSmith");
  EXPECT_EQ(FilterSessionName("abcdefghij0123456789", out), 15);
  EXPECT_STREQ(out, "abcdefghij01234");
  std::strcpy(SubmittedText, "127.0.0.1:47624 x");
  EXPECT_EQ(FilterIPAddress(), 14);
  EXPECT_STREQ(IPAddress, "127.0.0.147624");
  std::strcpy(SubmittedText, "+44 (0)20 7946-0000");
  EXPECT_EQ(FilterPhoneNumber(), 13);
  EXPECT_STREQ(PhoneNumber, "4402079460000");
}

TEST_F(LobbyTextTest, NameCommandRenamesOnlyOnItsExactWords) {
  struct Case {
    const char* line;
    s32 result;
    const char* name;
  };
  const Case cases[] = {
      {"name Alice", 1, "Alice"},   {"Name Alice", 0, "Brisko"},      {"nombre Bob!", 1, "Bob"},
      {"nome Zed 9", 1, "Zed9"},    {"name !!!", 1, "Brisko"},        {"names x", 0, "Brisko"},
      {"nom abcdefghijklmnopq", 1, "abcdefghijklmno"},
  };
  for (const Case& c : cases) {
    CopyNetText(LocalPlayerData.name, sizeof LocalPlayerData.name, "Brisko");
    std::strcpy(SubmittedText, c.line);
    NetScreenState = NetStateName;
    EXPECT_EQ(HandleNameCommand(), c.result) << c.line;
    EXPECT_STREQ(LocalPlayerData.name, c.name) << c.line;
  }
}

TEST_F(LobbyTextTest, ChatLinesAreBoundedAndScrollNewestFirst) {
  CopyNetText(LocalPlayerData.name, sizeof LocalPlayerData.name, "Brisko");
  CopyNetText(ChatMsg.text, sizeof ChatMsg.text, "name Alice");
  ComposeChatMessage();
  EXPECT_STREQ(ChatMsg.text, "Brisko : name Alice");
  CopyNetText(ChatMsg.text, sizeof ChatMsg.text, std::string(60, 'y').c_str());
  ComposeChatMessage();
  EXPECT_EQ(std::strlen(ChatMsg.text), 63u);
  // A remote name that fills its field whole is cut, not read past.
  std::memset(RemotePlayerData.name, 'R', sizeof RemotePlayerData.name);
  BuildJoinNotice();
  EXPECT_STREQ(JoinNoticeMsg.text, "RRRRRRRRRRRRRRR has joined the game.");
  EXPECT_EQ(JoinNoticeMsg.type, NetChatType);
  ChatLineCount = 0;
  for (int i = 1; i <= 6; ++i) {
    ScrollChatLines();
    CopyNetText(ChatMsg.text, sizeof ChatMsg.text, ("line " + std::to_string(i)).c_str());
    AddOwnChatLine();
  }
  EXPECT_EQ(ChatLineCount, 5);
  EXPECT_STREQ(ChatLines[0].text, "line 6");
  EXPECT_STREQ(ChatLines[4].text, "line 2");
}

// Four players: the names centred at x 80, 240, 400 and 560 on y 278, "(me)"
// under this machine's own; a remote character out of range shows as 0.
TEST_F(LobbyTextTest, FourPlayersNamesStandAtTheirPlaces) {
  const char* names[4] = {"A", "B", "C", "D"};
  for (u32 i = 0; i < 4; ++i) {
    PlayerList.entries[i].ID = 10 + i;
    PlayerList.entries[i].type = i == 3 ? 99 : i;
    CopyNetText(PlayerList.entries[i].dataName, NetNameSize, names[i]);
    LobbyRacers[i].type = -1;
    LobbyRacers[i].animId = 0;
  }
  LocalPlayerId = 11;
  CopyNetText(LocalPlayerData.name, sizeof LocalPlayerData.name, "B");
  LocalPlayerData.type = 5;
  ePlyrCount = 4;
  IsHost = 1;
  UpdateLobbyPlayers();
  EXPECT_EQ(LobbyRacers[1].type, 5);
  EXPECT_EQ(LobbyRacers[3].type, 0);
  EXPECT_EQ(LobbyIsMe[1], 1);
  EXPECT_STREQ(CurrentGameInfo.names[2], "C");
  ClearScreenBuckets();
  DrawLobbyPlayers();
  std::vector<LobbySprite> onNames, onMe;
  std::string all;
  for (const LobbySprite& s : LobbyFontSprites()) {
    (s.y == 268 ? onNames : onMe).push_back(s);
    all += " (" + std::to_string(s.x) + "," + std::to_string(s.y) + ")";
  }
  ASSERT_EQ(onNames.size(), 4u) << all;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(onNames[i].x + 6, 80 + 160 * i) << i;
  ASSERT_FALSE(onMe.empty());
  EXPECT_EQ(onMe.front().y, 290);
}

// Every course choice and game kind: the course's menu object (2, 3, 0, 1, 4
// for the island, city, ruin, factory and emerald course, the emerald course
// lit by its colour waves) and the kind's (22 the race, 8 the balloon game),
// each drawn as the model drawer draws it at its place, and their two words
// as the font draws them at (85, 120), (85, 142), (555, 120) and (555, 142).
TEST_F(LobbyTextTest, EveryCourseChoiceAndKindShowsItsModelAndWords) {
  testing::SavedGlobals saved;
  saved.KeepAll(NetCourse, NetStatusText, LobbyTurnAngle);
  testing::MarkedScene scene;
  // No players shown, and a leaving state without a text.
  ePlyrCount = 0;
  LocalPlayerData.type = 0;
  UpdateLobbyPlayers();
  NetScreenState = NetStateLeaving;
  NetStatusText[0] = '\0';
  LobbyTurnAngle = 640;
  const s32 models[5] = {2, 3, 0, 1, 4};
  const char* words[5][2] = {{"Lagunor", "Island"}, {"Voltane", "City"}, {"Mossic", "Ruin"}, {"Forgeon", "Factory"},
                             {"Prismar", "Emerald"}};
  const s32 kindModels[2] = {22, 8};
  const char* kindWords[2][2] = {{"Grand", "Prix"}, {"Get 5", "Balloons"}};
  auto sprites = [] {
    std::vector<std::tuple<s32, s32, s32, s32>> out;
    for (const LobbySprite& s : LobbyFontSprites()) out.emplace_back(s.x, s.y, s.u, s.v);
    std::sort(out.begin(), out.end());
    return out;
  };
  for (s32 choice = 0; choice < 5; ++choice) {
    for (s32 kind = 0; kind < 2; ++kind) {
      SCOPED_TRACE(::testing::Message() << "choice " << choice << " kind " << kind);
      NetCourse = choice;
      NetGameMode = kind;
      Course = 0;
      ClearScreenBuckets();
      DrawNetworkScreenText();
      EXPECT_EQ(Course, 0);
      const auto drawnWords = sprites();
      const std::vector<testing::SceneRecord> drawn = testing::MarkedRecords();
      ASSERT_FALSE(drawnWords.empty());
      ASSERT_EQ(drawn.size(), 2u);
      ClearScreenBuckets();
      if (choice == 4) Course = 5;
      PXL_DrawModelAt(-720, 550, 1536, 3712, 640, 0, scene.Object(models[choice]), 0, 0, 0);
      Course = 0;
      PXL_DrawModelAt(720, 550, 1536, 3712, 640, 0, scene.Object(kindModels[kind]), 0, 0, 0);
      PXL_DrawFontText(85, 120, words[choice][0], 32, FontAlignCentre, 0);
      PXL_DrawFontText(85, 142, words[choice][1], 32, FontAlignCentre, 0);
      PXL_DrawFontText(555, 120, kindWords[kind][0], 32, FontAlignCentre, 0);
      PXL_DrawFontText(555, 142, kindWords[kind][1], 32, FontAlignCentre, 0);
      EXPECT_EQ(drawn, testing::MarkedRecords());
      EXPECT_EQ(drawnWords, sprites());
    }
  }
}

// Every character in the lobby stands at its height: the lobby model height
// (80, 25 for character 4, 75 for character 8) less 70.
TEST_F(LobbyTextTest, EveryCharacterStandsAtItsLobbyHeight) {
  testing::SavedGlobals saved;
  saved.KeepAll(LobbyTurnAngle);
  const s32 heights[10] = {80, 80, 80, 80, 25, 80, 80, 80, 75, 80};
  ePlyrCount = 1;
  LobbyTurnAngle = 640;
  for (s32 c = 0; c < 10; ++c) {
    SCOPED_TRACE("character " + std::to_string(c));
    LocalPlayerData.type = static_cast<u32>(c);
    LobbyRacers[0].type = -1;
    LobbyRacers[0].animId = 0;
    UpdateLobbyPlayers();
    ASSERT_EQ(LobbyRacers[0].type, c);
    ClearScreenBuckets();
    DrawLobbyPlayers();
    const std::vector<testing::SceneRecord> drawn = testing::MarkedRecords(false);
    ASSERT_FALSE(drawn.empty());
    ClearScreenBuckets();
    PXL_DrawRacerAt(0, heights[c] - 70, 768, 3712, 640, 0, &LobbyRacers[0], 0);
    EXPECT_EQ(drawn, testing::MarkedRecords(false));
  }
}

// --- the catch-up choice, sent and shown ---------------------------------------------

// A line of the lobby font as the last frame queued it: the characters whose
// glyph cells stand, left to right, on the row of layout y. Each character
// is read as the first code with its cell, so a text compares through
// LobbyCells.
std::string LobbyCells(const std::string& text) {
  std::string out;
  for (char t : text) {
    const FontGlyph* want = FontGlyphOf(static_cast<u8>(t));
    if (want == nullptr) continue;
    for (int c = 0; c < 126; ++c) {
      const FontGlyph* g = FontGlyphOf(static_cast<u8>(c));
      if (g != nullptr && g->u == want->u && g->v == want->v) {
        out += static_cast<char>(c);
        break;
      }
    }
  }
  return out;
}
std::string LobbyRowShown(s32 y) {
  std::string out;
  for (const LobbySprite& s : LobbyFontSprites()) {
    if (s.y != y) continue;
    for (int c = 0; c < 126; ++c) {
      const FontGlyph* g = FontGlyphOf(static_cast<u8>(c));
      if (g != nullptr && g->u == s.u && g->v == s.v) {
        out += static_cast<char>(c);
        break;
      }
    }
  }
  return out;
}
template <typename T>
void LobbyNoteChange(std::vector<T>& seen, const T& now) {
  if (seen.empty() || seen.back() != now) seen.push_back(now);
}

// The host's F5 turns catch-up over in the game settings it sends every 64
// frames, and in its own lobby's line at y 44 (top-aligned); a second F5
// turns it back.
TEST_F(LobbyScreenTest, TheHostsCatchUpToggleGoesOutInTheGameSettingsItSends) {
  NetworkSettings.LastCatchUp = 0;
  LobbyTape tape;
  ToHostLobby(tape, "Hosty");
  tape.Idle(200);
  tape.Stroke({LobbyF(5)});
  tape.Idle(200);
  tape.Stroke({LobbyF(5)});
  tape.Idle(200);
  DplayMachine peer;
  bool joined = false;
  std::vector<s32> sent;
  std::vector<std::string> shown;
  auto hear = [&] {
    while (auto m = peer.WaitGame(std::chrono::milliseconds(0))) {
      NetGameInfo g{};
      if (m->bytes.size() == NetGameInfoSize && DplayWord(m->bytes, 0) == NetGameInfoType &&
          DecodeGameInfo(m->bytes.data(), m->bytes.size(), g)) {
        LobbyNoteChange(sent, static_cast<s32>(g.CatchUp));
      }
    }
  };
  RunLobby(tape, [&](s32) {
    if (!joined && NetScreenState == NetStateHost) {
      joined = true;
      ASSERT_EQ(peer.Connect(DPSPGUID_TCPIP, "127.0.0.1"), DP_OK);
      const auto found = peer.FindSessions(TarvexAppGuid, 1, nullptr);
      ASSERT_EQ(found.size(), 1u);
      ASSERT_EQ(peer.Join(found[0].instance, "Player"), DP_OK);
    }
    if (joined) hear();
    if (NetScreenState == NetStateHost) {
      const std::string line = LobbyRowShown(44);
      if (!line.empty()) LobbyNoteChange(shown, line);
    }
  });
  ASSERT_TRUE(joined);
  hear();
  EXPECT_EQ(sent, (std::vector<s32>{0, 1, 0}));
  EXPECT_EQ(shown, (std::vector<std::string>{LobbyCells("Catch up is OFF"), LobbyCells("Catch up is ON"),
                                             LobbyCells("Catch up is OFF")}));
  const std::vector<u8> inf = testing::ReadFileBytes("network.inf");
  ASSERT_EQ(inf.size(), NetworkSettingsSize);
  EXPECT_EQ(inf[55], 0);  // turned twice
}

// A client shows the catch-up of the game settings its host sends, at y 60
// of its lobby (top-aligned), as each record comes in; the choice stored on
// this machine shows until the first one.
TEST_F(LobbyScreenTest, AClientShowsTheCatchUpItsHostSends) {
  NetworkSettings.LastCatchUp = 1;
  DplayMachine host;
  ASSERT_EQ(host.Connect(DPSPGUID_TCPIP, "127.0.0.1"), DP_OK);
  ASSERT_EQ(host.Host(TarvexAppGuid, "Theirs", "TheHost"), DP_OK);
  LobbyTape tape;
  ClearName(tape);
  tape.Type("Guest");
  tape.Stroke({LobbyReturn});
  tape.Stroke({LobbyF(2)});
  tape.Stroke({LobbyF(2)});
  tape.Type("127.0.0.1");
  tape.Stroke({LobbyReturn});
  tape.Idle(3000);
  // The host's records, each sent once the client shows the one before.
  const s16 records[] = {0, 1, 0};
  std::size_t next = 0;
  std::vector<std::string> shown;
  std::vector<s32> catchUp;
  auto send = [&](s16 value) {
    NetGameInfo g{};
    g.type = NetGameInfoType;
    g.Course = 2;
    g.Mode = 0;
    g.CatchUp = value;
    g.Time = 1;
    g.Weather = 0;
    u8 bytes[NetGameInfoSize];
    EncodeGameInfo(g, bytes);
    host.dp->Send(host.id, DPID_ALLPLAYERS, DPSEND_GUARANTEED, bytes, sizeof bytes);
  };
  const std::string on = LobbyCells("Catch up is ON"), off = LobbyCells("Catch up is OFF");
  RunLobby(tape, [&](s32) {
    while (host.WaitGame(std::chrono::milliseconds(0))) {
    }
    if (NetScreenState != NetStateClient) return;
    const std::string line = LobbyRowShown(60);
    if (line.empty()) return;
    LobbyNoteChange(shown, line);
    LobbyNoteChange(catchUp, NetCatchUp);
    if (next == 0 || (next < std::size(records) && line == (records[next - 1] != 0 ? on : off))) {
      send(records[next++]);
    }
  });
  EXPECT_EQ(next, std::size(records));
  EXPECT_EQ(shown, (std::vector<std::string>{on, off, on, off}));
  EXPECT_EQ(catchUp, (std::vector<s32>{1, 0, 1, 0}));
  EXPECT_TRUE(Logged("NET->NetGameInfo received by client. Course=2. Mode=0. CatchUp=1. Time=1. Weather=0."));
}

}  // namespace
}  // namespace tarvex
