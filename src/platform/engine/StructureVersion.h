// StructureVersion: a count that changes whenever an object gains or loses a component, or moves
// to another parent, so that look-ups up or down the hierarchy can be remembered until it changes.
#pragma once
#include <cstdint>

namespace engine {

class StructureVersion {
 public:
  /// Never 0, so 0 can mean "not looked up yet".
  static uint64_t Current() { return current_; }
  static void Changed() { ++current_; }

 private:
  static inline uint64_t current_ = 1;
};

}  // namespace engine
