// Stand-ins whose work belongs to game code that is not built yet (the
// Direct3D texture interface, which the texture-page manager will drive)
// report each use by name. The platform keeps no log of its own: the game
// installs the reporter that writes the placeholder line.
#pragma once

namespace tarvex {

using UnbuiltReporter = void (*)(const char* name);

// Installs the reporter (null: uses are not reported); returns the one before.
UnbuiltReporter SetUnbuiltReporter(UnbuiltReporter reporter);
// Reports one use of the stand-in `name`.
void ReportUnbuilt(const char* name);

}  // namespace tarvex
