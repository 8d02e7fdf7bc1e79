// What every loader fuzz target shares: the track arrays, a check that traps
// when a loaded range leaves its array, and a scratch working folder (the
// loaders log into tarvex.log there).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvex::fuzz {

// Once per process: makes and enters a scratch folder, allocates the track
// arrays.
void Prepare();
// Traps unless cond holds.
void Require(bool cond);
// Checks the track arrays' counts and ranges.
void CheckTrackArrays();

}  // namespace tarvex::fuzz

#include <vector>

namespace tarvex::fuzz {

// The bytes a target loads: with bit 6 of data[0] clear, data[1..] as they
// are; with it set, a sound sample file damaged by the input: data[1..2]
// say where the rest of the input overwrites the sample and data[3..4] how
// long the result is (0: as long as the sample). So the fuzzer reaches deep
// into the format from its first inputs.
std::vector<unsigned char> InputFile(const uint8_t* data, size_t size, const std::vector<unsigned char>& sample);

}  // namespace tarvex::fuzz
