#include "net/net_records.h"

#include <cstring>

#include "devices/sound.h"
#include "platform/little_endian.h"
#include "race/items/collectables.h"
#include "race/race_rules.h"
#include "race/racers/racer_animation.h"

namespace tarvex {

namespace {

// A text field of the wire: its bytes as they came, with the last byte
// forced to NUL so the text ends within the field.
void LoadText(const u8* p, std::size_t size, char* out) {
  std::memcpy(out, p, size);
  out[size - 1] = '\0';
}
void StoreText(u8* p, std::size_t size, const char* text) {
  std::memcpy(p, text, size);
  p[size - 1] = 0;
}

// Racer i of a record may carry a place 1-5, a lap 0-3 and 0-17 balloons.
bool ResultsInRange(u32 place, u32 lap, u32 balloons) {
  return place >= 1 && place <= NetRacerCount && lap <= 3 && balloons <= static_cast<u32>(PickupMarkerCount);
}

constexpr std::size_t kGameInfoNames = 50;
constexpr std::size_t kListEntries = 12;
constexpr std::size_t kListGameInfo = 220;

}  // namespace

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

u32 NetRecordType(const u8* data, std::size_t size) { return size >= 4 ? LoadU32(data) : 0; }

void CopyNetText(char* field, std::size_t size, const char* text) {
  if (size == 0) return;
  std::memset(field, 0, size);
  if (text != nullptr) std::memcpy(field, text, strnlen(text, size - 1));
}

// --- pads, acknowledgements, go ---------------------------------------------

void EncodePadToHost(const NetPadToHostMsg& m, u8* out) {
  std::memset(out, 0, NetPadToHostSize);
  StoreU32(out, NetPadToHostType);
  StoreU32(out + 8, m.slot);
  StoreU16(out + 12, m.pad);
}

bool DecodePadToHost(const u8* data, std::size_t size, NetPadToHostMsg& out) {
  if (size < NetPadToHostSize || LoadU32(data) != NetPadToHostType) return false;
  out.slot = LoadU32(data + 8);
  out.pad = LoadU16(data + 12);
  return out.slot < NetMaxPlayers;
}

void EncodePadFrame(u32 frame, const u16 (&pads)[4], u8* out) {
  std::memset(out, 0, NetPadFrameSize);
  StoreU32(out, NetPadFrameType);
  StoreU16(out + 4, static_cast<u16>(frame & 0xFFFF));
  for (int i = 0; i < 4; ++i) StoreU16(out + 6 + 2 * i, pads[i]);
}

bool DecodePadFrame(const u8* data, std::size_t size, u16& frame, u16 (&pads)[4]) {
  if (size < NetPadFrameSize || LoadU32(data) != NetPadFrameType) return false;
  frame = LoadU16(data + 4);
  for (int i = 0; i < 4; ++i) pads[i] = LoadU16(data + 6 + 2 * i);
  return true;
}

void EncodeAck(const NetAckMsg& m, u8* out) {
  StoreU32(out, NetAckType);
  StoreU16(out + 4, m.slot);
  StoreU16(out + 6, m.frame);
}

bool DecodeAck(const u8* data, std::size_t size, NetAckMsg& out) {
  if (size < NetAckSize || LoadU32(data) != NetAckType) return false;
  out.slot = LoadU16(data + 4);
  out.frame = LoadU16(data + 6);
  return out.slot < NetMaxPlayers;
}

void EncodeGo(const NetGoMsg& m, u8* out) {
  StoreU32(out, NetGoType);
  StoreU32(out + 4, m.playerId);
  StoreU32(out + 8, m.slot);
}

bool DecodeGo(const u8* data, std::size_t size, NetGoMsg& out) {
  if (size < NetGoSize || LoadU32(data) != NetGoType) return false;
  out.playerId = LoadU32(data + 4);
  out.slot = LoadU32(data + 8);
  return out.slot < NetMaxPlayers;
}

// --- chat and end of game -----------------------------------------------------

void EncodeChat(const NetChatMsg& m, u8* out) {
  StoreU32(out, NetChatType);
  StoreText(out + 4, NetChatTextSize, m.text);
}

bool DecodeChat(const u8* data, std::size_t size, NetChatMsg& out) {
  if (size < NetChatSize || LoadU32(data) != NetChatType) return false;
  LoadText(data + 4, NetChatTextSize, out.text);
  return true;
}

void EncodeEndGame(const NetEndGameMsg& m, u8* out) {
  std::memset(out, 0, NetEndGameSize);
  StoreU32(out, NetEndGameType);
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) StoreU32(out + 4 + 12 * i + 4 * k, m.lapTimes[i][k]);
    out[52 + i] = m.places[i];
    out[56 + i] = m.laps[i];
    out[60 + i] = m.balloons[i];
  }
  StoreS16(out + 64, m.raceEndReason);
}

