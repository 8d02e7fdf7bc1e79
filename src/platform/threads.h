// Threads and events with the Windows semantics the network code relies on:
// manual- and auto-reset events, WaitForSingleObject with a time-out.
#pragma once

#include "platform/win32.h"

namespace tarvex {

struct KernelObject;
using HANDLE = KernelObject*;

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
// Never returned here (no wait is on an object that can be abandoned).
inline constexpr DWORD WAIT_ABANDONED = 0x00000080u;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD STILL_ACTIVE = 0x00000103u;

using LPTHREAD_START_ROUTINE = DWORD (*)(void* param);

// Events: a manual-reset event stays signalled until ResetEvent; an auto-reset
// event releases one waiter and resets itself. Names are kept for the log only
// (each call makes a new event).
HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Events: WAIT_OBJECT_0 when signalled within the time (ms, or INFINITE),
// else WAIT_TIMEOUT. Threads: WAIT_OBJECT_0 once the thread has ended.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

HANDLE CreateThread(void* security, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    void* param, DWORD flags, DWORD* threadId);
// STILL_ACTIVE while the thread runs, then its routine's result.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// Releases the handle. A thread still running is waited for first: a thread
// cannot be killed safely, so its routine must have been told to end.
BOOL CloseHandle(HANDLE handle);

}  // namespace tarvex
