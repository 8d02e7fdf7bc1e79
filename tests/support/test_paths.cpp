/*
 * Each function returns a path compiled in from a macro; the build must define all five or this
 * source fails to compile.
 */
#include "support/test_paths.h"

namespace tarvex::testing {

const char* GameBinaryPath() { return TARVEX_BINARY_PATH; }
const char* RacerunPath() { return TARVEX_RACERUN_PATH; }
const char* RacerunO0Path() { return TARVEX_RACERUN_O0_PATH; }
const char* PadScriptsPath() { return TARVEX_SCRIPTS_PATH; }
const char* SampleTreePath() { return TARVEX_SAMPLE_TREE_PATH; }

}  // namespace tarvex::testing
