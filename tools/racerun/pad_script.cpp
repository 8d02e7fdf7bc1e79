/*
 * Turns script text into a list of inclusive frame ranges and answers, frame by frame, which word
 * a player holds. Load reads the bytes and hands them to Parse, which splits each line into
 * fields, checks them and appends a rule; CheckPlayers and Word only read that list. Parse takes
 * players 0 to 3 without knowing the race, so CheckPlayers has to come after it, with the race's
 * player count. A failed Parse leaves no rules, and Word then gives 0.
 */
#include "pad_script.h"

#include <cstdio>
#include <sstream>
#include <string_view>

namespace tarvex::racerun {

namespace {

// The blank-separated fields of a line, comment taken off.
std::vector<std::string_view> Fields(std::string_view line) {
  // The views returned point into the caller's text, so they hold only while that string is
  // unchanged.
  const std::size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// A frame number: decimal digits, at most 2^31 - 1.
bool ParseFrame(std::string_view text, s64* value) {
  // Ten digits at most keep v below 10^10, well inside s64, so the range check can wait until
  // after the loop: 2147483648 passes here and is refused there.
  if (text.empty() || text.size() > 10) return false;
  s64 v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > 2147483647) return false;
  *value = v;
  return true;
}

// A pad word: "0x" and one to four hex digits.
bool ParseWord(std::string_view text, u16* value) {
  // "0x" alone is too short, and four digits give at most 0xFFFF, so the cast to u16 drops
  // nothing.
  if (text.size() < 3 || text.size() > 6 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
    return false;
  }
  unsigned v = 0;
  for (char c : text.substr(2)) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    v = v * 16 + static_cast<unsigned>(digit);
  }
  *value = static_cast<u16>(v);
  return true;
}

}  // namespace

bool PadScript::Parse(const std::string& text, const std::string& name, std::string* error) {
  rules_.clear();
  name_ = name;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank lines are skipped, so messages give the line's place in the file.
    ++number;
    const std::vector<std::string_view> f = Fields(line);
    if (f.empty()) continue;
    // Also drops the rules taken from earlier lines, so a malformed script is not half applied.
    auto refuse = [&](const std::string& what) {
      *error = name + ":" + std::to_string(number) + ": " + what;
      rules_.clear();
      return false;
    };
    if (f.size() != 4) {
      return refuse("expected FROM TO PLAYER WORD (e.g. \"0 99 0 0x0400\"), found " +
                    std::to_string(f.size()) + " field" + (f.size() == 1 ? "" : "s"));
    }
    Rule rule{};
    if (!ParseFrame(f[0], &rule.from)) {
      return refuse("FROM must be a frame number 0 to 2147483647 (got \"" + std::string(f[0]) + "\")");
    }
    if (!ParseFrame(f[1], &rule.to)) {
      return refuse("TO must be a frame number 0 to 2147483647 (got \"" + std::string(f[1]) + "\")");
    }
    if (rule.to < rule.from) return refuse("TO comes before FROM");
    if (f[2].size() != 1 || f[2][0] < '0' || f[2][0] > '3') {
      return refuse("PLAYER must be 0 to 3 (got \"" + std::string(f[2]) + "\")");
    }
    rule.player = f[2][0] - '0';
    rule.line = number;
    if (!ParseWord(f[3], &rule.word)) {
      return refuse("WORD must be a pad word in hex, 0x0000 to 0xFFFF (got \"" +
                    std::string(f[3]) + "\")");
    }
    rules_.push_back(rule);
  }
  return true;
}

bool PadScript::Load(const std::string& path, std::string* error) {
  // A folder or an unreadable file opens, perhaps, but gives no text.
  std::FILE* in = std::fopen(path.c_str(), "rb");
  std::string text;
  bool read = in != nullptr;
  if (read) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    read = std::ferror(in) == 0;
    std::fclose(in);
  }
  // Parse is not reached from here, so rules from an earlier script stay in place.
  if (!read) {
    *error = "cannot read the pad script \"" + path + "\"";
    return false;
  }
  return Parse(text, path, error);
}

bool PadScript::CheckPlayers(int players, std::string* error) const {
  for (const Rule& rule : rules_) {
    if (rule.player < players) continue;
    *error = name_ + ":" + std::to_string(rule.line) + ": the race has no player " +
             std::to_string(rule.player) + " (--players " + std::to_string(players) + ": " +
             (players == 1 ? std::string("player 0") : "players 0 to " + std::to_string(players - 1)) +
             ")";
    return false;
  }
  return true;
}

// Scans the whole list, since ranges may overlap in any order. With "0 99 0 0x0400" and "50 60 0
// 0x0001", player 0 holds 0x0401 on frame 55 and 0x0400 on frame 61. A frame no rule covers, such
// as a negative one, gives 0.
u16 PadScript::Word(s64 frame, int player) const {
  u16 word = 0;
  for (const Rule& rule : rules_) {
    if (rule.player == player && frame >= rule.from && frame <= rule.to) word |= rule.word;
  }
  return word;
}

}  // namespace tarvex::racerun
