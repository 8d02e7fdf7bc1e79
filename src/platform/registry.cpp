// The registry stand-in: one text file of values, one line each:
//
//   <key path> TAB <value name> TAB <type, decimal> TAB <data, hex bytes>
//
// Key paths and value names escape '%', '#', tab, CR, LF and zero bytes as
// %XX (so a name keeps its whole line, and no key path starts its line as a
// comment does). Lines starting with '#' are comments; a line that does not
// parse is skipped. A key handle reads its
// key's values from the file when it is opened; flushing or closing it
// merges the values written through it into the file as it is then (so other
// keys, and values written meanwhile by others, are kept) and replaces the
// file in one rename. (Kept in memory instead, the text is read and
// replaced in the same way.) The values of the text last read are kept
// with a copy of it: every open and flush reads the text again, and only a
// text that differs from that copy is parsed anew.
#include "platform/registry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ascii_case.h"

namespace tarvex {

struct RegistryKeyObject {
  struct Value {
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;
  };

  std::string path;  // "" for HKEY_CURRENT_USER itself
  std::vector<Value> values;
  std::vector<std::string> changed;  // names written since the last flush
};

namespace {

RegistryKeyObject gCurrentUser;

struct Entry {
  std::string key;
  std::string name;
  DWORD type;
  std::vector<BYTE> data;
};

struct OpenKeys {
  std::mutex mutex;
  std::set<RegistryKeyObject*> keys;
};

OpenKeys& Keys() {
  static OpenKeys* keys = new OpenKeys;  // never destroyed: usable until exit
  return *keys;
}

// Registry key and value names do not depend on case.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::filesystem::path RegistryFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "tarvex";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".config" / "tarvex";
  }
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char kHex[] = "0123456789abcdef";

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '%' || c == '#' || c == '\t' || c == '\n' || c == '\r' || c == '\0') {
      unsigned char u = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    int hi = HexDigit(text[i + 1]);
    int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>((hi << 4) | lo);
    i += 2;
  }
  return true;
}

bool ParseType(const std::string& text, DWORD& type) {
  if (text.empty() || text.size() > 10) return false;
  u64 value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<u64>(c - '0');
  }
  if (value > 0xFFFFFFFFu) return false;
  type = static_cast<DWORD>(value);
  return true;
}

bool ParseData(const std::string& text, std::vector<BYTE>& data) {
  if (text.size() % 2 != 0) return false;
  data.clear();
  data.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]);
    int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    data.push_back(static_cast<BYTE>((hi << 4) | lo));
  }
  return true;
}

bool ParseLine(std::string line, Entry& entry) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line[0] == '#') return false;
  std::string fields[4];
  std::size_t start = 0;
  for (int f = 0; f < 4; ++f) {
    std::size_t tab = line.find('\t', start);
    if (f < 3) {
      if (tab == std::string::npos) return false;
      fields[f] = line.substr(start, tab - start);
      start = tab + 1;
    } else {
      if (tab != std::string::npos) return false;
      fields[f] = line.substr(start);
    }
  }
  return Unescape(fields[0], entry.key) && Unescape(fields[1], entry.name) &&
         ParseType(fields[2], entry.type) && ParseData(fields[3], entry.data);
}

// The registry's text while it is kept in memory (SetRegistryText), and the
// lock of that text.
std::string* MemoryText = nullptr;
std::mutex MemoryTextMutex;

std::vector<Entry> ParseEntries(const std::string& text) {
  std::vector<Entry> entries;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    Entry entry;
    if (ParseLine(text.substr(at, end - at), entry)) entries.push_back(std::move(entry));
    at = end + 1;
  }
  return entries;
}

using Entries = std::shared_ptr<const std::vector<Entry>>;

// The entries of a registry text: those of the text last parsed when it is
// the same text, else the text's own, which are then kept with it.
Entries ParseText(const std::string& text) {
  struct Parsed {
    std::mutex mutex;
    std::string text;
    Entries entries;
  };
  static Parsed* const parsed = new Parsed;  // never destroyed: usable until exit
  std::lock_guard<std::mutex> lock(parsed->mutex);
  if (parsed->entries == nullptr || parsed->text != text) {
    parsed->entries = std::make_shared<const std::vector<Entry>>(ParseEntries(text));
    parsed->text = text;
  }
  return parsed->entries;
}

Entries ReadFile() {
  {
    std::lock_guard<std::mutex> lock(MemoryTextMutex);
    if (MemoryText != nullptr) return ParseText(*MemoryText);
  }
  static const Entries none = std::make_shared<const std::vector<Entry>>();
  std::filesystem::path folder = RegistryFolder();
  if (folder.empty()) return none;
  std::ifstream in(folder / "registry", std::ios::binary);
  if (!in) return none;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ParseText(text);
}

std::string FormatEntries(const std::vector<Entry>& entries) {
  std::string text = "# tarvex registry: key, value name, type, data (hex)\n";
  for (const Entry& e : entries) {
    text += Escape(e.key) + '\t' + Escape(e.name) + '\t' + std::to_string(e.type) + '\t';
    for (BYTE b : e.data) {
      text += kHex[b >> 4];
      text += kHex[b & 0xF];
    }
    text += '\n';
  }
  return text;
}

