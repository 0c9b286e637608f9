// CheckPrefs: a hint that shows on the first few runs only (by default the first three, once a
// run), counted under its own preference key.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace spacetd {

class CheckPrefs : public engine::Component {
  ENGINE_COMPONENT(CheckPrefs)
 public:
  std::string prefsName = "name";
  int maxIterations = 3;
  bool onceAtFirstStart = true;
  int currentIterations = 0;

  /// Keys already shown in this run.
  static inline std::vector<std::string> exeNames;

  void OnEnable() override;
};

}  // namespace spacetd
