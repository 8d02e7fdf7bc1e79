// A record of what the game asks of the Direct3D device, for tests: scenes,
// render and light states, draws (with the texture handle and filters in
// force, and a copy of the vertices and indices) and clears. Off unless a
// test starts it; nothing is recorded or copied then.
#pragma once

#include <vector>

#include "platform/d3d.h"

namespace tarvex {

struct D3DTraceEvent {
  enum class Kind : u8 { BeginScene, EndScene, RenderState, LightState, Draw, Clear };
  Kind kind = Kind::Draw;
  // RenderState and LightState: the state and its value. Clear: the flags.
  u32 state = 0;
  u32 value = 0;
  // Draw: the states in force for it.
  u32 textureHandle = 0;
  u32 magFilter = 0;
  u32 minFilter = 0;
  u32 blend = 0;
  u32 primitive = 0;
  std::vector<D3DTLVERTEX> vertices;
  std::vector<u16> indices;
};

// Starts a new record (an earlier one is dropped).
void D3DTraceStart();
// Ends the record and hands it over.
std::vector<D3DTraceEvent> D3DTraceStop();
// True while a record is being made.
bool D3DTraceOn();
// Appends one event while a record is being made (the stand-in's device).
void D3DTraceAdd(D3DTraceEvent event);

// Surfaces whose pixels were read back from OpenGL since the start: a
// surface Direct3D drew, when the CPU asked for its bytes (a Lock, a Blt, a
// grab, a presented image made on the CPU). Presenting it reads nothing.
u32 D3DReadBackCount();

}  // namespace tarvex
