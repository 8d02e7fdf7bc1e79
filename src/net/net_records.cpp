/*
 * Turns the session's messages into fixed-size byte records and back, and copies a racer's state
 * into such a message and out again. An encoder clears the record, stores the type word where
 * there is one and walks a layout with a storer; the decoder walks the same layout with a loader
 * after checking length and type, then tests the values that need a range. The player table nests
 * a game settings record that goes through that record's own encoder and decoder. Racer state
 * takes two steps: decoding checks the racer index, and applying checks the rest against the racer
 * it is meant for. The functions keep no state between calls, so the caller owns the buffers and
 * any locking.
 */
#include "net/net_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "devices/sound.h"
#include "platform/little_endian.h"
#include "platform/record_fields.h"
#include "race/items/collectables.h"
#include "race/race_rules.h"
#include "race/racers/racer_animation.h"

namespace tarvex {

namespace {

// Racer i of a record may carry a place 1-5, a lap 0-3 and 0-17 balloons.
bool ResultsInRange(u32 place, u32 lap, u32 balloons) {
  // The arguments are unsigned, so lap and balloons need no lower test. Place counts from 1, so a
  // row left at zero is refused.
  return place >= 1 && place <= NetRacerCount && lap <= 3 && balloons <= static_cast<u32>(PickupMarkerCount);
}

// --- layouts ----------------------------------------------------------------
//
// Each record's fields after its type word, listed once with their byte
// positions (see platform/record_fields.h); its encoder and its decoder both
// walk the list. Bytes no field names travel as zero.

struct PadToHostLayout {
  static constexpr u32 kType = NetPadToHostType;
  static constexpr std::size_t kSize = NetPadToHostSize;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& m) {
    // The four bytes between the type word and the slot belong to no field. FitsRecord allows such
    // gaps; it refuses only overlaps, fields out of order and a field past the end.
    io.U32(8, m.slot);
    io.U16(12, m.pad);
  }
};

// The host's pad frame as it travels.
struct PadFrame {
  // Gathers the separate frame and pads arguments of EncodePadFrame and DecodePadFrame into one
  // object, because the layout walk needs a single message to read or fill.
  u16 frame = 0;
  u16 pads[4] = {};
};
struct PadFrameLayout {
  static constexpr u32 kType = NetPadFrameType;
  static constexpr std::size_t kSize = NetPadFrameSize;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& m) {
    io.U16(4, m.frame);
    // The pads lie at +6, +8, +10 and +12, one for each slot.
    for (int i = 0; i < 4; ++i) io.U16(6 + 2 * i, m.pads[i]);
  }
};

struct AckLayout {
  static constexpr u32 kType = NetAckType;
  static constexpr std::size_t kSize = NetAckSize;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& m) {
    io.U16(4, m.slot);
    io.U16(6, m.frame);
  }
};

struct GoLayout {
  static constexpr u32 kType = NetGoType;
  static constexpr std::size_t kSize = NetGoSize;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& m) {
    io.U32(4, m.playerId);
    io.U32(8, m.slot);
  }
};

struct ChatLayout {
  static constexpr u32 kType = NetChatType;
  static constexpr std::size_t kSize = NetChatSize;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& m) {
    io.Text(4, m.text);
  }
};

struct EndGameLayout {
  static constexpr u32 kType = NetEndGameType;
  static constexpr std::size_t kSize = NetEndGameSize;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& m) {
    for (int i = 0; i < 4; ++i) {
      // Rows are racers and columns are laps: racer 2, lap 1 lies at 4 + 24 + 4 = 32. The last
      // time, racer 3 lap 2, starts at 48 and ends at 52, where the places begin.
      for (int k = 0; k < 3; ++k) io.U32(4 + 12 * i + 4 * k, m.lapTimes[i][k]);
    }
    for (int i = 0; i < 4; ++i) io.U8(52 + i, m.places[i]);
    for (int i = 0; i < 4; ++i) io.U8(56 + i, m.laps[i]);
    for (int i = 0; i < 4; ++i) io.U8(60 + i, m.balloons[i]);
    io.S16(64, m.raceEndReason);
  }
};

