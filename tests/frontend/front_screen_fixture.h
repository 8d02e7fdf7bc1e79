// The screens before the menus and the shared screen steps run in-process on
// the game started in the sample tree (software renderer, 640 x 480 x 16, as
// the grab tests start it),
// with a clock that moves on by a millisecond at every reading (a screen
// frame lasts about 34 ms) and that a test may move on in jumps, pads given
// by the test at each of the screen's pad reads, and the menu sounds heard by
// buffers that note when they were played. Every global a screen changes is
// put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "assets/texture_pages.h"
#include "assets/track.h"
#include "devices/input.h"
#include "devices/sound.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "frontend/menu_vars.h"
#include "frontend/save_block.h"
#include "frontend/screen_loop.h"
#include "frontend/title_screens.h"
#include "platform/dsound.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "raster/polygon_functions.h"
#include "shell/loops.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "softrender/grab_game_fixture.h"
#include "softrender/presentation.h"

namespace tarvex::testing {

// A sound slot that notes the clock at each play instead of sounding.
class FrontNotingBuffer final : public IDirectSoundBuffer {
 public:
  FrontNotingBuffer(s32 id, std::vector<std::pair<s32, DWORD>>* heard) : id_(id), heard_(heard) {}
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

class FrontScreenTest : public GrabGameTest {
 protected:
  static constexpr DWORD ClockStart = 1000000;  // on a whole second

  static void SetUpTestSuite() { StartGame(16, "front"); }

  void SetUp() override {
    GrabGameTest::SetUp();
    if (HasFatalFailure()) return;
    globals_.KeepAll(MenuVars, WorkArea, SaveBlock, MirrorMode, FadeState, FadeLevel, FadeStep,
                     MenuChoice, MenuTintR, MenuTintG, MenuTintB, TPageRole, AnimFrame,
                     FrameCount, MeasuredFPS, HotKeyHeld, ScreenClearCount, VisObjCount, Course,
                     SoundBuffer, SoundLoaded, GameSettings, KeyState, Pads, MenuPad, TitleAngle,
                     TitleAngleTarget, TitleEmblemAngle, TitlePhase, TitleCardColour,
                     TitleCardTarget, EmblemColourIndex, EmblemColourLatch, RenderMode, SWIDTH,
                     SHEIGHT, SBPP, TWIDTH, TPITCH, InSwitchDriverScreen, SwitchSavedViewSize,
                     ViewRecords, pRender, FrameStartTime);
    KeepView();
    GameSettings.SFXVolume = 8;
    for (s32 id = 0; id < 3; ++id) {
      SoundBuffer[id] = &buffers_[id];
      SoundLoaded[id] = 1;
    }
    FadeStep = 12;
    FadeLevel = -256;
    FadeState = 1;
    now_ = ClockStart;
    frames_ = 0;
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

  // The current-view globals, kept with the others.
  void KeepView() {
    globals_.KeepAll(ViewClipLeft, ViewClipRight, ViewClipTop, ViewClipBottom, ViewClipLeft2,
                     ViewRadiusScale, ViewScaleX, ViewScaleY, ViewCentreX, ViewCentreY, ViewWidth,
                     ViewHeight, ViewClipLeftFx, ViewClipRightFx, ViewClipLeft16, ViewClipRight16,
                     ViewRowSkip, ViewRowSkip2, DrawBuckets);
  }

  // The menu word of each of the screen's pad reads, counted from 0; the
  // script may also move the clock on. It is the keyboard player 1 word.
  void Pads1(std::function<PadWord(s32 read)> script) { script_ = std::move(script); }

  DWORD Elapsed() const { return now_ - ClockStart; }
  // Moves the clock on to `ms` after the test began (never back).
  void SkipTo(DWORD ms) {
    if (Elapsed() < ms) now_ = ClockStart + ms;
  }
  s32 Reads() const { return frames_; }
  // The sounds heard: id and the milliseconds since the test began.
  std::vector<std::pair<s32, DWORD>> Heard() const {
    std::vector<std::pair<s32, DWORD>> out;
    for (const auto& [id, at] : heard_) out.push_back({id, at - ClockStart});
    return out;
  }

  SavedGlobals globals_;

 private:
  static FrontScreenTest*& Current() {
    static FrontScreenTest* current = nullptr;
    return current;
  }
  static DWORD Clock() { return Current()->now_++; }
  static void GivePads(PadWord (&pads)[PadCount]) {
    FrontScreenTest& t = *Current();
    if (t.script_) pads[0] = t.script_(t.frames_);
    ++t.frames_;
  }

  DWORD now_ = 0;
  s32 frames_ = 0;
  std::function<PadWord(s32)> script_;
  std::vector<std::pair<s32, DWORD>> heard_;
  FrontNotingBuffer buffers_[3] = {{0, &heard_}, {1, &heard_}, {2, &heard_}};
};

}  // namespace tarvex::testing
