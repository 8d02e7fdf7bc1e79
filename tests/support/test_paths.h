// Where the programs the tests run (the game, the runner in both builds, the
// sample-data generator) and the pad scripts are. Only test_paths.cpp knows
// the build's own folders, so moving a checkout recompiles one file.
#pragma once

namespace tarvex::testing {

const char* GameBinaryPath();
const char* RacerunPath();
const char* RacerunO0Path();
const char* PadScriptsPath();
// The sample tree the build wrote once, which test programs copy.
const char* SampleTreePath();

}  // namespace tarvex::testing