// The reserved word at +114 is not read and travels as zero.
struct GameInfoLayout {
  static constexpr u32 kType = NetGameInfoType;
  static constexpr std::size_t kSize = NetGameInfoSize;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& g) {
    io.S16(4, g.Course);
    io.S16(6, g.Mode);
    io.S16(8, g.CatchUp);
    io.S16(10, g.Weather);
    io.S16(12, g.Time);
    // The 17 marker words run from +14 to +46, and the last one ends at 48, where the options
    // start.
    for (int i = 0; i < 17; ++i) io.U16(14 + 2 * i, g.markerList[i]);
    io.S16(48, g.options);
    for (int i = 0; i < 4; ++i) io.Text(50 + NetNameSize * i, g.names[i]);
  }
};

// A player's data has no type word: its first four bytes travel as zero and
// are not read.
struct PlayerDataLayout {
  // With no kType this layout cannot go through EncodeLaid or DecodeLaid, so EncodePlayerData and
  // DecodePlayerData do the clearing and the length check themselves.
  static constexpr std::size_t kSize = NetPlayerDataSize;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& d) {
    io.U32(4, d.type);
    io.Text(8, d.name);
  }
};

// One entry of the player table, at its place in the table.
struct PlayerEntryLayout {
  // Positions here count from the entry's own start; PlayerListLayout shifts them to the entry's
  // place in the table.
  static constexpr std::size_t kSize = NetPlayerEntrySize;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& e) {
    io.U32(0, e.status);
    io.Text(4, e.name);
    io.Text(20, e.dataName);
    io.U32(36, e.ID);
    io.U16(40, e.SlotNum);
    io.U32(44, e.type);
    io.U32(48, e.HostFlag);
  }
};

// The player table up to its game settings, which follow at +220 as a game
// settings record of their own (with its type word).
constexpr std::size_t kListGameInfo = 220;
struct PlayerListLayout {
  static constexpr u32 kType = NetPlayerListType;
  // This is the size of the part before the settings, not of the whole record. EncodeLaid and
  // DecodeLaid therefore clear and check only these 220 bytes, and the player table's encoder and
  // decoder must cover the rest.
  static constexpr std::size_t kSize = kListGameInfo;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& m) {
    io.U32(4, m.hostId);
    io.U32(8, m.count);
    // All entries are walked whatever count says, which keeps the settings at a fixed position.
    // Entries from count on are loaded too, but DecodePlayerList does not check them.
    for (u32 i = 0; i < NetMaxPlayers; ++i) {
      auto entry = io.At(12 + NetPlayerEntrySize * i);
      PlayerEntryLayout::Fields(entry, m.entries[i]);
    }
  }
};