bool DecodeEndGame(const u8* data, std::size_t size, s32 racers, NetEndGameMsg& out) {
  if (size < NetEndGameSize || LoadU32(data) != NetEndGameType) return false;
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) out.lapTimes[i][k] = LoadU32(data + 4 + 12 * i + 4 * k);
    out.places[i] = data[52 + i];
    out.laps[i] = data[56 + i];
    out.balloons[i] = data[60 + i];
    if (i < racers && !ResultsInRange(out.places[i], out.laps[i], out.balloons[i])) return false;
  }
  out.raceEndReason = LoadS16(data + 64);
  return true;
}

// --- game settings, player data, player table -----------------------------

bool GameInfoValid(const NetGameInfo& g) {
  if (g.Course < 0 || g.Course > 4 || g.Mode < 0 || g.Mode > 1 || g.CatchUp < 0 || g.CatchUp > 1) return false;
  if (g.Weather < 0 || g.Weather > 2 || g.Time < 0 || g.Time > 3) return false;
  // Each marker word holds a position row (low byte) and a colour row.
  for (u16 w : g.markerList) {
    if ((w & 0xFF) >= PickupMarkerCount || (w >> 8) >= PickupMarkerCount) return false;
  }
  return true;
}

void EncodeGameInfo(const NetGameInfo& g, u8* out) {
  std::memset(out, 0, NetGameInfoSize);
  StoreU32(out, NetGameInfoType);
  StoreS16(out + 4, g.Course);
  StoreS16(out + 6, g.Mode);
  StoreS16(out + 8, g.CatchUp);
  StoreS16(out + 10, g.Weather);
  StoreS16(out + 12, g.Time);
  for (int i = 0; i < 17; ++i) StoreU16(out + 14 + 2 * i, g.markerList[i]);
  StoreS16(out + 48, g.options);
  for (int i = 0; i < 4; ++i) StoreText(out + kGameInfoNames + NetNameSize * i, NetNameSize, g.names[i]);
}

bool DecodeGameInfo(const u8* data, std::size_t size, NetGameInfo& out) {
  if (size < NetGameInfoSize || LoadU32(data) != NetGameInfoType) return false;
  NetGameInfo g{};
  g.type = NetGameInfoType;
  g.Course = LoadS16(data + 4);
  g.Mode = LoadS16(data + 6);
  g.CatchUp = LoadS16(data + 8);
  g.Weather = LoadS16(data + 10);
  g.Time = LoadS16(data + 12);
  for (int i = 0; i < 17; ++i) g.markerList[i] = LoadU16(data + 14 + 2 * i);
  // Only the sync-mode bit means anything.
  g.options = static_cast<s16>(LoadS16(data + 48) & 1);
  for (int i = 0; i < 4; ++i) LoadText(data + kGameInfoNames + NetNameSize * i, NetNameSize, g.names[i]);
  if (!GameInfoValid(g)) return false;
  out = g;
  return true;
}

void EncodePlayerData(const NetPlayerData& d, u8* out) {
  std::memset(out, 0, NetPlayerDataSize);
  StoreU32(out + 4, d.type);
  StoreText(out + 8, NetNameSize, d.name);
}

bool DecodePlayerData(const u8* data, std::size_t size, NetPlayerData& out) {
  if (size < NetPlayerDataSize) return false;
  const u32 type = LoadU32(data + 4);
  out.type = type < static_cast<u32>(NetCharacterCount) ? type : 0;
  LoadText(data + 8, NetNameSize, out.name);
  return true;
}

