// What every loader fuzz target shares: the track arrays, a check that traps
// when a loaded range leaves its array, and the scratch working folder the
// inputs run in (the loaders log into tarvex.log there; the few that read a
// file by name read it there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex::fuzz {

// Once per process: allocates the track arrays.
void Prepare();
// Traps unless cond holds.
void Require(bool cond);
// Checks the track arrays' counts and ranges.
void CheckTrackArrays();

// The working folder while one input runs: the process's one scratch
// folder (made by the first input, removed with whatever is in it when the
// process ends), entered while the object lives; its destructor enters the
// fuzzer's own folder again, so that the fuzzer's corpus and artifact paths
// keep meaning what they meant. Inputs share the folder: a target that
// reads a file writes it whole before every read, and the loaders' log
// (tarvex.log) is started anew now and then so that it stays short. (A
// crash inside an input still writes its artifact to the fuzzer's folder:
// the fuzz support makes the artifact paths absolute at start-up.)
class InputFolder {
 public:
  InputFolder();
  ~InputFolder();
  InputFolder(const InputFolder&) = delete;
  InputFolder& operator=(const InputFolder&) = delete;
};

// Writes bytes as the file at path (relative to the working folder), making
// its folders.
void WriteFile(const std::string& path, const unsigned char* bytes, std::size_t size);
inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  WriteFile(path, bytes.data(), bytes.size());
}

// The bytes a target loads: with bit 6 of data[0] clear, data[1..] as they
// are; with it set, a sound sample file damaged by the input: data[1..2]
// say where the rest of the input overwrites the sample and data[3..4] how
// long the result is (0: as long as the sample). So the fuzzer reaches deep
// into the format from its first inputs.
std::vector<unsigned char> InputFile(const uint8_t* data, size_t size, const std::vector<unsigned char>& sample);

}  // namespace tarvex::fuzz
