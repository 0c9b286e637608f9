// TaskState: the saved progress of one kill task.
#pragma once
#include <memory>
#include <string>
#include <utility>

#include "core/SaveRecord.h"

namespace spacetd {

class TaskState {
 public:
  /// The task's asset name.
  NullableString name;
  int level = 0;
  int value = 0;
  int totalValue = 0;

  TaskState() = default;
  TaskState(NullableString name, int level, int value, int totalValue)
      : name(std::move(name)), level(level), value(value), totalValue(totalValue) {}
};

using TaskStatePtr = std::shared_ptr<TaskState>;

}  // namespace spacetd
