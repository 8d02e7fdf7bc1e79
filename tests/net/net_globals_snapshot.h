// A snapshot of every global the receive handlers may write, for the tests
// and the fuzz target of the receive dispatcher: a record refused must
// leave it as it was.
#pragma once

#include <vector>

#include "display/screen_fade.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "race/race_state.h"

namespace tarvex {

// Every global a receive handler may write, as bytes.
inline std::vector<u8> NetGlobalsSnapshot() {
  std::vector<u8> b;
  auto add = [&b](const auto& v) {
    const u8* p = reinterpret_cast<const u8*>(&v);
    b.insert(b.end(), p, p + sizeof v);
  };
  add(Players);
  add(PlayerList);
  add(ReceivedGameInfo);
  add(CurrentGameInfo);
  add(ChatReceivedText);
  add(PadFrameMsg);
  add(GoReceived);
  add(AckMsg);
  add(PadToHostMsg);
  const u32 words[] = {ePlyrCount, LocalPlayerId, IsHost, PlayerSlot, NetGame, NetGameFailed,
                       static_cast<u32>(RaceEndReason), static_cast<u32>(FadeStep), static_cast<u32>(FadeState),
                       enumflag, SetDataFlag, ChatReceived, GameInfoReceived, LastPadFrame, ServerPlayerId};
  add(words);
  for (int i = 0; i < 4; ++i) {
    const u32 pads[] = {HostPads[i], PadReceived[i], AckReceived[i]};
    add(pads);
  }
  return b;
}

}  // namespace tarvex
