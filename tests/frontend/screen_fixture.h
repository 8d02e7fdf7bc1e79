// The selection screens run in-process as the screens before them do
// (FrontScreenTest: the game started in the sample tree at 640 x 480 x 16,
// the millisecond clock, the scripted pads and the noted menu sounds), with
// the menus' words as the shell enters them, no menu scene (the screens draw
// no scene model) and the depth bands of the menus; a script may give all
// seven device words of each pad read. The globals these screens change
// besides are put back after each test too.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "assets/level_start.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "devices/input.h"
// The current view's buckets, which the screens' fixture keeps.
#include "display/draw_buckets.h"
#include "frontend/front_screen_fixture.h"
#include "frontend/menu_vars.h"
#include "frontend/save_block.h"
#include "race/race_state.h"
#include "shell/settings.h"

namespace tarvex::testing {

class SelectScreenTest : public FrontScreenTest {
 protected:
  void SetUp() override {
    FrontScreenTest::SetUp();
    if (HasFatalFailure()) return;
    globals_.KeepAll(Players, ChosenCharacter, GameMode, SubMode, PlayerCount, RacerCount,
                     ViewCount, CyclePhase, PlayerPad, PCVRAM, DrawDistance, FarClipZ, FarClipZf,
                     DepthBand, DepthBandScale);
    InitRecordDefaults();
    MenuVars[12] = 1;
    MenuVars[13] = MenuVars[14] = MenuVars[15] = 0;
    for (int p = 0; p < 4; ++p) MenuVars[16 + p] = p;
    MenuVars[20] = MenuVars[21] = 0;
    MenuVars[22] = 3;
    for (int i = 0; i < 5; ++i) ChosenCharacter[i] = i;
    for (Racer& r : Players) r.pad = nullptr;
    GameMode = 0;
    SubMode = 0;
    PlayerCount = 1;
    RacerCount = 5;
    MirrorMode = 0;
    TPageRole[TPSLOT_MENU] = 17;
    TPageRole[TPSLOT_ICONS] = 16;
    VisObjCount = 0;
    SetDrawDistance(DrawDistanceFar);
    Pads1([](s32) -> PadWord { return 0; });
  }

  // The seven device words of each pad read, counted from 0.
  void Devices(std::function<void(s32 read, PadWord (&pads)[PadCount])> script) {
    devices_ = std::move(script);
    deviceReads_ = 0;
    DevicesTest() = this;
    SetPadSource(GiveDevices);
  }

  s32 CountHeard(s32 id) const {
    s32 n = 0;
    for (const auto& h : Heard()) n += h.first == id ? 1 : 0;
    return n;
  }

 private:
  static SelectScreenTest*& DevicesTest() {
    static SelectScreenTest* test = nullptr;
    return test;
  }
  static void GiveDevices(PadWord (&pads)[PadCount]) {
    SelectScreenTest& t = *DevicesTest();
    t.devices_(t.deviceReads_++, pads);
  }

  std::function<void(s32, PadWord (&)[PadCount])> devices_;
  s32 deviceReads_ = 0;
};

}  // namespace tarvex::testing
