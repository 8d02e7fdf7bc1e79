// The lobby's texts: the font drawn from the lobby picture page, the keys
// turned into characters, the filters of the typed names, numbers and
// addresses, and the chat lines with their rename command and join notice.
// Every text that comes from a peer or a file is copied bounded and drawn
// from unsigned bytes.
#include <cstdio>
#include <cstring>

#include "assets/texture_pages.h"
#include "d3d/rects_2d.h"
#include "devices/input.h"
#include "frontend/screen_loop.h"
#include "net/lobby_screen.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "race/race_state.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "softrender/rects_2d.h"

namespace tarvex {

NetChatMsg ChatMsg;
NetChatMsg JoinNoticeMsg;
char SubmittedText[64] = {};

// The trailing space is part of each word, so "nametag" is no command. The null ends the loop in
// HandleNameCommand.
const char* const ChatCommandWords[] = {"name ", "nom ", "nombre ", "nome ", "name ", nullptr};

namespace {

// Glyph rows are 10 texels tall and drawn twice their size.
constexpr s32 GlyphRows = 10;
constexpr u8 CursorCode = '_';
// The colour and depth go only into the Direct3D rectangles, the bucket only into the software
// ones.
constexpr u32 FontColour = 0xFFE0E0E0;
constexpr float FontDepth = 2.0f;
constexpr s32 FontBucket = 1;
constexpr s32 NameLimit = 15;

// Plain ASCII ranges, independent of the locale: bytes of 128 and above fail whether char is
// signed or not.
bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The plain and shifted character of each key of the typing table (0 for
// a key that types nothing).
struct KeyChars {
  char plain, shifted;
};
// Indexed by the same key codes as KeyState and built at compile time. Entries not set below stay
// 0, which TranslateKey skips.
struct KeyTable {
  KeyChars keys[256] = {};
  constexpr KeyTable() {
    // Indexed by the digit, not by the key code: entry 2 is the quote that shift and 2 type. The 3
    // and the 7 stay the same when shifted.
    const char digitsShifted[10] = {')', '!', '"', '3', '$', '%', '^', '7', '*', '('};
    // The digits 1 to 9 have the codes 2 to 10; the 0 follows the 9 at code 11, so it is set
    // apart.
    for (int d = 1; d <= 9; ++d) keys[1 + d] = {static_cast<char>('0' + d), digitsShifted[d]};
    keys[11] = {'0', digitsShifted[0]};
    const struct {
      int code;
      char letter;
    } letters[26] = {{30, 'a'}, {48, 'b'}, {46, 'c'}, {32, 'd'}, {18, 'e'}, {33, 'f'}, {34, 'g'},
                     {35, 'h'}, {23, 'i'}, {36, 'j'}, {37, 'k'}, {38, 'l'}, {50, 'm'}, {49, 'n'},
                     {24, 'o'}, {25, 'p'}, {16, 'q'}, {19, 'r'}, {31, 's'}, {20, 't'}, {22, 'u'},
                     {47, 'v'}, {17, 'w'}, {45, 'x'}, {21, 'y'}, {44, 'z'}};
    for (const auto& l : letters) keys[l.code] = {l.letter, static_cast<char>(l.letter - 'a' + 'A')};
    keys[57] = {' ', ' '};
    keys[51] = {',', '<'};
    keys[52] = {'.', '>'};
    keys[40] = {'\'', '\''};
    keys[12] = {'-', '_'};
    keys[13] = {'=', '+'};
    keys[53] = {'/', '?'};
    keys[26] = {'[', '{'};
    keys[27] = {']', '}'};
    keys[39] = {';', ':'};
  }
};
constexpr KeyTable TypingKeys;

// Copies at most limit letters and digits of text into out (terminated);
// the count kept.
s32 KeepLettersAndDigits(const char* text, std::size_t textSize, char* out, s32 limit) {
  // The limit counts characters kept, not read, so out needs limit + 1 bytes. "Red Fox!" gives
  // "RedFox" and 6. textSize bounds the reading when the text has no terminator.
  s32 n = 0;
  for (std::size_t i = 0; i < textSize && text[i] != '\0' && n < limit; ++i) {
    if (IsLetterOrDigit(text[i])) out[n++] = text[i];
  }
  out[n] = '\0';
  return n;
}

// The pen's start and the text's width for an alignment.
void PlaceText(s32& x, s32& y, s32 width, s32 align) {
  // With neither bit of a pair set the text is centred as with both, so 0 acts like 15. Top and
  // left together (3) leave x and y as they are. The drawn height is 20, hence 10 off y to centre
  // and 20 for bottom.
  const bool top = (align & FontAlignTop) != 0, bottom = (align & FontAlignBottom) != 0;
  const bool left = (align & FontAlignLeft) != 0, right = (align & FontAlignRight) != 0;
  if (left == right) {
    x -= width / 2;
  } else if (right) {
    x -= width;
  }
  if (top == bottom) {
    y -= GlyphRows;
  } else if (bottom) {
    y -= 2 * GlyphRows;
  }
}

using GlyphRect = void (*)(s32 x, s32 y, const FontGlyph& g);

// Shared by both renderers, which differ only in rect. It goes over the text twice, because the
// full width must be known before the first glyph can be placed.
s32 DrawFontText(s32 x, s32 y, const char* text, s32 count, s32 align, s32 cursor, GlyphRect rect) {
  const u8* bytes = reinterpret_cast<const u8*>(text != nullptr ? text : "");
  s32 width = 0;
  for (s32 i = 0; i < count && bytes[i] != 0; ++i) {
    // Skips the same characters as the drawing loop below; otherwise the alignment would not fit
    // what is drawn.
    if (const FontGlyph* g = FontGlyphOf(bytes[i])) width += 2 * g->width;
  }
  PlaceText(x, y, width, align);
  for (s32 i = 0; i < count && bytes[i] != 0; ++i) {
    const FontGlyph* g = FontGlyphOf(bytes[i]);
    if (g == nullptr) continue;
    rect(x, y, *g);
    x += 2 * g->width;
  }
  // The cursor shows while AnimFrame modulo 16 is 0 to 7. It counts neither in the width nor in
  // the returned x, so centred text does not shift as it blinks.
  if (cursor != 0 && (AnimFrame & 8) == 0) {
    if (const FontGlyph* g = FontGlyphOf(CursorCode)) rect(x, y, *g);
  }
  return x;
}

void SoftGlyph(s32 x, s32 y, const FontGlyph& g) {
  PXL_AddRect2D(x, y, FontBucket, 2 * g.width, 2 * GlyphRows, BackTPage() + 1, g.u, g.v, g.width, GlyphRows, 0);
}

void D3DGlyph(s32 x, s32 y, const FontGlyph& g) {
  D3D_AddRect2D(x, y, FontDepth, 2 * g.width, 2 * GlyphRows, BackTPage() + 1, g.u, g.v, g.width, GlyphRows,
                FontColour);
}

}  // namespace

void JoinTexts(char* out, std::size_t size, std::initializer_list<const char*> parts) {
  std::size_t n = 0;
  for (const char* part : parts) {
    // The last byte is kept for the terminator, so size must be at least 1. A null part is
    // skipped.
    for (std::size_t i = 0; part != nullptr && part[i] != '\0' && n + 1 < size; ++i) out[n++] = part[i];
  }
  out[n] = '\0';
}

const FontGlyph* FontGlyphOf(u8 code) {
  if (code >= FontGlyphCount) return nullptr;
  const FontGlyph& g = FontGlyphs[code];
  // A negative code in the table marks an entry without a glyph.
  return g.code < 0 ? nullptr : &g;
}

s32 PXL_DrawFontText(s32 x, s32 y, const char* text, s32 count, s32 align, s32 cursor) {
  return DrawFontText(x, y, text, count, align, cursor, SoftGlyph);
}

s32 D3D_DrawFontText(s32 x, s32 y, const char* text, s32 count, s32 align, s32 cursor) {
  return DrawFontText(x, y, text, count, align, cursor, D3DGlyph);
}

s32 TranslateKey() {
  const bool shift = KeyState[42] != 0 || KeyState[54] != 0;
  // With several keys held, the lowest code wins. The shift keys have no entry in the table, so
  // they are passed over and do not hide the letter held with them.
  for (int code = 0; code < 256; ++code) {
    if (KeyState[code] == 0 || TypingKeys.keys[code].plain == 0) continue;
    // The cast keeps the result from being negative, so -1 can only mean no key.
    return static_cast<u8>(shift ? TypingKeys.keys[code].shifted : TypingKeys.keys[code].plain);
  }
  return -1;
}

s32 FilterSessionName(const char* text, char* out) {
  char kept[NameLimit + 1];
  const s32 n = KeepLettersAndDigits(text, NetChatTextSize, kept, NameLimit);
  // Filtered into a local buffer first, so out keeps its old content when nothing usable was
  // typed. The extra byte copies the terminator.
  if (n > 0) std::memcpy(out, kept, static_cast<std::size_t>(n) + 1);
  return n;
}

s32 FilterPhoneNumber() {
  std::size_t n = 0;
  // Unlike FilterSessionName, this overwrites the old number even when no digit is found, leaving
  // it empty and returning 0.
  for (std::size_t i = 0; i < sizeof SubmittedText && SubmittedText[i] != '\0' && n + 1 < sizeof PhoneNumber; ++i) {
    if (SubmittedText[i] >= '0' && SubmittedText[i] <= '9') PhoneNumber[n++] = SubmittedText[i];
  }
  PhoneNumber[n] = '\0';
  DebugLog("NET->PhoneNumber=%s\n", PhoneNumber);
  return static_cast<s32>(n);
}

s32 FilterIPAddress() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < sizeof SubmittedText && SubmittedText[i] != '\0' && n + 1 < sizeof IPAddress; ++i) {
    const char c = SubmittedText[i];
    // Other characters are dropped, not refused: "x1.2" leaves "1.2".
    if ((c >= '0' && c <= '9') || c == '.') IPAddress[n++] = c;
  }
  IPAddress[n] = '\0';
  DebugLog("NET->IPAddress=%s\n", IPAddress);
  return static_cast<s32>(n);
}