// +118 and +124 belong to no racer field and travel as zero.
struct RacerStateLayout {
  static constexpr u32 kType = NetRacerStateType;
  static constexpr std::size_t kSize = NetRacerStateSize;
  template <class Io, class M>
  static constexpr void Fields(Io& io, M& m) {
    io.U8(4, m.index);
    io.S32(8, m.x);
    io.S32(12, m.y);
    io.S32(16, m.z);
    io.S32(20, m.velX);
    io.S32(24, m.velY);
    io.S32(28, m.velZ);
    io.S16(32, m.rings);
    io.S16(34, m.pitch);
    io.S16(36, m.heading);
    io.S16(38, m.roll);
    io.S16(40, m.animFrameIndex);
    io.S16(42, m.headingSmooth);
    io.S16(44, m.level);
    io.S16(46, m.inChannel);
    io.S32(48, m.sinkDepth);
    io.S16(52, m.yawOffset);
    io.S16(54, m.normalX);
    io.S16(56, m.normalY);
    io.S16(58, m.normalZ);
    io.S32(60, m.floorY);
    io.S16(64, m.channelSection);
    io.S16(66, m.channelEntry);
    io.S16(68, m.itemKind);
    io.S32(72, m.markerHeight);
    io.S16(76, m.magnetTimer);
    io.S32(80, m.auraSize);
    io.S16(84, m.trailActive);
    io.S16(86, m.trailActive2);
    // The three lap times lie at +88, +92 and +96, ending at 100, where the lap number starts.
    for (int k = 0; k < 3; ++k) io.U32(88 + 4 * k, m.lapTime[k]);
    io.U8(100, m.lap);
    io.U8(101, m.place);
    io.U8(102, m.balloons);
    io.U8(103, m.animId);
    io.U8(104, m.onGround);
    io.U16(106, m.offTrack);
    io.S32(108, m.speedFwd);
    io.S32(112, m.speedSide);
    io.S16(116, m.boostTimer);
    io.S16(120, m.attackTimer);
    io.U8(122, m.abilityFlag);
    // Signed, unlike its neighbours, because ApplyRacerState accepts -1 here.
    io.S8(123, m.pendingSound);
    io.U8(125, m.abilityState);
    io.U8(126, m.animStepped);
    // Stands for the racer's animPtr. An address means nothing on another machine, so the position
    // within the animation's list travels instead.
    io.U32(128, m.animPlace);
  }
};

// Every layout's fields lie in order, none over another, between the type
// word (or, with none, the record's start) and the record's end.
template <class Layout, class Msg>
constexpr bool FitsRecord(std::size_t from) {
  // Walks the layout with an object that only notes where fields lie, so the check runs at compile
  // time and needs no record bytes.
  const LayoutExtent e =
      ExtentOf<Msg>([](FieldExtent& io, const Msg& m) { Layout::Fields(io, m); }, from);
  return e.ordered && e.end <= Layout::kSize;
}
// The argument is the first byte a field may use: 4 after a type word, 0 for the two layouts
// without one. A field moved over another or past its record's size stops the build here.
static_assert(FitsRecord<PadToHostLayout, NetPadToHostMsg>(4) && FitsRecord<PadFrameLayout, PadFrame>(4) &&
              FitsRecord<AckLayout, NetAckMsg>(4) && FitsRecord<GoLayout, NetGoMsg>(4) &&
              FitsRecord<ChatLayout, NetChatMsg>(4) && FitsRecord<EndGameLayout, NetEndGameMsg>(4) &&
              FitsRecord<GameInfoLayout, NetGameInfo>(4) && FitsRecord<PlayerDataLayout, NetPlayerData>(0) &&
              FitsRecord<PlayerEntryLayout, NetPlayerEntry>(0) && FitsRecord<PlayerListLayout, NetPlayerListMsg>(4) &&
              FitsRecord<RacerStateLayout, NetRacerStateMsg>(4));
// Lets DecodePlayerList read the nested settings after checking only the length of the whole
// table.
static_assert(kListGameInfo + NetGameInfoSize <= NetPlayerListSize);

// A record of a layout: zero bytes, the type word, the fields.
template <class Layout, class Msg>
void EncodeLaid(const Msg& m, u8* out) {
  // The buffer must hold Layout::kSize bytes. Clearing comes first because the walk stores only
  // named fields, and leftover buffer contents would otherwise travel in the gaps. Values are
  // stored without range checks.
  std::memset(out, 0, Layout::kSize);
  StoreU32(out, Layout::kType);
  FieldStorer io(out);
  Layout::Fields(io, m);
}

// The fields of a record of a layout; false when the record is short or
// its type word is another's.
template <class Layout, class Msg>
bool DecodeLaid(const u8* data, std::size_t size, Msg& m) {
  // The length test must come first, since LoadU32 reads four bytes. A longer record is accepted
  // and its tail ignored.
  if (size < Layout::kSize || LoadU32(data) != Layout::kType) return false;
  FieldLoader io(data);
  // Fills the caller's message directly, before any range test the caller makes. The walk does not
  // set a type member; decoders that want one set it themselves.
  Layout::Fields(io, m);
  return true;
}

}  // namespace

