// Receiving: the message thread of the lobby and the lock-step race, and
// the poll of the racer-state race, with the handlers of the session's
// system messages and of the game's records.
//
// Sharing with the main thread: the thread handles each message holding
// NetLock, and lets go of it only while it waits for an event. Every main
// thread reader or writer of what the thread writes (the player table,
// ReceivedGameInfo, ChatReceivedText, PadFrameMsg, AckMsg, PadToHostMsg,
// the racers' status, netSlotUsed and type) takes NetLock too; the flags
// and pad words below are atomic besides. A player table is taken at most
// once in a thread's life (a race starts from it): after that the thread
// leaves the globals the race set-up reads alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "net/net_records.h"

namespace tarvex {

extern std::mutex NetLock;

// Flags for the lobby and the race.
extern std::atomic<u32> enumflag;
extern std::atomic<u32> SetDataFlag;  // slot 0-3 whose data changed; 255 none
extern std::atomic<u32> ChatReceived;
extern char ChatReceivedText[NetChatTextSize];

// Lock-step pad exchange.
extern std::atomic<u16> HostPads[4];
extern std::atomic<u32> PadReceived[4];
extern std::atomic<u32> AckReceived[4];
extern std::atomic<u16> LastPadFrame;
extern NetPadToHostMsg PadToHostMsg;
extern NetAckMsg AckMsg;

// Set when this machine's own player is destroyed (by the host, or by the
// session when the host leaves), and when the session is lost; cleared when
// the message thread starts. Flags of their own, not events, so that the
// race frame that ends on them cannot miss them.
extern std::atomic<u32> LocalPlayerDestroyed;
extern std::atomic<u32> SessionLost;

// Host: a bit for each slot whose machine has not yet shown that it took
// the player table (no pad word, acknowledgement or go of its race came
// yet); guarded by NetLock. The table is sent again to those machines.
extern u32 NetTableOwed;

// Racer-state client: the clock of the host's silence, started at the
// race's first frame and restarted by every record of the host's the poll
// takes. True when the host has been silent longer than afterRecordMs since
// its last record, or than beforeFirstMs when none came yet.
void StartHostSilenceClock();
bool HostSilentTooLong(u32 afterRecordMs, u32 beforeFirstMs);

// The thread procedure; ends when DestroyThread asks it to.
DWORD NetReceiveThread(void* unused);
// The thread's first step (holding NetLock): no pads, no acknowledgements,
// no player table taken yet.
void NetReceiveThreadStart();
// One racer-state race frame: 1 when a racer state was applied.
s32 NetPollMessages();
// The oldest chat line received and not yet taken by the lobby, into
// text; false when there is none. The thread keeps the last few lines.
bool TakeChatLine(char (&text)[NetChatTextSize]);
// Host: sets "Handshake6" once every player has acknowledged the frame.
void NetCheckAllAcked();

// How a message is being received.
enum class NetReceiver { kThread, kPoll };
inline constexpr s32 NetRefused = -1;
// Handles one received message as the thread or the poll would (the caller
// holds lock, on NetLock): 1 when it applied a racer state, 0 when it took
// the message, NetRefused when it changed nothing. Records this machine
// does not take in this role, records too short or out of range and
// records from a player who may not send them are refused.
s32 NetHandleMessage(NetReceiver receiver, u32 from, const u8* data, std::size_t size,
                     std::unique_lock<std::mutex>& lock);

// The time-outs of the waits the thread makes to see that it must stop (ms).
inline constexpr DWORD NetThreadStopPollMs = 10;

}  // namespace tarvex
