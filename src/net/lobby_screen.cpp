// The network lobby's frame loop: from the player's name through the
// provider, the address or number, the session search, creation and join, to
// the client's and the host's lobby and the start of the race. The keys act
// once per press: Esc on its own latch, the function keys of the set-up
// states on a second, the lobby's F2 to F6 on a third, and Return,
// Backspace and the typing keys on a fourth.
//
// What the message thread writes (the player table, the player count, the
// received chat and game settings, the racers' characters, this machine's
// slot and the start flag) is read and written here under NetLock.
#include "net/lobby_screen.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "assets/texture_pages.h"
#include "devices/input.h"
#include "devices/pad_readers.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "frontend/course_items.h"
#include "frontend/course_preview.h"
#include "base/save_block.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/showcase_racer.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net/net_sync.h"
#include "platform/test_seams.h"
#include "race/items/collectables.h"
#include "race/race_state.h"
#include "race/sound_dispatch.h"
#include "base/debug_log.h"
#include "base/settings.h"

namespace tarvex {

// Runs the lobby as a state machine on NetScreenState. EnterNetworkScreen resets the shared state,
// then NetworkScreen calls the same chain of steps every frame; most return at once unless their
// state is current, and a step may change the state for those after it. The key latches are shared
// between steps, so a press that changes the state is not taken again by the next one. The loop
// ends through LeaveNetworkScreen, which stores the choices and returns MenuChoice. This text is
// what the leaving and notice states show.
char NetStatusText[64] = {};
s32 NetCourse = 0;
NetChatMsg ChatLines[ChatLinesHeld];
s32 LobbyIsMe[4] = {};
// The turn of all the lobby's models, in steps of 16 from 0 to 4080.
s32 LobbyTurnAngle = 0;
// Frames left of the repeated search at a typed address; 0 means none is running, and typing is
// open again.
s32 LobbyAddressSearch = 0;

namespace {

constexpr int KeyEsc = 1;
constexpr int KeyBackspace = 14;
constexpr int KeyReturn = 28;
constexpr int KeyF1 = 59;
constexpr s32 SoundBack = 0;
constexpr s32 SoundMove = 1;
constexpr s32 SoundAccept = 2;
constexpr s32 SoundChat = 26;
constexpr s32 SoundGo = 55;

// Set while the key (or one of the keys) that acted is still held.
bool EscLatch = true;
// The latches start set, so a key still held from the screen before does nothing until it has been
// let go.
bool FunctionLatch = true;
bool LobbyLatch = true;
bool TypingLatch = true;
// The session search of the create-or-join state runs on its first frame.
bool SearchNow = false;
// Frames since the search at a typed address began.
s32 AddressSearchAge = 0;
// The table's entries of players who joined since the lobby took their data.
u32 NewcomerSlots = 0;
// Host: the player and data each slot's last join notice told of. A player
// is seen both as a newcomer to the table and through its data message;
// the notice goes out once for what it tells, and again for every change.
struct Announced {
  u32 id = 0;
  u32 type = 0;
  char name[NetNameSize] = {};
};
// Cleared on each entry to the screen, so that a player from an earlier session does not suppress
// a notice in a new one.
Announced AnnouncedSlots[NetMaxPlayers];

bool Held(int code) { return KeyState[code] != 0; }
// Relies on the key codes of F1 to F6 being consecutive: F6 is 59 + 6 - 1 = 64.
s32 FunctionKey(int n) { return KeyF1 + n - 1; }

// Only state 2 counts as selectable, not every nonzero state. The range is tested first because
// the value may come from the stored settings.
bool CharacterSelectable(s32 c) {
  return c >= 0 && c < SaveCharacterCount && SaveBlock.characterState[c] == 2;
}
// The choice is a position in the lobby's list, while the save data is ordered by course number,
// which starts at 1; hence the lookup and the - 1.
bool CourseAvailable(s32 choice) {
  return choice >= 0 && choice < CourseItemCount && SaveBlock.courseState[CourseItems[choice].course - 1] != 0;
}

// Handed to EnterScreen as a callback without arguments, so NetCourse has to be set before that
// call.
void LoadEntryCoursePreview() { ShowCoursePreview(NetCourse); }

// The copy is held to the size of a name, and the length is measured on the copy, so
// NetTypedLength matches the text even when it was shortened.
void SetTypedLine(const char* text) {
  CopyNetText(ChatMsg.text, NetNameSize, text);
  NetTypedLength = static_cast<s32>(std::strlen(ChatMsg.text));
}
void ClearTypedLine() {
  std::memset(ChatMsg.text, 0, sizeof ChatMsg.text);
  NetTypedLength = 0;
}

void Fail(const char* text) {
  PlaySoundEffect(SoundBack, 0, 0, 0);
  std::snprintf(NetStatusText, sizeof NetStatusText, "%s", text);
  NetScreenState = NetStateNotice;
}

// Raising enumflag makes the next RefreshPlayers build the player table, without waiting for a
// player change to be reported.
void EnterLobby(s32 state) {
  NetScreenState = state;
  SetLocalPlayerData();
  enumflag = 1;
}

// Expects the provider to be connected already; the callers do that on the way here.
void CreateHostSession(const char* sessionName) {
  if (CreateSession(sessionName, "Host")) {
    EnterLobby(NetStateHost);
  } else {
    Fail("Failed to create session");
  }
}

void SendRecord(const NetChatMsg& m) {
  u8 bytes[NetChatSize];
  EncodeChat(m, bytes);
  NetSendToAll(LocalPlayerId, bytes, sizeof bytes);
}

// True once for each press of a function key of the set-up states and the
// host's start; an action also holds the lobby's keys until released.
bool Pressed(int n) {
  // One latch covers F1 to F6, so after one call returns true the others fail for the rest of the
  // frame and until all six keys are up. Setting LobbyLatch too matters when F2 joins a session:
  // LobbyKeysStep runs later in the same frame, sees the client state with F2 still held, and
  // would change the character.
  if (FunctionLatch || !Held(FunctionKey(n))) return false;
  FunctionLatch = true;
  LobbyLatch = true;
  return true;
}

// Runs after the steps have looked at the keys, so a latch set this frame stays set while its key
// is down. F1 is left out of the lobby group: holding it keeps FunctionLatch but not LobbyLatch.
void ReleaseLatches() {
  if (!Held(KeyEsc)) EscLatch = false;
  bool function = false, lobby = false;
  for (int n = 1; n <= 6; ++n) {
    function = function || Held(FunctionKey(n));
    if (n >= 2) lobby = lobby || Held(FunctionKey(n));
  }
  if (!function) FunctionLatch = false;
  if (!lobby) LobbyLatch = false;
  if (!Held(KeyReturn) && !Held(KeyBackspace) && TranslateKey() < 0) TypingLatch = false;
}

u32 PlayerCountNow() {
  std::lock_guard<std::mutex> lock(NetLock);
  return ePlyrCount;
}

// --- the states ----------------------------------------------------------------

void EscStep() {
  if (EscLatch || !Held(KeyEsc)) return;
  EscLatch = true;
  PlaySoundEffect(SoundBack, 0, 0, 0);
  CloseSession();
  // LeaveNetworkScreen returns this value, and any value but 1 makes it close the session.
  MenuChoice = 0;
  FadeState = 2;
  std::snprintf(NetStatusText, sizeof NetStatusText, "Disconnecting...");
  // The fade stops these steps only from the next frame; for the rest of this one, the new state
  // keeps the steps that test for their own state from acting.
  NetScreenState = NetStateLeaving;
  LobbyAddressSearch = 0;
}

void TcpChoiceStep() {
  if (NetScreenState != NetStateTcpChoice) return;
  if (Pressed(1)) {
    PlaySoundEffect(SoundAccept, 0, 0, 0);
    IPAddress[0] = '\0';
    if (Connect(DPSPGUID_TCPIP)) {
      NetProtocol = ProtocolTcpIp;
      NetScreenState = NetStateSessions;
    } else {
      Fail("TCP/IP connection failed!");
    }
  } else if (Pressed(2)) {
    PlaySoundEffect(SoundAccept, 0, 0, 0);
    NetScreenState = NetStateAddress;
  }
}

// Only IPX is connected here. TCP/IP goes on to its own choice, serial is connected from its
// settings page, and the modem when a game is created or a number is dialled.
void ProviderStep() {
  if (NetScreenState != NetStateProvider) return;
  if (Pressed(1)) {
    PlaySoundEffect(SoundAccept, 0, 0, 0);
    if (Connect(DPSPGUID_IPX)) {
      NetProtocol = ProtocolIpx;
      NetScreenState = NetStateSessions;
      // SessionsStep comes later in the same frame and searches at once, instead of waiting for
      // the next multiple of 64 frames.
      SearchNow = true;
    } else {
      Fail("IPX connection failed!");
    }
  } else if (Pressed(2)) {
    PlaySoundEffect(SoundAccept, 0, 0, 0);
    NetProtocol = ProtocolTcpIp;
    NetScreenState = NetStateTcpChoice;
  } else if (Pressed(3)) {
    PlaySoundEffect(SoundAccept, 0, 0, 0);
    NetProtocol = ProtocolModem;
    NetScreenState = NetStateSessions;
    SearchNow = true;
  } else if (Pressed(4)) {
    PlaySoundEffect(SoundAccept, 0, 0, 0);
    NetProtocol = ProtocolSerial;
    NetScreenState = NetStateSerial;
  }
}

void JoinFound(u32 index) {
  // Only a session the search reported is joined.
  static constexpr GUID None{};
  // The range is tested before the entry is read. The empty-instance test matters for serial,
  // where F2 comes here even while SessionCount is 0.
  if (index >= SessionListMax || Sessions[index].instance == None) return;
  PlaySoundEffect(SoundAccept, 0, 0, 0);
  if (NetProtocol == ProtocolTcpIp) IPAddress[0] = '\0';
  // If the join fails the state stays as it is, so the list remains and the key can be pressed
  // again.
  if (JoinSession(index, "Player")) EnterLobby(NetStateClient);
}

void SessionsStep() {
  if (NetScreenState != NetStateSessions) return;
  // The search returns at once with the answers heard so far.
  if (NetProtocol != ProtocolModem && (SearchNow || AnimFrame % 64 == 0)) EnumSessions();
  SearchNow = false;
  if (Pressed(1)) {
    // The modem is connected only now and the session gets a fixed name. Serial was connected on
    // its settings page; the other providers ask for a name first, with the last one already
    // filled in.
    if (NetProtocol == ProtocolModem) {
      PlaySoundEffect(SoundAccept, 0, 0, 0);
      PhoneNumber[0] = '\0';
      if (Connect(DPSPGUID_MODEM)) {
        CreateHostSession("ModemSession");
      } else {
        Fail("Modem connection failed!");
      }
    } else if (NetProtocol == ProtocolSerial) {
      PlaySoundEffect(SoundAccept, 0, 0, 0);
      CreateHostSession("SerialSession");
    } else {
      NetScreenState = NetStateSessionName;
      SetTypedLine(NetworkSettings.SessionName);
      PlaySoundEffect(SoundAccept, 0, 0, 0);
    }
    return;
  }
  if (NetProtocol == ProtocolModem) {
    if (Pressed(2)) {
      NetScreenState = NetStateDialNumber;
      ClearTypedLine();
      PlaySoundEffect(SoundAccept, 0, 0, 0);
    }
    return;
  }
  // F2 to F4 stand for indices 0 to 2. A key without a session behind it is still used up, and
  // nothing happens until it is released and pressed again.
  for (int n = 2; n <= 4; ++n) {
    if (!Pressed(n)) continue;
    const u32 index = static_cast<u32>(n - 2);
    const bool serialFirst = NetProtocol == ProtocolSerial && index == 0;
    if (serialFirst || index < SessionCount) JoinFound(index);
    return;
  }
}

// Asks once every 100 frames. Any result but DP_OK leaves the dialling text up and is tried again;
// after DP_OK the first session found is joined, or the search goes on if there is none yet.
void DiallingStep() {
  if (NetScreenState != NetStateDialling || AnimFrame % 100 != 99) return;
  NetConnectResult = EnumSessions();
  if (NetConnectResult != DP_OK) return;
  NetSearchStarted = 1;
  if (SessionCount > 0 && JoinSession(0, "Player")) EnterLobby(NetStateClient);
}

// Steps to the following entry and wraps at the end: with the ports 1 to 4, 4 becomes 1. A value
// that is not in the list is left unchanged.
template <std::size_t N>
void NextInList(u32& value, const u32 (&list)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (list[i] == value) {
      value = list[(i + 1) % N];
      return;
    }
  }
}

void SerialStep() {
  if (NetScreenState != NetStateSerial) return;
  static constexpr u32 ports[] = {1, 2, 3, 4};
  static constexpr u32 bauds[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                  19200, 38400, 56000, 57600, 115200, 128000, 256000};
  static constexpr u32 parities[] = {0, 1, 2, 3};
  static constexpr u32 flows[] = {0, 1, 2, 3, 4};
  static constexpr u32 stops[] = {0, 1, 2};
  if (Pressed(2)) NextInList(NetworkSettings.comPort, ports);
  if (Pressed(3)) NextInList(NetworkSettings.baudRate, bauds);
  if (Pressed(4)) NextInList(NetworkSettings.parity, parities);
  if (Pressed(5)) NextInList(NetworkSettings.flowControl, flows);
  if (Pressed(6)) NextInList(NetworkSettings.stopBits, stops);
  if (Pressed(1)) {
    if (Connect(DPSPGUID_SERIAL)) {
      PlaySoundEffect(SoundAccept, 0, 0, 0);
      NetScreenState = NetStateSessions;
      SearchNow = true;
    } else {
      Fail("Serial port connection failed!");
    }
  }
}

// The player table is built again on the modem every 64 frames and
// whenever the session's players changed. A player new to the table is
// taken as one whose data changed: its data may have arrived before the
// table knew it, and its join notice would be lost.
void RefreshPlayers() {
  if (NetScreenState != NetStateHost && NetScreenState != NetStateClient) return;
  const bool modemTurn = NetProtocol == ProtocolModem && AnimFrame % 64 == 25;
  // The flag is cleared before the table is built, so a change reported during the rebuild is kept
  // for the next frame. The exchange comes first in the condition so that it also happens on a
  // modem turn.
  if (enumflag.exchange(0) == 0 && !modemTurn) return;
  u32 known[NetMaxPlayers];
  {
    std::lock_guard<std::mutex> lock(NetLock);
    // The old IDs are copied because the table is about to be replaced; places beyond the count
    // are filled with 0.
    for (u32 i = 0; i < NetMaxPlayers; ++i) known[i] = i < ePlyrCount ? PlayerList.entries[i].ID : 0;
  }
  EnumeratePlayers();
  std::lock_guard<std::mutex> lock(NetLock);
  for (u32 i = 0; i < ePlyrCount && i < NetMaxPlayers; ++i) {
    const u32 id = PlayerList.entries[i].ID;
    if (id != LocalPlayerId && std::find(known, known + NetMaxPlayers, id) == known + NetMaxPlayers) {
      // One bit for each table slot. PlayerDataStep works through them one a frame, so bits from
      // an earlier rebuild may still be set.
      NewcomerSlots |= 1u << i;
    }
  }
}

void HostStartStep() {
  // The state is tested before Pressed, which uses up the key press; the other way round, F1 would
  // be swallowed in the other states. A press with too few players is spent without effect.
  if (NetScreenState == NetStateHost && Pressed(1) && PlayerCountNow() > 1) StartNetGame();
}

void RaceStartStep() {
  u32 players = 0;
  {
    std::lock_guard<std::mutex> lock(NetLock);
    if (NetGame == 0) return;
    players = ePlyrCount;
    // The start flag is taken back, or the failure would be raised again on the next frame.
    if (players < 2) NetGame = 0;
  }
  if (players < 2) {
    Fail("Not enough players");
    return;
  }
  EndScreen(1, SoundGo);
  std::snprintf(NetStatusText, sizeof NetStatusText, "Go!");
  NetScreenState = NetStateLeaving;
}

// Every line that came in since the last frame shows, oldest first.
void ChatReceivedStep() {
  // Cleared before the queue is emptied, so a line that raises the flag during the loop gets
  // another look in the next frame.
  if (ChatReceived.exchange(0) == 0) return;
  char text[NetChatTextSize];
  while (TakeChatLine(text)) {
    ScrollChatLines();
    AddReceivedChatLine(text);
    PlaySoundEffect(SoundChat, 0, 0, 0);
    // A test's script can answer another machine's line: it counts from here.
    NoteScriptAnchor("NetChat");
  }
}

void JoinTypedAddress() {
  // The search ends whether or not the join works; after a failed join the address state remains
  // and a new line can be typed.
  LobbyAddressSearch = 0;
  if (JoinSession(0, "Player")) EnterLobby(NetStateClient);
}

// Acts on the finished line according to the state; the states not named here treat it as chat. A
// name, number or address whose filter leaves nothing changes no state.
void SubmitLine() {
  std::memcpy(SubmittedText, ChatMsg.text, sizeof SubmittedText);
  SubmittedText[sizeof SubmittedText - 1] = '\0';
  switch (NetScreenState) {
    case NetStateName:
      if (FilterSessionName(ChatMsg.text, LocalPlayerData.name) > 0) {
        CopyNetText(NetworkSettings.PlayerName, sizeof NetworkSettings.PlayerName, LocalPlayerData.name);
        NetScreenState = NetStateProvider;
      }
      break;
    case NetStateSessionName: {
      char name[NetNameSize];
      if (FilterSessionName(ChatMsg.text, name) > 0) {
        CopyNetText(NetworkSettings.SessionName, sizeof NetworkSettings.SessionName, name);
        PlaySoundEffect(SoundAccept, 0, 0, 0);
        CreateHostSession(name);
      }
      break;
    }
    case NetStateDialNumber:
      if (FilterPhoneNumber() > 0) {
        PlaySoundEffect(SoundAccept, 0, 0, 0);
        if (Connect(DPSPGUID_MODEM)) {
          // The session is not joined yet; DiallingStep searches for it from here on.
          NetScreenState = NetStateDialling;
        } else {
          Fail("Modem connection failed");
        }
      }
      break;
    case NetStateAddress:
      if (FilterIPAddress() > 0) {
        if (!Connect(DPSPGUID_TCPIP)) {
          Fail("TCP/IP connection failed");
        } else {
          EnumSessions();
          if (SessionCount > 0) {
            JoinTypedAddress();
          } else {
            // The answer comes back while the frames go on: ask again for a
            // while before saying there is none.
            LobbyAddressSearch = AddressSearchFrames;
            // Restarted so that the first repeat comes a full AddressSearchEvery frames after the
            // search just made.
            AddressSearchAge = 0;
          }
        }
      }
      break;
    default:
      ComposeChatMessage();
      SendRecord(ChatMsg);
      HandleNameCommand();
      ScrollChatLines();
      AddOwnChatLine();
      break;
  }
  // Cleared on every path, so a refused entry has to be typed anew and the next state starts with
  // an empty line.
  ClearTypedLine();
  PlaySoundEffect(SoundChat, 0, 0, 0);
}

void TextEntryStep() {
  const s32 state = NetScreenState;
  if (state == NetStateProvider || state == NetStateSerial || state == NetStateSessions) return;
  // While the search is running the line is closed, so a second address cannot be submitted on top
  // of it.
  if (state == NetStateAddress && LobbyAddressSearch > 0) return;
  const bool enter = Held(KeyReturn), back = Held(KeyBackspace);
  const s32 typed = TranslateKey();
  // One latch serves Return, Backspace and the typing keys, so a second key pressed while the
  // first is held is ignored until all are up.
  if ((!enter && !back && typed < 0) || TypingLatch) return;
  TypingLatch = true;
  if (enter) {
    if (ChatMsg.text[0] != '\0') SubmitLine();
  } else if (back) {
    if (NetTypedLength > 0) ChatMsg.text[--NetTypedLength] = '\0';
  } else if (NetTypedLength < NetInputLimit - 1 && NetTypedLength < static_cast<s32>(NetChatTextSize) - 1) {
    // The limit includes the closing zero: 16 admits 15 characters and 47 admits 46.
    ChatMsg.text[NetTypedLength++] = static_cast<char>(typed);
    ChatMsg.text[NetTypedLength] = '\0';
  }
}

void AddressSearchStep() {
  if (NetScreenState != NetStateAddress || LobbyAddressSearch <= 0) return;
  ++AddressSearchAge;
  if (AddressSearchAge % AddressSearchEvery == 0) EnumSessions();
  // Tested on each frame, not only after a new search, so the wait ends as soon as a session is
  // counted.
  if (SessionCount > 0) {
    JoinTypedAddress();
    return;
  }
  if (--LobbyAddressSearch > 0) return;
  PlaySoundEffect(SoundBack, 0, 0, 0);
  JoinTexts(NetStatusText, sizeof NetStatusText, {"No session available at this address - ", IPAddress});
  NetScreenState = NetStateNotice;
}

void LobbyKeysStep() {
  const s32 state = NetScreenState;
  if (LobbyLatch || (state != NetStateClient && state != NetStateHost)) return;
  bool acted = false;
  if (Held(FunctionKey(2))) {
    acted = true;
    Racer& me = Players[5];
    s32 c = me.type;
    // Goes through the list at most once, skipping characters that cannot be chosen. If no other
    // is open it comes back to the current one; if none is, the test below keeps the old choice.
    for (int step = 0; step < SaveCharacterCount; ++step) {
      c = c >= SaveCharacterCount - 1 || c < 0 ? 0 : c + 1;
      if (CharacterSelectable(c)) break;
    }
    PlaySoundEffect(SoundMove, 0, 0, 0);
    if (CharacterSelectable(c)) {
      me.type = me.modelIndex = static_cast<s16>(c);
      RestartShowcaseAnimation(me);
    }
  }
  if (state == NetStateHost) {
    if (Held(FunctionKey(3))) {
      acted = true;
      s32 c = NetCourse;
      for (int step = 0; step < CourseItemCount; ++step) {
        c = c >= CourseItemCount - 1 || c < 0 ? 0 : c + 1;
        if (CourseAvailable(c)) break;
      }
      PlaySoundEffect(SoundMove, 0, 0, 0);
      // Only the index changes here; NetworkScreen notices the difference at the end of the frame
      // and loads the new preview.
      if (CourseAvailable(c)) NetCourse = c;
    }
    if (Held(FunctionKey(4))) {
      acted = true;
      NetGameMode = (NetGameMode + 1) & 1;
      PlaySoundEffect(SoundMove, 0, 0, 0);
    }
    if (Held(FunctionKey(5))) {
      acted = true;
      NetCatchUp = (NetCatchUp + 1) & 1;
      // Changed here as well because HostGameInfoStep refreshes only the course and the mode in
      // the record before sending it.
      CurrentGameInfo.CatchUp = static_cast<s16>((CurrentGameInfo.CatchUp + 1) & 1);
      PlaySoundEffect(SoundMove, 0, 0, 0);
    }
    if (Held(FunctionKey(6))) {
      acted = true;
      CurrentGameInfo.options = static_cast<s16>(CurrentGameInfo.options ^ 1);
      PlaySoundEffect(SoundMove, 0, 0, 0);
    }
  }
  // Set after all the keys were looked at, so keys pressed together each act once.
  if (acted) LobbyLatch = FunctionLatch = true;
}

void LocalCharacterStep() {
  const s16 chosen = Players[5].type;
  if (static_cast<u32>(chosen) == LocalPlayerData.type) return;
  {
    std::lock_guard<std::mutex> lock(NetLock);
    // Players[5] holds the choice made on this machine, so only slots below it are written; the
    // slot itself is shared with the message thread.
    if (PlayerSlot < 5) Players[PlayerSlot].type = chosen;
  }
  LocalPlayerData.type = static_cast<u32>(chosen);
  SetLocalPlayerData();
}

void PlayerDataStep() {
  // Holds the slot whose data arrived, or 255 for none. Taking it and putting 255 back in one
  // operation keeps a report from being handled twice or lost in between.
  u32 slot = SetDataFlag.exchange(255);
  if (slot >= NetMaxPlayers && NewcomerSlots != 0) {
    // Takes the lowest set bit, so slots 1 and 3 waiting (binary 1010) give 1 now and 3 on a later
    // frame. The test for nonzero is needed because an empty mask would give 32.
    slot = static_cast<u32>(std::countr_zero(NewcomerSlots));
  }
  if (slot >= NetMaxPlayers) return;
  // Also cleared when the slot came from the flag, so a newcomer whose data was just read is not
  // read a second time.
  NewcomerSlots &= ~(1u << slot);
  DebugLog("NET->GetPlayerData...SetDataFlag=%i\n", static_cast<int>(slot));
  u32 id = 0;
  {
    std::lock_guard<std::mutex> lock(NetLock);
    id = PlayerList.entries[slot].ID;
  }
  GetPlayerInfo(id);
  Announced now;
  {
    std::lock_guard<std::mutex> lock(NetLock);
    NetPlayerEntry& e = PlayerList.entries[slot];
    e.type = RemotePlayerData.type < static_cast<u32>(NetCharacterCount) ? RemotePlayerData.type : 0;
    CopyNetText(e.dataName, sizeof e.dataName, RemotePlayerData.name);
    Players[slot].type = static_cast<s16>(e.type);
    now.id = id;
    now.type = e.type;
    CopyNetText(now.name, sizeof now.name, e.dataName);
  }
  Announced& told = AnnouncedSlots[slot];
  const bool same = told.id == now.id && told.type == now.type && std::strcmp(told.name, now.name) == 0;
  // Clients keep this record too, but only the host sends the notice.
  told = now;
  if (IsHost != 0 && !same) {
    BuildJoinNotice();
    SendRecord(JoinNoticeMsg);
  }
}

void HostGameInfoStep() {
  if (NetScreenState != NetStateHost) return;
  // The record carries the position in the lobby's list, not the course number; GameInfoStep puts
  // it straight into NetCourse on the other side.
  CurrentGameInfo.Course = static_cast<s16>(NetCourse);
  CurrentGameInfo.Mode = static_cast<s16>(NetGameMode);
  // Sent again every 64 frames, so a player who joins later also receives the settings.
  if (AnimFrame % 64 != 32) return;
  u8 bytes[NetGameInfoSize];
  EncodeGameInfo(CurrentGameInfo, bytes);
  NetSendToAll(LocalPlayerId, bytes, sizeof bytes);
}

void GameInfoStep() {
  if (GameInfoReceived.exchange(0) == 0) return;
  NetGameInfo g;
  {
    std::lock_guard<std::mutex> lock(NetLock);
    // The whole record is copied under the lock, so the check and the use below see one consistent
    // set of values.
    g = ReceivedGameInfo;
  }
  // The thread checked the record; a copy out of range is still refused.
  if (!GameInfoValid(g)) return;
  CurrentGameInfo = g;
  NetCourse = g.Course;
  NetGameMode = g.Mode;
  NetCatchUp = g.CatchUp;
  TimeOfDay = g.Time;
  Weather = g.Weather;
  DebugLog("NET->NetGameInfo received by client. Course=%i. Mode=%i. CatchUp=%i. Time=%i. Weather=%i.\n",
           g.Course, g.Mode, g.CatchUp, g.Time, g.Weather);
}

// --- entry and leaving ------------------------------------------------------------

void EnterNetworkScreen() {
  // A stored course that is no longer available falls back to 0.
  NetworkSettings.LastCourse = CourseAvailable(NetworkSettings.LastCourse) ? NetworkSettings.LastCourse : 0;
  NetCourse = NetworkSettings.LastCourse;
  EnterScreen("NetworkScreen", 64, 32, 128, "bin\\option\\net00.raw", nullptr, LoadEntryCoursePreview);
  NetConnectResult = 0;
  NetProtocol = 0;
  {
    std::lock_guard<std::mutex> lock(NetLock);
    NetGame = 0;
    ePlyrCount = 0;
  }
  // The connection object and the message thread are made only if they do not exist yet, so a
  // later visit uses the ones already there.
  if (lpDirectPlay3A == nullptr) InitDirectPlay();
  if (hMsgThreadHandle == nullptr) CreateMsgThread();
  NetSyncMode = 1;
  ChatReceived = 0;
  GameInfoReceived = 0;
  SetDataFlag = 255;
  CurrentGameInfo.type = NetGameInfoType;
  ChatMsg.type = NetChatType;
  ChatLineCount = 0;
  ScreenTrack = 5;
  enumflag = 0;
  NetSearchStarted = 0;
  LobbyAddressSearch = 0;
  SearchNow = false;
  NewcomerSlots = 0;
  for (Announced& a : AnnouncedSlots) a = Announced{};
  {
    char stale[NetChatTextSize];
    // Lines left from an earlier session are thrown away; otherwise they would appear together
    // with the first new one.
    while (TakeChatLine(stale)) {
    }
  }
  ClearTypedLine();
  SetTypedLine(NetworkSettings.PlayerName);
  CopyNetText(LocalPlayerData.name, sizeof LocalPlayerData.name, ChatMsg.text);
  NetScreenState = NetStateName;
  if (ConnectionLost != 0) {
    std::snprintf(NetStatusText, sizeof NetStatusText, "Connection lost!");
    // Replaces the name state, so after a lost connection the screen opens on the notice.
    NetScreenState = NetStateNotice;
  }
  NetCatchUp = NetworkSettings.LastCatchUp == 1 ? 1 : 0;
  for (Racer& r : LobbyRacers) {
    r.type = -1;
    r.animId = 0;
  }
  Racer& me = Players[5];
  me.animId = 0;
  if (!CharacterSelectable(NetworkSettings.LastCharacter)) NetworkSettings.LastCharacter = 0;
  me.type = me.modelIndex = NetworkSettings.LastCharacter;
  NetGameMode = NetworkSettings.LastGameType == 1 ? 1 : 0;
  LocalPlayerData.type = NetworkSettings.LastCharacter;
  RestartShowcaseAnimation(me);
  HotKeyHeld = 1;
  MenuChoice = ConnectionLost != 0 ? 0 : 1;
  CurrentGameInfo.Course = static_cast<s16>(NetCourse);
  CurrentGameInfo.Mode = static_cast<s16>(NetGameMode);
  CurrentGameInfo.CatchUp = static_cast<s16>(NetCatchUp);
  CurrentGameInfo.Time = static_cast<s16>(TimeOfDay);
  CurrentGameInfo.Weather = static_cast<s16>(Weather);
  CurrentGameInfo.options = static_cast<s16>(NetOptions);
  ShufflePickupMarkerList();
  EscLatch = FunctionLatch = LobbyLatch = TypingLatch = true;
}

s32 LeaveNetworkScreen() {
  NetworkSettings.LastCharacter = static_cast<u8>(Players[5].type);
  NetworkSettings.LastCourse = static_cast<u8>(NetCourse);
  NetworkSettings.LastGameType = static_cast<u8>(NetGameMode);
  NetworkSettings.LastCatchUp = static_cast<u8>(NetCatchUp);
  CopyNetText(NetworkSettings.PlayerName, sizeof NetworkSettings.PlayerName, LocalPlayerData.name);
  SaveNetworkState();
  ConnectionLost = 0;
  // Only a choice of 1 keeps the session open after the screen.
  if (MenuChoice != 1) CloseSession();
  const s32 course = NetCourse >= 0 && NetCourse < CourseItemCount ? NetCourse : 0;
  Course = CourseItems[course].course;
  // Mode 0 gives submode 0, and mode 1 gives SUB_BALLOONS.
  SubMode = SUB_BALLOONS * NetGameMode;
  DebugLog("NetworkScreen finished\n");
  NetConnectResult = 0;
  return MenuChoice;
}

}  // namespace