s32 HandleNameCommand() {
  SubmittedText[sizeof SubmittedText - 1] = '\0';
  for (int w = 0; ChatCommandWords[w] != nullptr; ++w) {
    const std::size_t len = std::strlen(ChatCommandWords[w]);
    if (std::strncmp(SubmittedText, ChatCommandWords[w], len) != 0) continue;
    char name[NameLimit + 1];
    // A command without a usable name still returns 1 and leaves the old name in place.
    if (KeepLettersAndDigits(SubmittedText + len, sizeof SubmittedText - len, name, NameLimit) == 0) return 1;
    CopyNetText(NetworkSettings.PlayerName, sizeof NetworkSettings.PlayerName, name);
    CopyNetText(LocalPlayerData.name, sizeof LocalPlayerData.name, name);
    // Outside the two lobbies the name is only stored.
    if (NetScreenState == NetStateClient || NetScreenState == NetStateHost) SetLocalPlayerData();
    return 1;
  }
  return 0;
}

void BuildJoinNotice() {
  char name[NetNameSize];
  CopyNetText(name, sizeof name, RemotePlayerData.name);
  char text[NetChatTextSize];
  // Built in a local buffer, where an overlong notice loses its end, not the name.
  JoinTexts(text, sizeof text, {name, " has joined the game."});
  JoinNoticeMsg.type = NetChatType;
  CopyNetText(JoinNoticeMsg.text, sizeof JoinNoticeMsg.text, text);
}

