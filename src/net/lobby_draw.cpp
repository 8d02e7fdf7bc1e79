// What the lobby shows: the texts of each state, the chat, the turning
// course and game-kind models with their words, and the players' turning
// characters with their names.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "race/racers/racer_light.h"
#include "assets/track.h"
#include "d3d/racer_models.h"
#include "display/framework.h"
#include "frontend/course_items.h"
#include "frontend/select_draw.h"
#include "frontend/showcase_racer.h"
#include "net/lobby_screen.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "race/effects/racer_effects.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"
#include "base/settings.h"
#include "softrender/racer_pass.h"

namespace tarvex {

// Shows the lobby in two halves that run in order each frame: UpdateLobbyPlayers copies the player
// table under NetLock into LobbyRacers and ShownPlayers, then DrawNetworkScreenText draws from
// that copy without taking the lock. The texts follow NetScreenState, and the helpers choose the
// software or the Direct3D path themselves, so one drawing function serves both. This table is
// indexed by character type; DrawLobbyPlayers subtracts 70 from an entry, so 80 puts a model at y
// 10 and 25 puts it at y -45.
const s32 LobbyModelHeight[10] = {80, 80, 80, 80, 25, 80, 80, 80, 75, 80};

namespace {

constexpr s32 TextMax = 128;
constexpr s32 WordMax = 32;
constexpr s32 ChatLineMax = 64;
constexpr s32 ModelPitch = 3712;
constexpr s32 RaceModel = 22;
constexpr s32 BalloonModel = 8;
constexpr const char* CourseWords[CourseItemCount][2] = {
    {"Lagunor", "Island"}, {"Voltane", "City"}, {"Mossic", "Ruin"}, {"Forgeon", "Factory"}, {"Prismar", "Emerald"}};
constexpr const char* ModeWords[2][2] = {{"Grand", "Prix"}, {"Get 5", "Balloons"}};
// Entry 0 sits lowest, just above the typed line at 472, and each further line is 22 higher.
constexpr s32 ChatLineY[ChatLinesHeld] = {442, 420, 398, 376, 354};

// The players the lobby showed this frame (a snapshot of ePlyrCount).
u32 ShownPlayers = 0;

s32 Text(s32 x, s32 y, const char* text, s32 count = TextMax, s32 align = FontAlignCentre, s32 cursor = 0) {
  return !UsesSoftwareRenderer() ? D3D_DrawFontText(x, y, text, count, align, cursor)
                                  : PXL_DrawFontText(x, y, text, count, align, cursor);
}

// A prompt and the line typed after it, with the cursor.
void Prompt(const char* prompt) {
  char line[TextMax];
  // The precision bounds how much of the typed text is read, and snprintf cuts the whole to the
  // buffer, so a long line is shortened rather than overrun.
  std::snprintf(line, sizeof line, "%s%.*s", prompt, static_cast<int>(NetChatTextSize - 1), ChatMsg.text);
  Text(320, 240, line, TextMax, FontAlignCentre, 1);
}

// The value is unsigned, so one comparison covers every value outside the table; with the four
// parity names, 3 gives "MARK" and 4 gives an empty text.
template <std::size_t N>
const char* Named(const char* const (&names)[N], u32 value) {
  return value < N ? names[value] : "";
}

// Parity, flow control and stop bits are held as indices into these name tables, in the same order
// as the number lists SerialStep cycles through; the port and the baud rate are held as the
// numbers shown. A change to a list there needs the matching name here.
void SerialTexts() {
  static const char* const parities[] = {"NONE", "ODD", "EVEN", "MARK"};
  static const char* const flows[] = {"NONE", "XON/XOFF", "RTS", "DTR", "RTS/DTR"};
  static const char* const stops[] = {"1", "1.5", "2"};
  char line[TextMax];
  Text(320, 100, "Please configure serial link");
  std::snprintf(line, sizeof line, "F2 - select COM port (%i)", static_cast<int>(NetworkSettings.comPort));
  Text(320, 180, line);
  std::snprintf(line, sizeof line, "F3 - select baud rate (%i)", static_cast<int>(NetworkSettings.baudRate));
  Text(320, 210, line);
  std::snprintf(line, sizeof line, "F4 - select parity (%s)", Named(parities, NetworkSettings.parity));
  Text(320, 240, line);
  std::snprintf(line, sizeof line, "F5 - select flow control (%s)", Named(flows, NetworkSettings.flowControl));
  Text(320, 270, line);
  std::snprintf(line, sizeof line, "F6 - select stop bits (%s)", Named(stops, NetworkSettings.stopBits));
  Text(320, 300, line);
  Text(320, 380, "F1 - connect");
}

void SessionTexts() {
  Text(320, 208, "F1 - create game");
  if (NetProtocol == ProtocolModem) {
    Text(320, 240, "F2 - dial number");
  } else if (NetProtocol == ProtocolSerial) {
    // Serial offers one join line without a name, and only once the search has found a session.
    if (SessionCount > 0) Text(320, 240, "F2 - join game");
  } else {
    Text(320, 120, "Looking for games...");
    char line[TextMax];
    // Row k is offered under key F(k+2), which SessionsStep turns back into the index with n - 2:
    // the first session is F2 at y 240, the third F4 at y 304.
    for (u32 k = 0; k < SessionCount && k < SessionListMax; ++k) {
      // A found session's name is at most 63 characters (its slot ends in a
      // zero), so the line always fits.
      std::snprintf(line, sizeof line, "F%i - join '%.63s'", static_cast<int>(k + 2), SessionNames[k]);
      Text(320, 240 + 32 * static_cast<s32>(k), line);
    }
  }
}

void ChatArea() {
  char line[TextMax];
  std::snprintf(line, sizeof line, "Chat > %.*s", static_cast<int>(NetChatTextSize - 1), ChatMsg.text);
  Text(8, 472, line, TextMax, FontAlignLeft | FontAlignBottom, 1);
  // Bounded by the array as well as by the count, since both ChatLines and ChatLineY have only
  // ChatLinesHeld entries.
  for (s32 n = 0; n < ChatLineCount && n < ChatLinesHeld; ++n) {
    Text(8, ChatLineY[n], ChatLines[n].text, ChatLineMax, FontAlignLeft | FontAlignBottom);
  }
}

const char* CatchUpText() { return NetCatchUp != 0 ? "Catch up is ON" : "Catch up is OFF"; }

void StateTexts() {
  char line[TextMax];
  switch (NetScreenState) {
    case NetStateName: Prompt("Please enter your name > "); break;
    case NetStateProvider:
      Text(320, 120, "Choose network protocol");
      Text(320, 240, "F1 - IPX");
      Text(320, 280, "F2 - TCP/IP");
      Text(320, 320, "F3 - modem");
      Text(320, 360, "F4 - serial");
      break;
    case NetStateAddress:
      // The counter is above zero only while AddressSearchStep is repeating the search, so the
      // notice goes away when the search ends.
      if (LobbyAddressSearch > 0) Text(320, 120, "Looking for games...");
      Prompt("Please enter an IP address > ");
      break;
    case NetStateDialNumber: Prompt("Please enter a number to dial > "); break;
    case NetStateSerial: SerialTexts(); break;
    case NetStateSessions: SessionTexts(); break;
    case NetStateSessionName: Prompt("Please enter session name > "); break;
    case NetStateClient:
      std::snprintf(line, sizeof line, "Client - %s - waiting for host", GetProtocolName());
      Text(320, 38, line, TextMax, FontAlignTop);
      Text(320, 60, CatchUpText(), TextMax, FontAlignTop);
      Text(320, 120, "F2 - change character", TextMax, FontAlignTop);
      ChatArea();
      break;
    case NetStateHost:
      // Uses the count UpdateLobbyPlayers took earlier in the frame, so the prompt agrees with the
      // characters drawn; HostStartStep checks the live count again when F1 is pressed.
      std::snprintf(line, sizeof line, "Host - %s - %s", GetProtocolName(),
                    ShownPlayers > 1 ? "press F1 to start" : "waiting for players");
      Text(320, 22, line, TextMax, FontAlignTop);
      Text(320, 44, CatchUpText(), TextMax, FontAlignTop);
      Text(320, 98, "F2 - change character");
      Text(320, 120, "F3 - change course");
      Text(320, 142, "F4 - change game mode");
      Text(320, 164, "F5 - toggle catch up");
      ChatArea();
      break;
    case NetStateLeaving: Text(320, 240, NetStatusText, sizeof NetStatusText); break;
    case NetStateTcpChoice:
      Text(320, 208, "F1 - create or search for games");
      Text(320, 272, "F2 - enter IP address");
      break;
    case NetStateDialling:
      // DiallingStep sets this once a search has returned DP_OK; until then the number being
      // dialled is shown.
      if (NetSearchStarted != 0) {
        Text(320, 208, "Looking for session...");
      } else {
        std::snprintf(line, sizeof line, "Dialling %.*s...", static_cast<int>(sizeof PhoneNumber - 1), PhoneNumber);
        Text(320, 208, line);
      }
      Text(320, 272, "Press 'Esc' to disconnect");
      break;
    case NetStateNotice:
      Text(320, 180, NetStatusText, sizeof NetStatusText);
      Text(320, 300, "Press 'Esc' to quit network screen");
      break;
    default: break;
  }
}

}  // namespace

// Index 0 is the state before a provider is chosen and gives an empty name, as does a value
// outside the table, so the result can go straight into a format string.
const char* GetProtocolName() {
  static const char* const names[] = {"", "IPX", "TCP/IP", "modem", "serial"};
  return NetProtocol >= 0 && NetProtocol <= 4 ? names[NetProtocol] : "";
}

void DrawNetworkScreenText() {
  StateTexts();
  // An index outside the course list falls back to 0, because it selects both the model and the
  // words below.
  const s32 course = NetCourse >= 0 && NetCourse < CourseItemCount ? NetCourse : 0;
  const s32 mode = NetGameMode == 1 ? 1 : 0;
  // Course is set for this one model only, and afterwards becomes COURSE_NONE rather than the
  // value it had before.
  if (course == EmeraldItem) Course = COURSE_EMERALD;
  DrawScreenModel(CourseItems[course].previewModel, -720, 550, 1536, ModelPitch, LobbyTurnAngle, 0);
  if (course == EmeraldItem) Course = COURSE_NONE;
  Text(85, 120, CourseWords[course][0], WordMax);
  Text(85, 142, CourseWords[course][1], WordMax);
  DrawScreenModel(mode == 0 ? RaceModel : BalloonModel, 720, 550, 1536, ModelPitch, LobbyTurnAngle, 0);
  Text(555, 120, ModeWords[mode][0], WordMax);
  Text(555, 142, ModeWords[mode][1], WordMax);
  DrawLobbyPlayers();
}

// Fills the four lobby racers from the session's table, then advances their animation. It has to
// run before the drawing in each frame, since DrawLobbyPlayers relies on the count and the types
// left here.
void UpdateLobbyPlayers() {
  // The types before the refresh are kept so that an animation restarts only when a slot's
  // character changes, not on every frame.
  s16 was[4];
  for (int i = 0; i < 4; ++i) {
    was[i] = LobbyRacers[i].type;
    LobbyIsMe[i] = 0;
  }
  {
    // The table and the count are the message thread's as well.
    std::lock_guard<std::mutex> lock(NetLock);
    ShownPlayers = ePlyrCount < NetMaxPlayers ? ePlyrCount : NetMaxPlayers;
    if (ShownPlayers > 1) {
      for (u32 i = 0; i < ShownPlayers; ++i) {
        const NetPlayerEntry& e = PlayerList.entries[i];
        Racer& r = LobbyRacers[i];
        // This machine's own entry is shown from LocalPlayerData instead of the table, so a new
        // name or character appears without waiting for the table to be rebuilt.
        if (e.ID == LocalPlayerId) {
          LobbyIsMe[i] = 1;
          r.type = r.modelIndex = static_cast<s16>(LocalPlayerData.type);
          CopyNetText(r.netName, sizeof r.netName, LocalPlayerData.name);
        } else {
          // A type that is out of range in the table becomes character 0.
          r.type = r.modelIndex = static_cast<s16>(e.type < NetCharacterCount ? e.type : 0);
          CopyNetText(r.netName, sizeof r.netName, e.dataName);
        }
      }
    }
  }
  // Alone, or before the table has any players, slot 0 stands for this machine. With a count of 0
  // the racer is still prepared, but DrawLobbyPlayers draws nothing.
  if (ShownPlayers <= 1) {
    LobbyIsMe[0] = 1;
    LobbyRacers[0].type = LobbyRacers[0].modelIndex = static_cast<s16>(LocalPlayerData.type);
    CopyNetText(LobbyRacers[0].netName, sizeof LobbyRacers[0].netName, LocalPlayerData.name);
  }
  UpdateBlinkTimers(LobbyRacers, static_cast<s32>(ShownPlayers));
  for (int i = 0; i < 4; ++i) {
    Racer& r = LobbyRacers[i];
    // -1 marks a slot that has held no player since the screen was entered and is left alone;
    // other values outside the range become 0 before the animation code uses them.
    if (r.type < -1 || r.type >= NetCharacterCount) r.type = r.modelIndex = 0;
    if (r.type == -1) continue;
    if (r.type != was[i]) RestartShowcaseAnimation(r);
    ApplyCharacterGouraud(&r);
    StepShowcaseAnimation(r);
    AnimateJetFlames(&r);
  }
  // The host keeps the shown names in the game settings record. HostGameInfoStep runs earlier in
  // the frame, so it meets a changed name one frame later.
  if (IsHost != 0) {
    for (int i = 0; i < 4; ++i) CopyNetText(CurrentGameInfo.names[i], NetNameSize, LobbyRacers[i].netName);
  }
}

void DrawLobbyPlayers() {
  const s32 n = static_cast<s32>(ShownPlayers);
  if (n == 0) return;
  for (s32 i = 0; i < n; ++i) {
    Racer& r = LobbyRacers[i];
    if (r.type < 0 || r.type >= NetCharacterCount) continue;
    // The row is centred on the screen. Two players get names at 240 and 400 and models at -120
    // and 120; four get names at 80, 240, 400 and 560 and models at -360, -120, 120 and 360.
    const s32 nameX = n == 1 ? 320 : 320 - 80 * (n - 1) + 160 * i;
    const s32 modelX = n == 1 ? 0 : 120 - 120 * n + 240 * i;
    const s32 y = LobbyModelHeight[r.type] - 70;
    if (!UsesSoftwareRenderer()) {
      D3D_DrawRacerAt(modelX, y, 768, ModelPitch, LobbyTurnAngle, 0, &r);
    } else {
      PXL_DrawRacerAt(modelX, y, 768, ModelPitch, LobbyTurnAngle, 0, &r, 0);
    }
    Text(nameX, 278, r.netName, WordMax);
    if (LobbyIsMe[i] != 0) Text(nameX, 300, "(me)", WordMax);
  }
}

}  // namespace tarvex