// Gives the full length of a record of this type, including the nested settings for the player
// table. Zero means the type is unknown; player data has no type word and so has no case here.
std::size_t NetRecordSize(u32 type) {
  switch (type) {
    case NetPlayerListType: return NetPlayerListSize;
    case NetGameInfoType: return NetGameInfoSize;
    case NetChatType: return NetChatSize;
    case NetPadToHostType: return NetPadToHostSize;
    case NetPadFrameType: return NetPadFrameSize;
    case NetAckType: return NetAckSize;
    case NetGoType: return NetGoSize;
    case NetEndGameType: return NetEndGameSize;
    case NetRacerStateType: return NetRacerStateSize;
    default: return 0;
  }
}

// Zero stands for a record too short to hold a type word. Player data as encoded here gives zero
// as well, since its first four bytes are cleared.
u32 NetRecordType(const u8* data, std::size_t size) { return size >= 4 ? LoadU32(data) : 0; }

// Size counts the terminator, so at most size - 1 characters are copied: "abcdef" into a field of
// 4 leaves "abc" and a zero. Null text gives an empty field. The field is cleared before the copy,
// so text must not lie inside it.
void CopyNetText(char* field, std::size_t size, const char* text) {
  if (size == 0) return;
  std::memset(field, 0, size);
  if (text != nullptr) std::memcpy(field, text, strnlen(text, size - 1));
}

// --- pads, acknowledgements, go ---------------------------------------------

void EncodePadToHost(const NetPadToHostMsg& m, u8* out) { EncodeLaid<PadToHostLayout>(m, out); }

// The slot is tested after the fields are loaded, so out may have changed even when this returns
// false; use it only on true.
bool DecodePadToHost(const u8* data, std::size_t size, NetPadToHostMsg& out) {
  return DecodeLaid<PadToHostLayout>(data, size, out) && out.slot < NetMaxPlayers;
}

void EncodePadFrame(u32 frame, const u16 (&pads)[4], u8* out) {
  PadFrame f;
  // Only the low 16 bits travel: frame 65537 arrives as 1. Whoever compares frame numbers has to
  // allow for the wrap.
  f.frame = static_cast<u16>(frame & 0xFFFF);
  std::copy(std::begin(pads), std::end(pads), f.pads);
  EncodeLaid<PadFrameLayout>(f, out);
}

bool DecodePadFrame(const u8* data, std::size_t size, u16& frame, u16 (&pads)[4]) {
  PadFrame f;
  // Decoding into a local leaves frame and pads untouched when the record is refused.
  if (!DecodeLaid<PadFrameLayout>(data, size, f)) return false;
  frame = f.frame;
  std::copy(std::begin(f.pads), std::end(f.pads), pads);
  return true;
}

void EncodeAck(const NetAckMsg& m, u8* out) { EncodeLaid<AckLayout>(m, out); }

// As with DecodePadToHost, out may already be written when the slot is refused.
bool DecodeAck(const u8* data, std::size_t size, NetAckMsg& out) {
  return DecodeLaid<AckLayout>(data, size, out) && out.slot < NetMaxPlayers;
}

void EncodeGo(const NetGoMsg& m, u8* out) { EncodeLaid<GoLayout>(m, out); }

bool DecodeGo(const u8* data, std::size_t size, NetGoMsg& out) {
  return DecodeLaid<GoLayout>(data, size, out) && out.slot < NetMaxPlayers;
}

// --- chat and end of game -----------------------------------------------------

void EncodeChat(const NetChatMsg& m, u8* out) { EncodeLaid<ChatLayout>(m, out); }

bool DecodeChat(const u8* data, std::size_t size, NetChatMsg& out) {
  return DecodeLaid<ChatLayout>(data, size, out);
}

void EncodeEndGame(const NetEndGameMsg& m, u8* out) { EncodeLaid<EndGameLayout>(m, out); }

