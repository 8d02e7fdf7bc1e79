// Error texts of DirectDraw and Direct3D result codes, the framework's last
// error, and the message box every part of the game shows its messages in.
#pragma once

#include <functional>

#include "platform/win32.h"

namespace tarvex {

// The last framework error with its line end; "" until the first failure.
inline constexpr int LastErrorStringSize = 256;
extern char LastErrorString[LastErrorStringSize];
// The message buffer of ErrorMessageBox.
inline constexpr int ErrorMessageSize = 1024;

// The English text of a result code; "Unrecognized error value." for a code
// the table does not hold. Never null.
const char* D3DAppErrorToString(HRESULT error);
// Formats the last error (cut to fit, keeping room for the "\r\n" appended)
// and writes it to the debug log.
void D3DAppISetErrorString(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* D3DAppGetLastErrorString();
// Shows the last error in a message box.
void AppReportLastError();
// Formats the text (cut to fit, keeping room for the "\r\n" appended) and
// shows it in a box captioned "Tarvex", with presentation paused around it
// (the text is logged too);
// returns when the box has been closed.
void ErrorMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log line of a failed DirectDraw or Direct3D call: the call's text, then
// the result's text ("%s - %s").
void LogFailedCall(const char* callText, HRESULT result);

// One row of the result-code table.
struct ErrorTextRow {
  HRESULT code;
  const char* text;
};
// The rows, for the tests and tools that list them.
const ErrorTextRow* ErrorTextTable(int* count);

// Test interface: called with the text and caption of every message box
// while it is up (presentation paused). An empty function removes it.
void SetMessageBoxObserver(std::function<void(const char* text, const char* caption)> observer);

}  // namespace tarvex
