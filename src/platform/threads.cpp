// Events and threads with Windows semantics over std::thread, a mutex and a
// condition variable per object. Handles are looked up in a table, so a
// closed or foreign handle is refused rather than used, and an object stays
// alive while a call on it is still waiting even if another thread closes it.
#include "platform/threads.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace tarvex {

struct KernelObject {
  enum class Kind { kEvent, kThread };

  explicit KernelObject(Kind k) : kind(k) {}
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  ~KernelObject() {
    if (thread.joinable()) {
      // The thread's routine has returned by the time the last reference
      // goes; it may be the thread itself that drops it.
      if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
      } else {
        thread.join();
      }
    }
  }

  const Kind kind;
  std::mutex mutex;
  std::condition_variable changed;
  // Events.
  bool manualReset = false;
  bool signalled = false;
  std::string name;
  // Threads.
  std::thread thread;
  bool finished = false;
  DWORD exitCode = STILL_ACTIVE;
};

namespace {

using ObjectRef = std::shared_ptr<KernelObject>;

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<KernelObject*, ObjectRef> objects;
  DWORD nextThreadId = 1;
};

// Never destroyed, so a thread still running while the process exits can
// still look up its handles.
HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

ObjectRef Find(HANDLE handle) {
  if (handle == nullptr) return nullptr;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(handle);
  return it != t.objects.end() ? it->second : nullptr;
}

HANDLE Add(const ObjectRef& object) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.objects.emplace(object.get(), object);
  return object.get();
}

// Waits until ready() holds, for ms milliseconds or without end (INFINITE).
template <typename Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, DWORD ms,
               Ready ready) {
  if (ms == INFINITE) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

}  // namespace

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char* name) {
  auto event = std::make_shared<KernelObject>(KernelObject::Kind::kEvent);
  event->manualReset = manualReset != FALSE;
  event->signalled = initialState != FALSE;
  if (name != nullptr) event->name = name;
  return Add(event);
}

BOOL SetEvent(HANDLE handle) {
  ObjectRef event = Find(handle);
  if (event == nullptr || event->kind != KernelObject::Kind::kEvent) return FALSE;
  {
    std::lock_guard<std::mutex> lock(event->mutex);
    event->signalled = true;
  }
  // Every waiter re-checks; for an auto-reset event the first to take the
  // lock consumes the signal and the rest go back to waiting.
  event->changed.notify_all();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  ObjectRef event = Find(handle);
  if (event == nullptr || event->kind != KernelObject::Kind::kEvent) return FALSE;
  std::lock_guard<std::mutex> lock(event->mutex);
  event->signalled = false;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  ObjectRef object = Find(handle);
  if (object == nullptr) return WAIT_FAILED;
  std::unique_lock<std::mutex> lock(object->mutex);
  if (object->kind == KernelObject::Kind::kEvent) {
    if (!WaitUntil(lock, object->changed, milliseconds, [&] { return object->signalled; })) {
      return WAIT_TIMEOUT;
    }
    if (!object->manualReset) object->signalled = false;
    return WAIT_OBJECT_0;
  }
  if (!WaitUntil(lock, object->changed, milliseconds, [&] { return object->finished; })) {
    return WAIT_TIMEOUT;
  }
  return WAIT_OBJECT_0;
}

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, void* param, DWORD,
                    DWORD* threadId) {
  if (start == nullptr) return nullptr;
  auto object = std::make_shared<KernelObject>(KernelObject::Kind::kThread);
  // The thread is started under the object's lock, so that it cannot report
  // its end before its std::thread has been stored.
  std::lock_guard<std::mutex> lock(object->mutex);
  try {
    object->thread = std::thread([object, start, param] {
      DWORD code = start(param);
      {
        std::lock_guard<std::mutex> done(object->mutex);
        object->exitCode = code;
        object->finished = true;
      }
      object->changed.notify_all();
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  if (threadId != nullptr) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> tableLock(t.mutex);
    *threadId = t.nextThreadId++;
  }
  return Add(object);
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
  ObjectRef thread = Find(handle);
  if (thread == nullptr || thread->kind != KernelObject::Kind::kThread || exitCode == nullptr) {
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(thread->mutex);
  *exitCode = thread->exitCode;
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  ObjectRef object;
  {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(handle);
    if (it == t.objects.end()) return FALSE;
    object = std::move(it->second);
    t.objects.erase(it);
  }
  if (object->kind == KernelObject::Kind::kThread && object->thread.joinable() &&
      object->thread.get_id() != std::this_thread::get_id()) {
    object->thread.join();
  }
  return TRUE;
}

}  // namespace tarvex