void EncodePlayerList(const NetPlayerListMsg& m, u8* out) {
  std::memset(out, 0, NetPlayerListSize);
  StoreU32(out, NetPlayerListType);
  StoreU32(out + 4, m.hostId);
  StoreU32(out + 8, m.count);
  for (u32 i = 0; i < NetMaxPlayers; ++i) {
    const NetPlayerEntry& e = m.entries[i];
    u8* p = out + kListEntries + NetPlayerEntrySize * i;
    StoreU32(p, e.status);
    StoreText(p + 4, NetNameSize, e.name);
    StoreText(p + 20, NetNameSize, e.dataName);
    StoreU32(p + 36, e.ID);
    StoreU16(p + 40, e.SlotNum);
    StoreU32(p + 44, e.type);
    StoreU32(p + 48, e.HostFlag);
  }
  EncodeGameInfo(m.gameInfo, out + kListGameInfo);
}

bool DecodePlayerList(const u8* data, std::size_t size, NetPlayerListMsg& out) {
  if (size < NetPlayerListSize || LoadU32(data) != NetPlayerListType) return false;
  NetPlayerListMsg m;
  m.type = NetPlayerListType;
  m.hostId = LoadU32(data + 4);
  m.count = LoadU32(data + 8);
  if (m.count < 1 || m.count > NetMaxPlayers) return false;
  bool slotTaken[NetMaxPlayers] = {};
  for (u32 i = 0; i < NetMaxPlayers; ++i) {
    NetPlayerEntry& e = m.entries[i];
    const u8* p = data + kListEntries + NetPlayerEntrySize * i;
    e.status = LoadU32(p);
    LoadText(p + 4, NetNameSize, e.name);
    LoadText(p + 20, NetNameSize, e.dataName);
    e.ID = LoadU32(p + 36);
    e.SlotNum = LoadU16(p + 40);
    e.type = LoadU32(p + 44);
    e.HostFlag = LoadU32(p + 48);
    if (i >= m.count) continue;
    if (e.SlotNum >= m.count || slotTaken[e.SlotNum] || e.type >= static_cast<u32>(NetCharacterCount)) return false;
    slotTaken[e.SlotNum] = true;
  }
  if (!DecodeGameInfo(data + kListGameInfo, NetGameInfoSize, m.gameInfo)) return false;
  out = m;
  return true;
}

// --- racer state ----------------------------------------------------------

void EncodeRacerState(const NetRacerStateMsg& m, u8* out) {
  std::memset(out, 0, NetRacerStateSize);
  StoreU32(out, NetRacerStateType);
  out[4] = m.index;
  StoreS32(out + 8, m.x);
  StoreS32(out + 12, m.y);
  StoreS32(out + 16, m.z);
  StoreS32(out + 20, m.velX);
  StoreS32(out + 24, m.velY);
  StoreS32(out + 28, m.velZ);
  StoreS16(out + 32, m.rings);
  StoreS16(out + 34, m.pitch);
  StoreS16(out + 36, m.heading);
  StoreS16(out + 38, m.roll);
  StoreS16(out + 40, m.animFrameIndex);
  StoreS16(out + 42, m.headingSmooth);
  StoreS16(out + 44, m.level);
  StoreS16(out + 46, m.inChannel);
  StoreS32(out + 48, m.sinkDepth);
  StoreS16(out + 52, m.yawOffset);
  StoreS16(out + 54, m.normalX);
  StoreS16(out + 56, m.normalY);
  StoreS16(out + 58, m.normalZ);
  StoreS32(out + 60, m.floorY);
  StoreS16(out + 64, m.channelSection);
  StoreS16(out + 66, m.channelEntry);
  StoreS16(out + 68, m.itemKind);
  StoreS32(out + 72, m.markerHeight);
  StoreS16(out + 76, m.magnetTimer);
  StoreS32(out + 80, m.auraSize);
  StoreS16(out + 84, m.trailActive);
  StoreS16(out + 86, m.trailActive2);
  for (int k = 0; k < 3; ++k) StoreU32(out + 88 + 4 * k, m.lapTime[k]);
  out[100] = m.lap;
  out[101] = m.place;
  out[102] = m.balloons;
  out[103] = m.animId;
  out[104] = m.onGround;
  StoreU16(out + 106, m.offTrack);
  StoreS32(out + 108, m.speedFwd);
  StoreS32(out + 112, m.speedSide);
  StoreS16(out + 116, m.boostTimer);
  // +118 and +124 belong to no racer field and travel as zero.
  StoreS16(out + 120, m.attackTimer);
  out[122] = m.abilityFlag;
  out[123] = static_cast<u8>(m.pendingSound);
  out[125] = m.abilityState;
  out[126] = m.animStepped;
  StoreU32(out + 128, m.animPlace);
}

