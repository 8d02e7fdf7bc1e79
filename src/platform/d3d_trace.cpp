/*
 * Keeps one process-wide event list that grows only between start and stop; no lock guards it or
 * its switch.
 */
#include "platform/d3d_trace.h"

#include <utility>

namespace tarvex {

namespace {

bool& TraceOn() {
  static bool on = false;
  return on;
}

std::vector<D3DTraceEvent>& Events() {
  static std::vector<D3DTraceEvent> events;
  return events;
}

}  // namespace

void D3DTraceStart() {
  Events().clear();
  TraceOn() = true;
}

std::vector<D3DTraceEvent> D3DTraceStop() {
  TraceOn() = false;
  // The exchange leaves an empty list behind, so a second stop returns no events.
  return std::exchange(Events(), {});
}

bool D3DTraceOn() { return TraceOn(); }

void D3DTraceAdd(D3DTraceEvent event) {
  if (TraceOn()) Events().push_back(std::move(event));
}

}  // namespace tarvex
