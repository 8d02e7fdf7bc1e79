// The selection screens run in-process on the game started in the sample
// tree (software renderer, 640 x 480 x 16, HeadlessGameTest), with a clock that moves on by a
// millisecond at every reading (a screen frame then lasts about 34 ms), pads
// given frame by frame by the test, and the menu sounds (0 back, 1 move,
// 2 accept) heard by counting buffers that note the time of every play.
// Every global a screen changes is put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "devices/input.h"
#include "devices/sound.h"
#include "display/screen_fade.h"
#include "frontend/menu_vars.h"
#include "base/save_block.h"
#include "frontend/screen_loop.h"
#include "platform/dsound.h"
#include "platform/timer.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "shell/loops.h"
#include "base/settings.h"

namespace tarvex::testing {

// A sound slot that notes the clock at each play instead of sounding.
class NotingBuffer final : public IDirectSoundBuffer {
 public:
  NotingBuffer(s32 id, std::vector<std::pair<s32, DWORD>>* heard) : id_(id), heard_(heard) {}
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    *play = *write = 0;
    return DS_OK;
  }
  HRESULT GetFrequency(DWORD* f) override {
    *f = 22050;
    return DS_OK;
  }
  HRESULT GetPan(LONG* pan) override {
    *pan = 0;
    return DS_OK;
  }
  HRESULT GetStatus(DWORD* status) override {
    *status = 0;
    return DS_OK;
  }
  HRESULT GetVolume(LONG* v) override {
    *v = 0;
    return DS_OK;
  }
  HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Play(DWORD, DWORD, DWORD) override {
    heard_->push_back({id_, timeGetTime()});
    return DS_OK;
  }
  HRESULT Restore() override { return DS_OK; }
  HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
  HRESULT SetFrequency(DWORD) override { return DS_OK; }
  HRESULT SetPan(LONG) override { return DS_OK; }
  HRESULT SetVolume(LONG) override { return DS_OK; }
  HRESULT Stop() override { return DS_OK; }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DS_OK; }
  u32 Release() override { return 0; }

 private:
  s32 id_;
  std::vector<std::pair<s32, DWORD>>* heard_;
};

class SelectScreenTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    if (HasFatalFailure()) return;
    globals_.KeepAll(MenuVars, WorkArea, Players, ChosenCharacter, SaveBlock, GameMode, SubMode,
                     PlayerCount, RacerCount, ViewCount, Course, MirrorMode, FadeState, FadeLevel,
                     FadeStep, MenuChoice, TPageRole, CyclePhase, AnimFrame, FrameCount, VisObjCount,
                     SoundBuffer, SoundLoaded, GameSettings, KeyState, Pads, PlayerPad, MenuPad,
                     PCVRAM, DrawDistance, FarClipZ, FarClipZf, DepthBand, DepthBandScale);
    // The menus as the shell enters them, with the start-up's choices.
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
    FadeStep = 12;
    FadeLevel = -256;
    // The depth bands as the menus find them.
    SetDrawDistance(DrawDistanceFar);
    TPageRole[TPSLOT_MENU] = 17;
    TPageRole[TPSLOT_ICONS] = 16;
    // No menu scene: the screens draw no model.
    VisObjCount = 0;
    GameSettings.SFXVolume = 8;
    for (s32 id = 0; id < 3; ++id) {
      SoundBuffer[id] = &buffers_[id];
      SoundLoaded[id] = 1;
    }
    now_ = 1000000;  // on a whole second
    frames_ = 0;
    script_ = [](s32) -> PadWord { return 0; };
    Current() = this;
    SetTimeSource(Clock);
    SetPadSource(GivePads);
  }
  void TearDown() override {
    SetPadSource(nullptr);
    SetTimeSource(nullptr);
    globals_.Restore();
    Current() = nullptr;
  }

  // The pads: `script` gives the seven device words of each frame (counted
  // from 0 by the screen's pad reads); the keyboard player 1 word unless
  // `devices` says otherwise.
  void Pad1(std::function<PadWord(s32 frame)> script) { script_ = std::move(script); }
  void Devices(std::function<void(s32 frame, PadWord (&pads)[PadCount])> script) {
    devices_ = std::move(script);
  }

  // The milliseconds since the test began.
  DWORD Elapsed() const { return now_ - 1000000; }
  // Moves the clock on to `ms` after the test began (never back): a script
  // skips the seconds in which nothing happens.
  void SkipTo(DWORD ms) {
    if (Elapsed() < ms) now_ = 1000000 + ms;
  }
  s32 Frames() const { return frames_; }
  // The sounds heard: id and the milliseconds since the test began.
  std::vector<std::pair<s32, DWORD>> Heard() const {
    std::vector<std::pair<s32, DWORD>> out;
    for (const auto& [id, at] : heard_) out.push_back({id, at - 1000000});
    return out;
  }
  s32 CountHeard(s32 id) const {
    s32 n = 0;
    for (const auto& h : heard_) n += h.first == id ? 1 : 0;
    return n;
  }

 private:
  static SelectScreenTest*& Current() {
    static SelectScreenTest* current = nullptr;
    return current;
  }
  static DWORD Clock() { return Current()->now_++; }
  static void GivePads(PadWord (&pads)[PadCount]) {
    SelectScreenTest& t = *Current();
    if (t.devices_) {
      t.devices_(t.frames_, pads);
    } else {
      pads[0] = t.script_(t.frames_);
    }
    ++t.frames_;
  }

  SavedGlobals globals_;
  DWORD now_ = 0;
  s32 frames_ = 0;
  std::function<PadWord(s32)> script_;
  std::function<void(s32, PadWord (&)[PadCount])> devices_;
  std::vector<std::pair<s32, DWORD>> heard_;
  NotingBuffer buffers_[3] = {{0, &heard_}, {1, &heard_}, {2, &heard_}};
};

}  // namespace tarvex::testing