bool DecodeRacerState(const u8* data, std::size_t size, NetRacerStateMsg& out) {
  if (size < NetRacerStateSize || LoadU32(data) != NetRacerStateType) return false;
  NetRacerStateMsg m;
  m.index = data[4];
  m.x = LoadS32(data + 8);
  m.y = LoadS32(data + 12);
  m.z = LoadS32(data + 16);
  m.velX = LoadS32(data + 20);
  m.velY = LoadS32(data + 24);
  m.velZ = LoadS32(data + 28);
  m.rings = LoadS16(data + 32);
  m.pitch = LoadS16(data + 34);
  m.heading = LoadS16(data + 36);
  m.roll = LoadS16(data + 38);
  m.animFrameIndex = LoadS16(data + 40);
  m.headingSmooth = LoadS16(data + 42);
  m.level = LoadS16(data + 44);
  m.inChannel = LoadS16(data + 46);
  m.sinkDepth = LoadS32(data + 48);
  m.yawOffset = LoadS16(data + 52);
  m.normalX = LoadS16(data + 54);
  m.normalY = LoadS16(data + 56);
  m.normalZ = LoadS16(data + 58);
  m.floorY = LoadS32(data + 60);
  m.channelSection = LoadS16(data + 64);
  m.channelEntry = LoadS16(data + 66);
  m.itemKind = LoadS16(data + 68);
  m.markerHeight = LoadS32(data + 72);
  m.magnetTimer = LoadS16(data + 76);
  m.auraSize = LoadS32(data + 80);
  m.trailActive = LoadS16(data + 84);
  m.trailActive2 = LoadS16(data + 86);
  for (int k = 0; k < 3; ++k) m.lapTime[k] = LoadU32(data + 88 + 4 * k);
  m.lap = data[100];
  m.place = data[101];
  m.balloons = data[102];
  m.animId = data[103];
  m.onGround = data[104];
  m.offTrack = LoadU16(data + 106);
  m.speedFwd = LoadS32(data + 108);
  m.speedSide = LoadS32(data + 112);
  m.boostTimer = LoadS16(data + 116);
  m.attackTimer = LoadS16(data + 120);
  m.abilityFlag = data[122];
  m.pendingSound = static_cast<s8>(data[123]);
  m.abilityState = data[125];
  m.animStepped = data[126];
  m.animPlace = LoadU32(data + 128);
  if (m.index >= NetRacerCount) return false;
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
  m.animPlace = NetAnimNone;
  if (r.animPtr != nullptr && r.animId >= 0 && r.animId < AnimStateCount) {
    const AnimList& list = RacerAnimList(r.type, r.animId);
    const std::less_equal<const s16*> atOrBefore;
    if (atOrBefore(list.entries, r.animPtr) && atOrBefore(r.animPtr, list.entries + list.count)) {
      m.animPlace = static_cast<u32>(r.animPtr - list.entries);
    }
  }
  return m;
}

bool ApplyRacerState(const NetRacerStateMsg& m, Racer& r) {
  if (!ResultsInRange(m.place, m.lap, m.balloons)) return false;
  if (m.pendingSound < -1 || m.pendingSound >= SoundSlotCount) return false;
  // The item picks the icon's cell on the effects page.
  if (m.itemKind < 0 || m.itemKind > ItemKindMax) return false;
  // 255 is the wire form of -1: the racer's animation has run out and its
  // next frame chooses another; it has no place in a list.
  const s16 animId = m.animId == 0xFF ? s16{-1} : s16{m.animId};
  if (animId >= AnimStateCount || m.animFrameIndex < 0 || m.animFrameIndex > AnimFrameMask) return false;
  const s16* animPtr = nullptr;
  if (m.animPlace != NetAnimNone) {
    if (animId < 0) return false;
    const AnimList& list = RacerAnimList(r.type, animId);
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
  r.animPtr = animPtr;
  return true;
}

}  // namespace tarvex