void ComposeChatMessage() {
  char name[NetNameSize];
  CopyNetText(name, sizeof name, LocalPlayerData.name);
  char typed[NetChatTextSize];
  CopyNetText(typed, sizeof typed, ChatMsg.text);
  // Cut to 63 characters, the terminator in the last byte.
  char scratch[NetChatTextSize];
  // "Max" and "hi" give "Max : hi". A name of 15 letters leaves 45 characters for the typed text.
  // The result replaces ChatMsg.text, so a second call would put the name in front twice.
  JoinTexts(scratch, sizeof scratch, {name, " : ", typed});
  CopyNetText(ChatMsg.text, sizeof ChatMsg.text, scratch);
}

void ScrollChatLines() {
  if (ChatLineCount < ChatLinesHeld) ChatLineCount += 1;
  for (s32 n = ChatLineCount; n >= 2; --n) {
    std::memcpy(ChatLines[n - 1].text, ChatLines[n - 2].text, sizeof ChatLines[0].text);
  }
}

void AddReceivedChatLine(const char* text) { CopyNetText(ChatLines[0].text, sizeof ChatLines[0].text, text); }

void AddOwnChatLine() { CopyNetText(ChatLines[0].text, sizeof ChatLines[0].text, ChatMsg.text); }

}  // namespace tarvex
