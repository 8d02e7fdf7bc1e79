// The network lobby screen: the player's name, the connection, finding,
// creating and joining a session, and the lobby itself, where the players
// chat, choose their characters and the host sets the course, the kind of
// game, catch-up and the sync mode and starts the race. The screen is driven
// by the keyboard alone and draws its texts in the lobby font.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "frontend/menu_vars.h"
#include "base/lobby_font.h"
#include "net/net_records.h"
#include "platform/types.h"

namespace tarvex {

// --- the screen's words ---------------------------------------------------------

// The lobby's state: 100 name, 101 provider, 102 address, 104 number to dial,
// 105 serial settings, 106 create or join, 107 session name, 108 client
// lobby, 109 host lobby, 110 leaving, 111 search or address, 112 dialling,
// 999 a failure or notice.
inline constexpr s32 NetStateName = 100;
inline constexpr s32 NetStateProvider = 101;
inline constexpr s32 NetStateAddress = 102;
inline constexpr s32 NetStateDialNumber = 104;
inline constexpr s32 NetStateSerial = 105;
inline constexpr s32 NetStateSessions = 106;
inline constexpr s32 NetStateSessionName = 107;
inline constexpr s32 NetStateClient = 108;
inline constexpr s32 NetStateHost = 109;
inline constexpr s32 NetStateLeaving = 110;
inline constexpr s32 NetStateTcpChoice = 111;
inline constexpr s32 NetStateDialling = 112;
inline constexpr s32 NetStateNotice = 999;

inline s32& NetOptions = MenuVars[26];
inline s32& NetInputLimit = MenuVars[36];
inline s32& NetScreenState = MenuVars[37];
inline s32& NetGameMode = MenuVars[38];  // 0 race, 1 balloon game
inline s32& NetTypedLength = MenuVars[39];
inline s32& ChatLineCount = MenuVars[40];
inline s32& NetSearchStarted = MenuVars[41];

inline constexpr int ChatLinesHeld = 5;
extern char NetStatusText[64];
extern s32 NetCourse;  // course choice 0-4
// ChatLines[0] is the newest line ("line 1").
extern NetChatMsg ChatLines[ChatLinesHeld];
extern char SubmittedText[64];
extern s32 LobbyIsMe[4];
// The line being typed lives in ChatMsg's text.
extern NetChatMsg ChatMsg;
extern NetChatMsg JoinNoticeMsg;
// The rename commands of the chat, in the order they are tried.
extern const char* const ChatCommandWords[];
// The models' height above the floor by character.
extern const s32 LobbyModelHeight[10];

// The models' turn this frame, a turn every 256 frames.
extern s32 LobbyTurnAngle;
// While above 0, the frames left of the search at a typed address.
extern s32 LobbyAddressSearch;

// Frames the lobby keeps asking the typed address for its session before it
// says there is none (the answers come back while the frames go on).
inline constexpr s32 AddressSearchFrames = 90;
// Frames between two of those asks.
inline constexpr s32 AddressSearchEvery = 8;

// --- the screen ------------------------------------------------------------------

// NetworkScreen itself is declared in net/network.h.
void DrawNetworkScreenText();
void UpdateLobbyPlayers();
void DrawLobbyPlayers();
// The provider's name shown in the lobbies; "" for none.
const char* GetProtocolName();

// --- the font ------------------------------------------------------------------

// Alignment bits: top, left, bottom, right; opposite bits cancel (15 centres).
inline constexpr s32 FontAlignTop = 1;
inline constexpr s32 FontAlignLeft = 2;
inline constexpr s32 FontAlignBottom = 4;
inline constexpr s32 FontAlignRight = 8;
inline constexpr s32 FontAlignCentre = 15;
// Draws at most `count` characters of the text at (x, y) of the 640 x 480
// layout, twice the glyphs' texel size, and the blinking cursor after them
// when asked; returns the x after the last character. The text's bytes are
// read unsigned; a character without a glyph takes no room.
s32 PXL_DrawFontText(s32 x, s32 y, const char* text, s32 count, s32 align, s32 cursor);
s32 D3D_DrawFontText(s32 x, s32 y, const char* text, s32 count, s32 align, s32 cursor);
// The glyph of a text byte, or null.
const FontGlyph* FontGlyphOf(u8 code);

// out = the parts one after the other, cut to size - 1 characters.
void JoinTexts(char* out, std::size_t size, std::initializer_list<const char*> parts);

// --- typing and chat --------------------------------------------------------------

// The character of the key now held (shifted when a shift key is), or -1.
s32 TranslateKey();
// Keeps the letters and digits of text, at most 15; when any, writes them
// terminated to out (which holds at least 16 bytes). Returns how many.
s32 FilterSessionName(const char* text, char* out);
// PhoneNumber = the digits of SubmittedText; IPAddress = its digits and
// dots. Each returns how many it kept.
s32 FilterPhoneNumber();
s32 FilterIPAddress();
// 1 when SubmittedText was a rename command (the player renamed when it
// held a usable name), else 0.
s32 HandleNameCommand();
void BuildJoinNotice();
void ComposeChatMessage();
void ScrollChatLines();
// Line 1 = a chat line another machine sent.
void AddReceivedChatLine(const char* text);
void AddOwnChatLine();

}  // namespace tarvex