bool DecodeEndGame(const u8* data, std::size_t size, s32 racers, NetEndGameMsg& out) {
  if (!DecodeLaid<EndGameLayout>(data, size, out)) return false;
  // Only rows of racers taking part are tested. With racers = 2, rows 2 and 3 may be all zero,
  // which would otherwise fail on place 0. The limit of 4 keeps a larger racer count inside the
  // arrays.
  for (int i = 0; i < 4 && i < racers; ++i) {
    if (!ResultsInRange(out.places[i], out.laps[i], out.balloons[i])) return false;
  }
  return true;
}

// --- game settings, player data, player table -----------------------------

bool GameInfoValid(const NetGameInfo& g) {
  if (g.Course < 0 || g.Course >= CourseCount || g.Mode < 0 || g.Mode > 1 || g.CatchUp < 0 || g.CatchUp > 1) {
    return false;
  }
  if (g.Weather < 0 || g.Weather > 2 || g.Time < 0 || g.Time > 3) return false;
  // Each marker word holds a position row (low byte) and a colour row.
  for (u16 w : g.markerList) {
    // For example 0x0302 means position row 2 and colour row 3. Each half must be a valid row by
    // itself; a row used twice is not refused.
    if ((w & 0xFF) >= PickupMarkerCount || (w >> 8) >= PickupMarkerCount) return false;
  }
  return true;
}

void EncodeGameInfo(const NetGameInfo& g, u8* out) { EncodeLaid<GameInfoLayout>(g, out); }

bool DecodeGameInfo(const u8* data, std::size_t size, NetGameInfo& out) {
  NetGameInfo g{};
  if (!DecodeLaid<GameInfoLayout>(data, size, g)) return false;
  // The layout starts after the type word, so the member is set by hand.
  g.type = NetGameInfoType;
  // Only the sync-mode bit means anything.
  g.options = static_cast<s16>(g.options & 1);
  if (!GameInfoValid(g)) return false;
  out = g;
  return true;
}

void EncodePlayerData(const NetPlayerData& d, u8* out) {
  // Also gives the leading four bytes their zero, as no type word is stored over them.
  std::memset(out, 0, NetPlayerDataSize);
  FieldStorer io(out);
  PlayerDataLayout::Fields(io, d);
}

bool DecodePlayerData(const u8* data, std::size_t size, NetPlayerData& out) {
  // With no type word to compare, length is the only test, so the caller must already know that
  // these bytes are player data.
  if (size < NetPlayerDataSize) return false;
  FieldLoader io(data);
  PlayerDataLayout::Fields(io, out);
  // An unknown character falls back to 0 and the player is kept, whereas DecodePlayerList refuses
  // the whole table for the same value.
  if (out.type >= static_cast<u32>(NetCharacterCount)) out.type = 0;
  return true;
}

void EncodePlayerList(const NetPlayerListMsg& m, u8* out) {
  // EncodeLaid clears only the part before the settings, so the full record is cleared here to
  // cover any bytes after them.
  std::memset(out, 0, NetPlayerListSize);
  EncodeLaid<PlayerListLayout>(m, out);
  EncodeGameInfo(m.gameInfo, out + kListGameInfo);
}

bool DecodePlayerList(const u8* data, std::size_t size, NetPlayerListMsg& out) {
  // DecodeLaid would accept 220 bytes; this test makes sure the settings behind them are there as
  // well.
  if (size < NetPlayerListSize) return false;
  NetPlayerListMsg m;
  if (!DecodeLaid<PlayerListLayout>(data, size, m)) return false;
  m.type = NetPlayerListType;
  if (m.count < 1 || m.count > NetMaxPlayers) return false;
  bool slotTaken[NetMaxPlayers] = {};
  for (u32 i = 0; i < m.count; ++i) {
    const NetPlayerEntry& e = m.entries[i];
    // The slot is compared with count before it indexes slotTaken, and count is already known to
    // be at most NetMaxPlayers. Since slots must be below count and distinct, count players fill
    // slots 0 to count - 1 exactly once: three players need 0, 1 and 2 in some order.
    if (e.SlotNum >= m.count || slotTaken[e.SlotNum] || e.type >= static_cast<u32>(NetCharacterCount)) return false;
    slotTaken[e.SlotNum] = true;
  }
  // The settings must pass their own type and range checks, so one bad setting refuses the whole
  // table.
  if (!DecodeGameInfo(data + kListGameInfo, NetGameInfoSize, m.gameInfo)) return false;
  // The caller's table is replaced only after every check has passed.
  out = m;
  return true;
}

