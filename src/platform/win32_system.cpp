// System services: the program's path, the working folder, the user's
// language, debug output, process exit and the COM start/end pair.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ascii_case.h"
#include "platform/win32.h"

namespace tarvex {

namespace {

// The target of /proc/self/exe, however long.
std::string OwnExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    // readlink adds no terminator and cuts a long target silently, so a count equal to the buffer
    // size may mean a truncated path. Only a smaller count is accepted; otherwise the buffer
    // doubles and the link is read again.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    // Growth ends at 1 MiB, and the caller then gets an empty path, just as when readlink fails.
    if (buffer.size() >= (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct Territory {
  const char* code;
  u16 sublanguage;
};

// Codes are matched exactly after the locale's language part is lowercased and its territory
// uppercased, so entries must be written in those cases. The territories list must end with a null
// code, since the search has no other bound.
struct Language {
  const char* code;
  u16 primary;
  u16 defaultSublanguage;  // for a locale without a known territory
  const Territory* territories;
};

constexpr Territory kEnglish[] = {{"US", 1}, {"GB", 2}, {"AU", 3},  {"CA", 4},  {"NZ", 5},
                                  {"IE", 6}, {"ZA", 7}, {"JM", 8},  {"BZ", 10}, {"TT", 11},
                                  {"ZW", 12}, {"PH", 13}, {"IN", 16}, {"MY", 17}, {"SG", 18},
                                  {nullptr, 0}};
constexpr Territory kGerman[] = {{"DE", 1}, {"CH", 2}, {"AT", 3}, {"LU", 4}, {"LI", 5}, {nullptr, 0}};
constexpr Territory kSpanish[] = {{"ES", 1},  {"MX", 2},  {"GT", 4},  {"CR", 5},  {"PA", 6},
                                  {"DO", 7},  {"VE", 8},  {"CO", 9},  {"PE", 10}, {"AR", 11},
                                  {"EC", 12}, {"CL", 13}, {"UY", 14}, {"PY", 15}, {"BO", 16},
                                  {"SV", 17}, {"HN", 18}, {"NI", 19}, {"PR", 20}, {"US", 21},
                                  {nullptr, 0}};
constexpr Territory kFrench[] = {{"FR", 1}, {"BE", 2}, {"CA", 3}, {"CH", 4},
                                 {"LU", 5}, {"MC", 6}, {nullptr, 0}};
constexpr Territory kItalian[] = {{"IT", 1}, {"CH", 2}, {nullptr, 0}};
constexpr Territory kDutch[] = {{"NL", 1}, {"BE", 2}, {nullptr, 0}};
constexpr Territory kPortuguese[] = {{"BR", 1}, {"PT", 2}, {nullptr, 0}};
constexpr Territory kSwedish[] = {{"SE", 1}, {"FI", 2}, {nullptr, 0}};
constexpr Territory kChinese[] = {{"TW", 1}, {"CN", 2}, {"HK", 3}, {"SG", 4}, {"MO", 5}, {nullptr, 0}};
constexpr Territory kNone[] = {{nullptr, 0}};

// The default sublanguage is not always 1: plain "pt" gets 2, the PT entry, and plain "zh" gets 2,
// the CN entry. "nb", "no" and "nn" share primary 0x14, and only the sublanguage sets "nn" apart.
constexpr Language kLanguages[] = {
    {"en", 0x09, 1, kEnglish},   {"de", 0x07, 1, kGerman},  {"es", 0x0A, 1, kSpanish},
    {"fr", 0x0C, 1, kFrench},    {"it", 0x10, 1, kItalian}, {"ja", 0x11, 1, kNone},
    {"nl", 0x13, 1, kDutch},     {"pt", 0x16, 2, kPortuguese}, {"sv", 0x1D, 1, kSwedish},
    {"zh", 0x04, 2, kChinese},   {"ar", 0x01, 1, kNone},    {"cs", 0x05, 1, kNone},
    {"da", 0x06, 1, kNone},      {"el", 0x08, 1, kNone},    {"fi", 0x0B, 1, kNone},
    {"hu", 0x0E, 1, kNone},      {"ko", 0x12, 1, kNone},    {"nb", 0x14, 1, kNone},
    {"no", 0x14, 1, kNone},      {"nn", 0x14, 2, kNone},    {"pl", 0x15, 1, kNone},
    {"ru", 0x19, 1, kNone},      {"tr", 0x1F, 1, kNone},
};

// The primary language fills the low 10 bits and the sublanguage the 6 above, the layout
// PRIMARYLANGID and SUBLANGID take apart. German (0x07) with sublanguage 2 gives 0x0800 | 0x07 =
// 0x0807.
constexpr LANGID MakeLangId(u16 primary, u16 sublanguage) {
  return static_cast<LANGID>((sublanguage << 10) | primary);
}

constexpr LANGID kUsEnglish = MakeLangId(0x09, 1);

// The locale in force for messages, as the C library would choose it.
const char* MessagesLocale() {
  // The order is the precedence: LC_ALL overrides the other two. A variable set to an empty string
  // counts as unset, so the search moves on.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

}  // namespace

DWORD GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  std::string path = OwnExecutablePath();
  // One byte is kept for the terminator, so a longer path is cut: a size of 8 holds 7 characters
  // and returns 7. The zero check above keeps size - 1 from wrapping.
  std::size_t n = path.size() < size - 1 ? path.size() : size - 1;
  for (std::size_t i = 0; i < n; ++i) buffer[i] = path[i] == '/' ? '\\' : path[i];
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

BOOL SetCurrentDirectoryA(const char* path) {
  if (path == nullptr || path[0] == '\0') return FALSE;
  std::string posix(path);
  for (char& c : posix) {
    if (c == '\\') c = '/';
  }
  return chdir(posix.c_str()) == 0 ? TRUE : FALSE;
}

// For "de_AT.UTF-8" the language becomes "de" and the territory "AT"; the codeset is ignored. The
// tables give 0x07 and 3, hence 0x0C07.
LANGID GetUserDefaultLangID() {
  const char* locale = MessagesLocale();
  if (locale == nullptr) return kUsEnglish;
  // language[_territory][.codeset][@modifier]
  std::string language;
  std::string territory;
  const char* p = locale;
  while (*p != '\0' && *p != '_' && *p != '.' && *p != '@') language += AsciiLower(*p++);
  if (*p == '_') {
    ++p;
    while (*p != '\0' && *p != '.' && *p != '@') territory += Upper(*p++);
  }
  for (const Language& l : kLanguages) {
    if (language != l.code) continue;
    for (const Territory* t = l.territories; t->code != nullptr; ++t) {
      if (territory == t->code) return MakeLangId(l.primary, t->sublanguage);
    }
    // Reached when the territory is absent or not in the language's list: "pt" alone gives 0x0816.
    return MakeLangId(l.primary, l.defaultSublanguage);
  }
  return kUsEnglish;  // C, POSIX and languages not listed
}

void OutputDebugStringA(const char* text) {
  if (text != nullptr) std::fputs(text, stderr);
}

void ExitProcess(UINT code) {
  // Flushes every output stream before exit starts running the atexit handlers.
  std::fflush(nullptr);
  // exit, not _Exit: the handlers registered with atexit and the stdio
  // buffers still have to run and be written.
  std::exit(static_cast<int>(code));
}

// Zero is S_OK, so a caller that checks the result carries on.
HRESULT CoInitialize(void*) { return 0; }

void CoUninitialize() {}

}  // namespace tarvex
