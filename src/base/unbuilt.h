// Placeholders for functions whose subsystem is not built yet. A placeholder
// calls Unbuilt with its name: "unbuilt: Name" is logged once per name and
// nothing else happens. The trace and scripted results below are a test interface:
// tests watch which placeholders ran, in which order, and choose what the
// placeholders of screens and similar functions return.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/types.h"

namespace tarvex {

void Unbuilt(const char* name);
// The same, with the arguments that tell one call from another recorded in
// the trace as "Name(a,b)".
void Unbuilt(const char* name, std::initializer_list<long> args);
// Unbuilt(name), returning the next scripted result for name, else value.
s32 UnbuiltResult(const char* name, s32 value);

namespace unbuilt {
// When set, every placeholder call appends its entry ("Name" or "Name(a,b)").
void SetTrace(std::vector<std::string>* trace);
// Queues results that UnbuiltResult(name, ...) returns, first in first out.
void PushResult(const std::string& name, s32 value);
// Queues the results of the environment variable TARVEX_UNBUILT_RESULTS
// ("NAME=VALUE,NAME=VALUE...", in order), through which end-to-end runs of
// the game choose what the placeholders of screens return; read once, at
// the first UnbuiltResult of the process.
void QueueResultsFromEnvironment();
// Called after every placeholder call with its trace entry.
void SetHook(std::function<void(const std::string& entry)> hook);
// Forgets the trace, the queued results, the hook and the names logged.
void Reset();
}  // namespace unbuilt

}  // namespace tarvex
