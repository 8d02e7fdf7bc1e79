// A Direct3D device of the stand-in (OpenGL on Mesa, headless) on a 640 x
// 480 x 16 back buffer, installed as d3dappi.lpD3DDevice for the tests of the
// renderer's emitters, with the device trace and the draw buckets' state
// saved and put back around each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "d3d/buckets.h"
#include "display/framework.h"
#include "platform/d3d.h"
#include "platform/d3d_trace.h"
#include "platform/ddraw.h"
#include "platform/ddraw_fixture.h"
#include "platform/machine_profile.h"
#include "support/saved_globals.h"

namespace tarvex::framedev {

class FrameDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.KeepAll(d3dappi, VerticeCount, IndexCount);
    InstallDefaultMachineProfile();
    baseline_ = DDrawLiveObjectCount();
    GUID accel = CurrentMachineProfile().drivers[1].guid;
    GUID hal = CurrentMachineProfile().drivers[1].devices[1].guid;
    dd_ = ddtest::OpenDriver(&accel);
    ASSERT_NE(dd_, nullptr);
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d_)), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    chain_ = ddtest::CreateChain(dd_, DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
    ASSERT_NE(chain_.back, nullptr);
    ASSERT_EQ(ddtest::CreateDeviceOn(d3d_, hal, chain_.back, &device_), DD_OK);
    ASSERT_EQ(ddtest::AddScreenViewport(d3d_, device_, 640, 480, true, &viewport_), DD_OK);
    d3dappi.lpD3DDevice = device_;
    std::memset(Vertice, 0, sizeof Vertice);
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  }

  void TearDown() override {
    D3DTraceStop();
    d3dappi.lpD3DDevice = nullptr;
    if (viewport_ != nullptr) viewport_->Release();
    if (device_ != nullptr) device_->Release();
    chain_.Release();
    if (dd_ != nullptr) dd_->RestoreDisplayMode();
    if (d3d_ != nullptr) d3d_->Release();
    if (dd_ != nullptr) dd_->Release();
    EXPECT_EQ(DDrawLiveObjectCount(), baseline_);
    kept_.Restore();
  }

  // The draws of a trace, in order.
  static std::vector<D3DTraceEvent> Draws(const std::vector<D3DTraceEvent>& trace) {
    std::vector<D3DTraceEvent> draws;
    for (const D3DTraceEvent& e : trace) {
      if (e.kind == D3DTraceEvent::Kind::Draw) draws.push_back(e);
    }
    return draws;
  }

  // Runs `emit` inside one scene and returns the scene's draws.
  template <typename F>
  std::vector<D3DTraceEvent> SceneDraws(F emit) {
    D3DTraceStart();
    D3D_BeginFrame();
    emit();
    D3D_EndFrame();
    return Draws(D3DTraceStop());
  }

  testing::SavedGlobals kept_;
  s32 baseline_ = 0;
  IDirectDraw2* dd_ = nullptr;
  IDirect3D2* d3d_ = nullptr;
  ddtest::Chain chain_;
  IDirect3DDevice2* device_ = nullptr;
  IDirect3DViewport2* viewport_ = nullptr;
};

}  // namespace tarvex::framedev