s32 NetworkScreen() {
  EnterNetworkScreen();
  for (;;) {
    if (BeginScreenFrame()) return LeaveNetworkScreen();
    const s32 state = NetScreenState;
    const bool typing = state == NetStateName || state == NetStateAddress || state == NetStateDialNumber ||
                        state == NetStateSessionName;
    // Set from the state at the start of the frame, so a state entered by a step below gets its
    // own limit one frame later.
    NetInputLimit = typing ? 16 : 47;
    ReadMenuPads();
    // Compared after all the steps, which covers both the host's F3 and a course received from the
    // host with a single preview load.
    const s32 courseBefore = NetCourse;
    if (FadeState == 0) {
      EscStep();
      TcpChoiceStep();
      ProviderStep();
      SessionsStep();
      DiallingStep();
      SerialStep();
      RefreshPlayers();
      HostStartStep();
      RaceStartStep();
      ChatReceivedStep();
      TextEntryStep();
      AddressSearchStep();
    }
    // This and the following steps also run during a fade, so player data and settings are still
    // taken in then.
    LobbyKeysStep();
    ReleaseLatches();
    LocalCharacterStep();
    PlayerDataStep();
    HostGameInfoStep();
    GameInfoStep();
    // One full turn takes 256 frames: frame 255 gives 4080 and frame 256 starts at 0 again.
    LobbyTurnAngle = (AnimFrame & 255) * 16;
    Players[5].heading = LobbyTurnAngle;
    AdvanceCyclePhases();
    UpdateLobbyPlayers();
    if (NetCourse != courseBefore) ShowCoursePreview(NetCourse);
    if (FinishScreenFrame(DrawNetworkScreenText, DrawNetworkScreenText) == SCREEN_FAILED) return SCREEN_FAILED;
  }
}

}  // namespace tarvex