// --- racer state ----------------------------------------------------------

void EncodeRacerState(const NetRacerStateMsg& m, u8* out) { EncodeLaid<RacerStateLayout>(m, out); }

bool DecodeRacerState(const u8* data, std::size_t size, NetRacerStateMsg& out) {
  NetRacerStateMsg m;
  // Only the index is tested here, so that the caller can pick the racer. The other ranges wait
  // for ApplyRacerState, which needs that racer's type to check the animation.
  if (!DecodeLaid<RacerStateLayout>(data, size, m) || m.index >= NetRacerCount) return false;
  out = m;
  return true;
}

NetRacerStateMsg RacerStateOf(const Racer& r, u8 index) {
  NetRacerStateMsg m;
  m.index = index;
  m.x = r.x;
  m.y = r.y;
  m.z = r.z;
  m.velX = r.velX;
  m.velY = r.velY;
  m.velZ = r.velZ;
  m.rings = r.rings;
  // Racer fields wider than their place in the record are narrowed by casts like this one, here
  // and below.
  m.pitch = static_cast<s16>(r.pitch);
  m.heading = static_cast<s16>(r.heading);
  m.roll = static_cast<s16>(r.roll);
  m.animFrameIndex = static_cast<s16>(r.animFrameIndex);
  m.headingSmooth = r.headingSmooth;
  m.level = static_cast<s16>(r.level);
  m.inChannel = r.inChannel;
  m.sinkDepth = r.sinkDepth;
  m.yawOffset = static_cast<s16>(r.yawOffset);
  m.normalX = r.normalX;
  m.normalY = r.normalY;
  m.normalZ = r.normalZ;
  m.floorY = r.floorY;
  m.channelSection = r.channelSection;
  m.channelEntry = static_cast<s16>(r.channelEntry);
  m.itemKind = r.itemKind;
  m.markerHeight = r.markerHeight;
  m.magnetTimer = r.magnetTimer;
  m.auraSize = r.auraSize;
  m.trailActive = r.trailActive;
  m.trailActive2 = r.trailActive2;
  for (int k = 0; k < 3; ++k) m.lapTime[k] = r.lapTime[k];
  m.lap = static_cast<u8>(r.lap);
  m.place = static_cast<u8>(r.place);
  m.balloons = static_cast<u8>(r.balloons);
  // An animId of -1 becomes 255 in a byte, which ApplyRacerState turns back into -1.
  m.animId = static_cast<u8>(r.animId);
  m.onGround = static_cast<u8>(r.onGround);
  m.offTrack = r.offTrack;
  m.speedFwd = r.speedFwd;
  m.speedSide = r.speedSide;
  m.boostTimer = r.boostTimer;
  m.attackTimer = r.attackTimer;
  m.abilityFlag = static_cast<u8>(r.abilityFlag);
  m.pendingSound = static_cast<s8>(r.pendingSound);
  m.abilityState = static_cast<u8>(r.abilityState);
  m.animStepped = static_cast<u8>(r.animStepped);
  // Stays in force when the racer has no animation pointer, when its animId has no list, or when
  // the pointer lies outside the list of its current animId.
  m.animPlace = NetAnimNone;
  if (r.animPtr != nullptr && r.animId >= 0 && r.animId < AnimStateCount) {
    const AnimList& list = RacerAnimList(r.type, r.animId);
    // The pointer may belong to a different list, and the built-in comparison gives no specified
    // order between separate arrays; std::less_equal does.
    const std::less_equal<const s16*> atOrBefore;
    // The end is included: a pointer just past the last entry travels as list.count, which
    // ApplyRacerState accepts too.
    if (atOrBefore(list.entries, r.animPtr) && atOrBefore(r.animPtr, list.entries + list.count)) {
      m.animPlace = static_cast<u32>(r.animPtr - list.entries);
    }
  }
  return m;
}

