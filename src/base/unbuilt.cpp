/*
 * Records placeholder calls and hands back scripted results. Both Unbuilt forms and UnbuiltResult
 * end in Record, which logs a new name, then extends the trace, then calls the hook. The queues,
 * trace and hook are shared by the whole process until Reset.
 */
#include "base/unbuilt.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <set>

#include "base/debug_log.h"

namespace tarvex {

namespace {
// Built on first use, so a call during another file's static initialisation still finds the set.
std::set<std::string>& LoggedNames() {
  static std::set<std::string> names;
  return names;
}
std::map<std::string, std::deque<s32>>& Results() {
  static std::map<std::string, std::deque<s32>> results;
  return results;
}
std::vector<std::string>* Trace = nullptr;
std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

void Record(const char* name, const std::string& entry) {
  if (LoggedNames().insert(name).second) DebugLog("unbuilt: %s\n", name);
  if (Trace != nullptr) Trace->push_back(entry);
  if (Hook()) Hook()(entry);
}
}  // namespace

void Unbuilt(const char* name) { Record(name, name); }

void Unbuilt(const char* name, std::initializer_list<long> args) {
  std::string entry = name;
  entry += '(';
  bool first = true;
  for (long a : args) {
    if (!first) entry += ',';
    entry += std::to_string(a);
    first = false;
  }
  entry += ')';
  // The log goes by the bare name, so Name(1) and Name(2) log once but trace separately.
  Record(name, entry);
}

s32 UnbuiltResult(const char* name, s32 value) {
  // The static's initialiser runs once, before the lookup below; after Reset the environment is
  // not read again.
  static const bool queued = (unbuilt::QueueResultsFromEnvironment(), true);
  (void)queued;
  auto it = Results().find(name);
  if (it != Results().end() && !it->second.empty()) {
    value = it->second.front();
    it->second.pop_front();
  }
  Record(name, name);
  return value;
}

namespace unbuilt {
// The vector stays the caller's and must outlive its use here, until another SetTrace or Reset.
void SetTrace(std::vector<std::string>* trace) { Trace = trace; }
void PushResult(const std::string& name, s32 value) { Results()[name].push_back(value); }
void SetHook(std::function<void(const std::string& entry)> hook) { Hook() = std::move(hook); }
void QueueResultsFromEnvironment() {
  const char* list = std::getenv("TARVEX_UNBUILT_RESULTS");
  if (list == nullptr) return;
  // NAME=VALUE entries, comma separated; a malformed entry is skipped.
  const std::string text = list;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos && equals > 0) {
      char* rest = nullptr;
      const long v = std::strtol(entry.c_str() + equals + 1, &rest, 10);
      // Needs at least one digit and nothing after the number: "A=-1" queues -1, while "A=" and
      // "A=5x" are skipped.
      if (rest != entry.c_str() + equals + 1 && *rest == '\0') {
        PushResult(entry.substr(0, equals), static_cast<s32>(v));
      }
    }
    start = end + 1;
  }
}
void Reset() {
  LoggedNames().clear();
  Results().clear();
  Trace = nullptr;
  Hook() = nullptr;
}
}  // namespace unbuilt

}  // namespace tarvex
