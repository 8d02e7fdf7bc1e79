// A Direct3D device for the tests that record what the game draws: every
// call succeeds and does nothing, but QueryInterface and GetCurrentViewport,
// which have nothing to give. A test's device overrides what it records.
#pragma once

#include "platform/d3d.h"

namespace tarvex::testing {

class StubDevice2 : public IDirect3DDevice2 {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_FAIL; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT AddViewport(IDirect3DViewport2*) override { return D3D_OK; }
  HRESULT DeleteViewport(IDirect3DViewport2*) override { return D3D_OK; }
  HRESULT SetCurrentViewport(IDirect3DViewport2*) override { return D3D_OK; }
  HRESULT GetCurrentViewport(IDirect3DViewport2**) override { return E_FAIL; }
  HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK, void*) override { return D3D_OK; }
  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return D3D_OK; }
  HRESULT SetLightState(D3DLIGHTSTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT GetLightState(D3DLIGHTSTATETYPE, DWORD*) override { return D3D_OK; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, D3DVERTEXTYPE, void*, DWORD, WORD*, DWORD, DWORD) override {
    return D3D_OK;
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, D3DVERTEXTYPE, void*, DWORD, DWORD) override { return D3D_OK; }
};

}  // namespace tarvex::testing
