// Error texts of DirectDraw and Direct3D result codes and the fatal-error
// message box.
#pragma once

#include "platform/win32.h"

namespace tarvex {

// A printf-style message box captioned with the product name.
void ErrorMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* D3DAppErrorToString(HRESULT error);

}  // namespace tarvex
