// Reading a text file the game wrote (the debug log, a trace) as lines, and
// checking that lines appear in an order.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace tarvex::testing {

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True when `wanted` appear in `lines` in this order (others between).
inline ::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& wanted) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    if (at < wanted.size() && line == wanted[at]) ++at;
  }
  if (at == wanted.size()) return ::testing::AssertionSuccess();
  std::string all;
  for (const std::string& line : lines) all += "  " + line + "\n";
  return ::testing::AssertionFailure() << "missing \"" << wanted[at] << "\" (#" << at << ") in:\n"
                                       << all;
}

}  // namespace tarvex::testing
