// The records the machines of a network game exchange: their type words and
// sizes, the in-memory form of each, and their byte encoding (packed,
// little-endian, field by field). Every decoder checks what it is given:
// a buffer shorter than the record, a count, slot, character, course,
// weather, time, marker row, place, lap or sound id out of its range, or
// an animation place outside its list makes it refuse the whole record;
// texts are always terminated within their field.
#pragma once

#include <cstddef>

#include "net/network.h"
#include "race/race_state.h"

namespace tarvex {

inline constexpr u32 NetPlayerListType = 0xFF000F00u;
inline constexpr u32 NetGameInfoType = 0xFFF02000u;
inline constexpr u32 NetChatType = 0xFFF01000u;
inline constexpr u32 NetPadToHostType = 0xFF00000Fu;
inline constexpr u32 NetPadFrameType = 0xFF0000F0u;
inline constexpr u32 NetAckType = 0xFFF00000u;
inline constexpr u32 NetGoType = 0xFFF0004Fu;
inline constexpr u32 NetEndGameType = 0xFFF0003Fu;
inline constexpr u32 NetRacerStateType = 0xFFF0002Fu;

inline constexpr std::size_t NetPlayerListSize = 336;
inline constexpr std::size_t NetChatSize = 68;
inline constexpr std::size_t NetPadToHostSize = 16;
inline constexpr std::size_t NetPadFrameSize = 16;
inline constexpr std::size_t NetAckSize = 8;
inline constexpr std::size_t NetGoSize = 12;
inline constexpr std::size_t NetEndGameSize = 68;
inline constexpr std::size_t NetRacerStateSize = 132;
inline constexpr std::size_t NetPlayerEntrySize = 52;
inline constexpr std::size_t NetPlayerDataSize = 24;
inline constexpr std::size_t NetChatTextSize = 64;
inline constexpr std::size_t NetNameSize = 16;

// Players of a session, racers of a race, characters, and the ranges of the
// game settings a record may carry.
inline constexpr u32 NetMaxPlayers = 4;
inline constexpr u32 NetRacerCount = 5;
inline constexpr s32 NetCharacterCount = 10;

// The size of the record a type word names; 0 for no record of the game.
std::size_t NetRecordSize(u32 type);
// The type word at the front of a message (0 when it has fewer than 4 bytes).
u32 NetRecordType(const u8* data, std::size_t size);

struct NetPadToHostMsg {
  u32 type = NetPadToHostType;
  u32 slot = 0;
  u16 pad = 0;
};
struct NetAckMsg {
  u32 type = NetAckType;
  u16 slot = 0;
  u16 frame = 0;
};
struct NetGoMsg {
  u32 type = NetGoType;
  u32 playerId = 0;
  u32 slot = 0;
};
struct NetChatMsg {
  u32 type = NetChatType;
  char text[NetChatTextSize] = {};
};
struct NetEndGameMsg {
  u32 type = NetEndGameType;
  u32 lapTimes[4][3] = {};
  u8 places[4] = {};
  u8 laps[4] = {};
  u8 balloons[4] = {};
  s16 raceEndReason = 0;
};
struct NetPlayerData {
  u32 type = 0;  // character 0-9
  char name[NetNameSize] = {};
};
struct NetPlayerEntry {
  u32 status = 0;
  char name[NetNameSize] = {};
  char dataName[NetNameSize] = {};
  u32 ID = 0;
  u16 SlotNum = 0;
  u32 type = 0;
  u32 HostFlag = 0;
};
struct NetPlayerListMsg {
  u32 type = 0;
  u32 hostId = 0;
  u32 count = 0;
  NetPlayerEntry entries[NetMaxPlayers];
  NetGameInfo gameInfo{};
};

// The wire form of one racer's state. The animation place travels as the
// index of animPtr's entry in the list of the racer's character and animId
// (NetAnimNone: no place); a receiver maps it back into its own list.
struct NetRacerStateMsg {
  u8 index = 0;
  s32 x = 0, y = 0, z = 0, velX = 0, velY = 0, velZ = 0;
  s16 rings = 0, pitch = 0, heading = 0, roll = 0, animFrameIndex = 0, headingSmooth = 0, level = 0;
  s16 inChannel = 0;
  s32 sinkDepth = 0;
  s16 yawOffset = 0, normalX = 0, normalY = 0, normalZ = 0;
  s32 floorY = 0;
  s16 channelSection = 0, channelEntry = 0, itemKind = 0;
  s32 markerHeight = 0;
  s16 magnetTimer = 0;
  s32 auraSize = 0;
  s16 trailActive = 0, trailActive2 = 0;
  u32 lapTime[3] = {};
  u8 lap = 0, place = 0, balloons = 0, animId = 0, onGround = 0;
  u16 offTrack = 0;
  s32 speedFwd = 0, speedSide = 0;
  s16 boostTimer = 0, attackTimer = 0;
  u8 abilityFlag = 0;
  s8 pendingSound = -1;
  u8 abilityState = 0, animStepped = 0;
  u32 animPlace = 0;
};
inline constexpr u32 NetAnimNone = 0xFFFFFFFFu;

// Encoders write exactly the record's size into out.
void EncodePadToHost(const NetPadToHostMsg& m, u8* out);
void EncodeAck(const NetAckMsg& m, u8* out);
void EncodeGo(const NetGoMsg& m, u8* out);
void EncodeChat(const NetChatMsg& m, u8* out);
void EncodeEndGame(const NetEndGameMsg& m, u8* out);
void EncodeGameInfo(const NetGameInfo& g, u8* out);
void EncodePlayerData(const NetPlayerData& d, u8* out);
void EncodePlayerList(const NetPlayerListMsg& m, u8* out);
void EncodeRacerState(const NetRacerStateMsg& m, u8* out);
// The host's pad frame of a race frame: the low 16 bits of frame and the
// four pad words.
void EncodePadFrame(u32 frame, const u16 (&pads)[4], u8* out);

// Decoders: false (out unchanged or partly written, never used) when the
// record is short or a field is out of range.
bool DecodePadToHost(const u8* data, std::size_t size, NetPadToHostMsg& out);
bool DecodeAck(const u8* data, std::size_t size, NetAckMsg& out);
bool DecodeGo(const u8* data, std::size_t size, NetGoMsg& out);
bool DecodeChat(const u8* data, std::size_t size, NetChatMsg& out);
// Places 1-5, laps 0-3 and balloons 0-17 of the first racers entries.
bool DecodeEndGame(const u8* data, std::size_t size, s32 racers, NetEndGameMsg& out);
bool DecodeGameInfo(const u8* data, std::size_t size, NetGameInfo& out);
// A character out of 0-9 reads as 0 (the data of a player is kept whatever
// it holds); the name is terminated.
bool DecodePlayerData(const u8* data, std::size_t size, NetPlayerData& out);
// Accepted with one to four players, distinct slots below the count, every
// character a valid one and valid game settings.
bool DecodePlayerList(const u8* data, std::size_t size, NetPlayerListMsg& out);
// The racer index 0-4 only: the fields are checked as they are applied.
bool DecodeRacerState(const u8* data, std::size_t size, NetRacerStateMsg& out);
bool DecodePadFrame(const u8* data, std::size_t size, u16& frame, u16 (&pads)[4]);

// A game settings record whose every field is in range (see DecodeGameInfo).
bool GameInfoValid(const NetGameInfo& g);

// The racer-state record of a racer, and the record written back into a
// racer: false (the racer unchanged) when its place, lap, balloons, sound
// or animation frame is out of range, or its animation or animation place
// is not in the lists of the racer's character.
NetRacerStateMsg RacerStateOf(const Racer& r, u8 index);
bool ApplyRacerState(const NetRacerStateMsg& m, Racer& r);

// Copies a text into a field of size bytes: at most size - 1 characters,
// the rest of the field zero.
void CopyNetText(char* field, std::size_t size, const char* text);

}  // namespace tarvex