bool WriteFile(const std::vector<Entry>& entries) {
  const std::string text = FormatEntries(entries);
  {
    std::lock_guard<std::mutex> lock(MemoryTextMutex);
    if (MemoryText != nullptr) {
      *MemoryText = text;
      return true;
    }
  }
  std::filesystem::path folder = RegistryFolder();
  if (folder.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  static unsigned counter = 0;
  std::filesystem::path temp =
      folder / ("registry.tmp." + std::to_string(getpid()) + "." + std::to_string(counter++));
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  ok = std::fflush(out) == 0 && ok;
  ok = fsync(fileno(out)) == 0 && ok;
  ok = std::fclose(out) == 0 && ok;
  if (ok) {
    std::filesystem::rename(temp, folder / "registry", error);
    ok = !error;
  }
  if (!ok) std::filesystem::remove(temp, error);
  return ok;
}

// A key path without leading, trailing or doubled separators.
std::string NormalPath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

bool IsOpen(HKEY key) {
  if (key == HKEY_CURRENT_USER) return true;
  OpenKeys& k = Keys();
  std::lock_guard<std::mutex> lock(k.mutex);
  return k.keys.count(key) != 0;
}

RegistryKeyObject::Value* FindValue(HKEY key, const std::string& name) {
  for (RegistryKeyObject::Value& v : key->values) {
    if (SameName(v.name, name)) return &v;
  }
  return nullptr;
}

// Merges the values written through the key into the file.
LONG Flush(HKEY key) {
  if (key->changed.empty()) return ERROR_SUCCESS;
  static std::mutex fileMutex;
  std::lock_guard<std::mutex> lock(fileMutex);
  std::vector<Entry> entries = *ReadFile();
  for (const std::string& name : key->changed) {
    const RegistryKeyObject::Value* value = FindValue(key, name);
    if (value == nullptr) continue;
    Entry* target = nullptr;
    for (Entry& e : entries) {
      if (SameName(e.key, key->path) && SameName(e.name, name)) target = &e;
    }
    if (target == nullptr) {
      entries.push_back(Entry{key->path, value->name, value->type, value->data});
    } else {
      target->type = value->type;
      target->data = value->data;
    }
  }
  if (!WriteFile(entries)) return ERROR_ACCESS_DENIED;
  key->changed.clear();
  return ERROR_SUCCESS;
}

}  // namespace

const HKEY HKEY_CURRENT_USER = &gCurrentUser;

void SetRegistryText(std::string* text) {
  std::lock_guard<std::mutex> lock(MemoryTextMutex);
  MemoryText = text;
}

LONG RegOpenKeyExA(HKEY parent, const char* subKey, DWORD, DWORD, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (parent == nullptr || !IsOpen(parent)) return ERROR_INVALID_HANDLE;
  std::string path = parent->path;
  if (subKey != nullptr && subKey[0] != '\0') path += std::string("\\") + subKey;
  auto* key = new RegistryKeyObject;
  key->path = NormalPath(path);
  const Entries entries = ReadFile();
  for (const Entry& e : *entries) {
    if (!SameName(e.key, key->path)) continue;
    if (RegistryKeyObject::Value* v = FindValue(key, e.name)) {
      v->type = e.type;  // a later line for the same value wins
      v->data = e.data;
    } else {
      key->values.push_back(RegistryKeyObject::Value{e.name, e.type, e.data});
    }
  }
  OpenKeys& k = Keys();
  std::lock_guard<std::mutex> lock(k.mutex);
  k.keys.insert(key);
  *result = key;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
  if (key == nullptr || !IsOpen(key)) return ERROR_INVALID_HANDLE;
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  const RegistryKeyObject::Value* value = FindValue(key, valueName != nullptr ? valueName : "");
  if (value == nullptr) return ERROR_FILE_NOT_FOUND;
  if (type != nullptr) *type = value->type;
  DWORD size = static_cast<DWORD>(value->data.size());
  if (dataSize == nullptr) return ERROR_SUCCESS;
  if (data != nullptr) {
    if (*dataSize < size) {
      *dataSize = size;
      return ERROR_MORE_DATA;
    }
    for (DWORD i = 0; i < size; ++i) data[i] = value->data[i];
  }
  *dataSize = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data,
                    DWORD dataSize) {
  if (key == nullptr || !IsOpen(key)) return ERROR_INVALID_HANDLE;
  if (key == HKEY_CURRENT_USER) return ERROR_ACCESS_DENIED;  // no values at the root
  if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
  std::string name = valueName != nullptr ? valueName : "";
  RegistryKeyObject::Value* value = FindValue(key, name);
  if (value == nullptr) {
    key->values.push_back(RegistryKeyObject::Value{name, type, {}});
    value = &key->values.back();
  }
  value->type = type;
  value->data.assign(data, data + dataSize);
  bool listed = false;
  for (const std::string& n : key->changed) listed = listed || SameName(n, name);
  if (!listed) key->changed.push_back(name);
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
  if (key == nullptr || !IsOpen(key)) return ERROR_INVALID_HANDLE;
  return Flush(key);
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  {
    OpenKeys& k = Keys();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (key == nullptr || k.keys.erase(key) == 0) return ERROR_INVALID_HANDLE;
  }
  LONG result = Flush(key);
  delete key;
  return result;
}

}  // namespace tarvex
