// Keeping the machines of a network race in step: the start of the race on
// the host, the lock-step pad exchange (every machine simulates every racer
// from the host's merged pad frames) and the racer-state broadcast (the host
// simulates and sends each racer's state).
#pragma once

#include "platform/types.h"

namespace tarvex {

// How long the exchange waits for the other machines (ms). The defaults are
// the game's; tests and the runner may shorten them.
struct NetSyncTimes {
  u32 clientWaitMs = 3000;        // a client waiting for the next pad frame
  u32 clientFirstWaitMs = 60000;  // ... for the first pad frame of a race
  u32 hostAckMs = 500;            // the host waiting for the acknowledgements, and again after resending
  u32 hostFirstAckMs = 30000;     // ... for those of the first frame of a race
};
NetSyncTimes GetNetSyncTimes();
void SetNetSyncTimes(const NetSyncTimes& times);

// Consecutive time-outs after which a client gives up on the host.
inline constexpr u32 NetMaxTimeouts = 5;

// Host: the player table built from the session's players (slots in joining
// order, every player's racer in the race) and logged. StartNetGame is this
// and SendNetPlayerTable.
void BuildNetPlayerTable();
// Host: sends the player table to everyone; the network race begins.
void SendNetPlayerTable();
// Host, on starting the race from the lobby.
void StartNetGame();

// The two halves of a lock-step frame's start (NetExchangePads).
void HostBroadcastPads();
void ClientWaitHostPads();
// Client, from the message thread: a pad frame came from the host, a new
// one or a copy of the one the client holds.
void NoteHostPadFrame();
// Host: destroys the players who acknowledged nothing; their racers stay in
// the race on their last pad word.
void DropSilentPlayers();

}  // namespace tarvex
