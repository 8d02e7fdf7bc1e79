// Saves globals a test changes and puts them back when it ends, newest
// first, so a test of the race's steps leaves the game's state as it found
// it for the tests that follow in the same process.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace tarvex::testing {

class SavedGlobals {
 public:
  SavedGlobals() = default;
  SavedGlobals(const SavedGlobals&) = delete;
  SavedGlobals& operator=(const SavedGlobals&) = delete;
  ~SavedGlobals() { Restore(); }

  template <class T>
  void Keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>);
    auto copy = std::make_shared<std::vector<unsigned char>>(sizeof(T));
    std::memcpy(copy->data(), &global, sizeof(T));
    restore_.push_back([&global, copy] { std::memcpy(&global, copy->data(), sizeof(T)); });
  }
  template <class... T>
  void KeepAll(T&... globals) {
    (Keep(globals), ...);
  }

  void Restore() {
    for (auto it = restore_.rbegin(); it != restore_.rend(); ++it) (*it)();
    restore_.clear();
  }

 private:
  std::vector<std::function<void()>> restore_;
};

}  // namespace tarvex::testing
