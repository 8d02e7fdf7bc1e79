// The registry file: the input (or a sound registry file damaged by it, see
// fuzz_support.h) is the registry file's text, kept in memory.
// The values named by its first lines are read; the game's auto-run steps
// run on it and a value taken from the input is written through a key the
// input names. Reading that value back gives what was written, and every
// other value read before reads the same afterwards, so rewriting a damaged
// file loses nothing a key could read from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/registry.h"
#include "shell/startup.h"

namespace {

using namespace tarvex;

std::vector<unsigned char> Sample() {
  const std::string text =
      "# tarvex registry: key, value name, type, data (hex)\n"
      "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoDriveTypeAutoRun\t3\t91000000\n"
      "Software\\Tarvex\tName%09Tab\t1\t6869\n"
      "software\\TARVEX\\\\Deep\\\tempty\t4\t\n";
  return {text.begin(), text.end()};
}

struct Read {
  LONG result = ERROR_FILE_NOT_FOUND;
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const Read&) const = default;
};

Read Query(const std::string& key, const std::string& name) {
  Read read;
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS) {
    read.result = -1;
    return read;
  }
  DWORD size = 0;
  read.result = RegQueryValueExA(handle, name.c_str(), nullptr, &read.type, nullptr, &size);
  if (read.result == ERROR_SUCCESS) {
    read.data.resize(size + 1);
    DWORD room = size;
    read.result = RegQueryValueExA(handle, name.c_str(), nullptr, &read.type, read.data.data(), &room);
    fuzz::Require(read.result == ERROR_SUCCESS && room == size);
    read.data.resize(size);
  }
  fuzz::Require(RegCloseKey(handle) == ERROR_SUCCESS);
  return read;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  if (size == 0) return 0;
  static const std::vector<unsigned char> sample = Sample();
  const std::vector<unsigned char> file = fuzz::InputFile(data, size, sample);
  static std::string registry;
  static const bool inMemory = (SetRegistryText(&registry), true);
  fuzz::Require(inMemory);
  registry.assign(file.begin(), file.end());

  // The (key, value name) pairs of the first lines, as written.
  struct Probe {
    std::string key, name;
    Read before;
  };
  std::vector<Probe> probes;
  const std::string text(file.begin(), file.end());
  for (std::size_t at = 0; at < text.size() && probes.size() < 4;) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const std::size_t tab = line.find('\t');
    const std::size_t tab2 = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    // The names as the registry calls receive them: up to a zero byte.
    const auto cut = [](const std::string& s) { return s.substr(0, s.find('\0')); };
    if (tab2 != std::string::npos) {
      probes.push_back({cut(line.substr(0, tab)), cut(line.substr(tab + 1, tab2 - tab - 1)), {}});
    }
    at = end + 1;
  }
  for (Probe& p : probes) p.before = Query(p.key, p.name);

  DisableCDAutoRun();
  RestoreCDAutoRun();

  // A value of the input's last bytes, under the first probe's key.
  const std::string key = probes.empty() ? "Software\\Tarvex" : probes[0].key;
  const std::string name = "fuzz value";
  const std::size_t take = size < 24 ? size : 24;
  const std::vector<BYTE> value(data + size - take, data + size);
  const DWORD type = data[size - 1];
  HKEY handle = nullptr;
  fuzz::Require(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &handle) == ERROR_SUCCESS);
  fuzz::Require(RegSetValueExA(handle, name.c_str(), 0, type, value.data(), static_cast<DWORD>(value.size())) ==
                ERROR_SUCCESS);
  fuzz::Require(RegCloseKey(handle) == ERROR_SUCCESS);
  const Read written = Query(key, name);
  fuzz::Require(written.result == ERROR_SUCCESS && written.type == type && written.data == value);

  for (const Probe& p : probes) {
    if (SameName(p.name, name) || SameName(p.name, "NoDriveTypeAutoRun")) continue;
    fuzz::Require(Query(p.key, p.name) == p.before);
  }
  return 0;
}