bool ApplyRacerState(const NetRacerStateMsg& m, Racer& r) {
  // Every test in this function comes before the first write to r, so a refused record leaves the
  // racer exactly as it was.
  if (!ResultsInRange(m.place, m.lap, m.balloons)) return false;
  if (m.pendingSound < -1 || m.pendingSound >= SoundSlotCount) return false;
  // The item picks the icon's cell on the effects page.
  if (m.itemKind < 0 || m.itemKind > ItemKindMax) return false;
  // 255 is the wire form of -1: the racer's animation has run out and its
  // next frame chooses another; it has no place in a list.
  const s16 animId = m.animId == 0xFF ? s16{-1} : s16{m.animId};
  // After the mapping above, animId cannot be below -1, so only its upper bound needs a test.
  if (animId >= AnimStateCount || m.animFrameIndex < 0 || m.animFrameIndex > AnimFrameMask) return false;
  const s16* animPtr = nullptr;
  if (m.animPlace != NetAnimNone) {
    // A place without an animation has no list to point into.
    if (animId < 0) return false;
    // The type comes from this machine's racer, not from the record, so r.type must already match
    // the sender's for the place to mean the same entry.
    const AnimList& list = RacerAnimList(r.type, animId);
    // Equal to count is allowed, the position just past the last entry. For a list of 6, places 0
    // to 6 pass and 7 is refused.
    if (m.animPlace > static_cast<u32>(list.count)) return false;
    animPtr = list.entries + m.animPlace;
  }
  r.x = m.x;
  r.y = m.y;
  r.z = m.z;
  r.velX = m.velX;
  r.velY = m.velY;
  r.velZ = m.velZ;
  r.rings = m.rings;
  r.pitch = m.pitch;
  r.heading = m.heading;
  r.roll = m.roll;
  r.animFrameIndex = m.animFrameIndex;
  r.headingSmooth = m.headingSmooth;
  r.level = m.level;
  r.inChannel = m.inChannel;
  r.sinkDepth = m.sinkDepth;
  r.yawOffset = m.yawOffset;
  r.normalX = m.normalX;
  r.normalY = m.normalY;
  r.normalZ = m.normalZ;
  r.floorY = m.floorY;
  r.channelSection = m.channelSection;
  r.channelEntry = m.channelEntry;
  r.itemKind = m.itemKind;
  r.markerHeight = m.markerHeight;
  r.magnetTimer = m.magnetTimer;
  r.auraSize = m.auraSize;
  r.trailActive = m.trailActive;
  r.trailActive2 = m.trailActive2;
  for (int k = 0; k < 3; ++k) r.lapTime[k] = m.lapTime[k];
  r.lap = m.lap;
  r.place = m.place;
  r.balloons = m.balloons;
  // Takes the mapped value, not m.animId, or a finished animation would be stored as 255 instead
  // of -1.
  r.animId = animId;
  r.onGround = m.onGround;
  r.offTrack = m.offTrack;
  r.speedFwd = m.speedFwd;
  r.speedSide = m.speedSide;
  r.boostTimer = m.boostTimer;
  r.attackTimer = m.attackTimer;
  r.abilityFlag = m.abilityFlag;
  r.pendingSound = m.pendingSound;
  r.abilityState = m.abilityState;
  r.animStepped = m.animStepped;
  // Points into this machine's own list, or is null when the record carried NetAnimNone. It is set
  // together with animId so that the two agree.
  r.animPtr = animPtr;
  return true;
}

}  // namespace tarvex
