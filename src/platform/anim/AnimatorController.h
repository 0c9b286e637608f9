// AnimatorController: the designer's state machine — parameters, states with their handlers,
// and transitions on parameter conditions — loaded from JSON.
//
// {
//   "parameters": [{"name": "isChasing", "type": "bool", "default": false}, {"name": "mode", "type": "int"}],
//   "start": "Flock",
//   "states": [{"name": "Flock", "handlers": [{"type": "FlockBehaviour", "driveFactor": 10}]}],
//   "transitions": [{"from": "Flock", "to": "Chase", "conditions": [{"parameter": "isChasing", "mode": "if"}]}]
// }
// "from" may be "any". Condition modes: if, ifNot (bools and triggers), greater, less, equals, notEqual
// (ints and floats, against "threshold").
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/StateMachineBehaviour.h"
#include "platform/storage/ScriptableObject.h"

namespace engine {

enum class EParameterType { Bool, Int, Float, Trigger };
enum class EConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
  std::string name;
  EParameterType type = EParameterType::Bool;
  float defaultValue = 0;  ///< bools and triggers: 0 or 1
};

struct AnimatorCondition {
  int parameter = 0;
  EConditionMode mode = EConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  ///< -1: from any state
  int to = 0;
  bool canTransitionToSelf = false;
  std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
  std::string name;
  std::vector<std::unique_ptr<StateMachineBehaviour>> handlers;  ///< prototypes, copied per animator
};

class AnimatorController : public ScriptableObject {
 public:
  void Load(const JsonReader& reader) override;

  int ParameterIndex(const std::string& name) const;
  int StateIndex(const std::string& name) const;

  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  ///< "any" transitions are tried first, then in list order
  int startState = 0;
};

}  // namespace engine
