// AnimatorController: reading the JSON form, every name checked.
#include "platform/anim/AnimatorController.h"

#include <algorithm>

#include "platform/storage/AssetRegistry.h"
#include "platform/storage/JsonReader.h"

namespace engine {

namespace {
// Turns a controller's JSON into lists where transitions refer to states and parameters by
// position instead of name. Load fills parameters, then states, then transitions, because each
// name is looked up among the entries already read. The lookups give -1 for an unknown name, which
// Load uses both to reject bad references and to spot duplicates. Reordering parameters or states
// afterwards would leave the stored indices pointing at the wrong entries.
EParameterType ParseType(const JsonReader& reader) {
  std::string type = reader.String("type", "bool");
  if (type == "bool") return EParameterType::Bool;
  if (type == "int") return EParameterType::Int;
  if (type == "float") return EParameterType::Float;
  if (type == "trigger") return EParameterType::Trigger;
  reader.Fail("type", "unknown parameter type \"" + type + "\"");
}

// A condition without a mode counts as "if", which holds while the parameter is non-zero.
EConditionMode ParseMode(const JsonReader& reader) {
  std::string mode = reader.String("mode", "if");
  if (mode == "if") return EConditionMode::If;
  if (mode == "ifNot") return EConditionMode::IfNot;
  if (mode == "greater") return EConditionMode::Greater;
  if (mode == "less") return EConditionMode::Less;
  if (mode == "equals") return EConditionMode::Equals;
  if (mode == "notEqual") return EConditionMode::NotEqual;
  reader.Fail("mode", "unknown condition mode \"" + mode + "\"");
}
}  // namespace

int AnimatorController::ParameterIndex(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::StateIndex(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

void AnimatorController::Load(const JsonReader& reader) {
  // Old entries must go first, or loading again would report every repeated name as a duplicate.
  parameters.clear();
  states.clear();
  transitions.clear();
  for (const JsonReader& p : reader.Array("parameters")) {
    AnimatorParameter parameter;
    parameter.name = p.RequiredString("name");
    parameter.type = ParseType(p);
    // Without a default the value stays 0, which is false for a bool and unset for a trigger.
    if (p.Has("default")) {
      if (parameter.type == EParameterType::Bool || parameter.type == EParameterType::Trigger)
        parameter.defaultValue = p.Bool("default") ? 1.0f : 0.0f;
      else
        parameter.defaultValue = p.Float("default");
    }
    // Checked before the push, since afterwards the parameter would find itself.
    if (ParameterIndex(parameter.name) >= 0) p.Fail("name", "parameter \"" + parameter.name + "\" given twice");
    parameters.push_back(parameter);
  }
  for (const JsonReader& s : reader.RequiredArray("states")) {
    AnimatorState state;
    state.name = s.RequiredString("name");
    if (StateIndex(state.name) >= 0) s.Fail("name", "state \"" + state.name + "\" given twice");
    for (const JsonReader& h : s.Array("handlers")) state.handlers.push_back(AssetRegistry::Build<StateMachineBehaviour>(h));
    states.push_back(std::move(state));
  }
  // Must come before states.front() below, which needs at least one entry.
  if (states.empty()) reader.Fail("states", "a controller needs at least one state");
  std::string start = reader.String("start", states.front().name);
  startState = StateIndex(start);
  if (startState < 0) reader.Fail("start", "no state named \"" + start + "\"");

  for (const JsonReader& t : reader.Array("transitions")) {
    AnimatorTransition transition;
    std::string from = t.RequiredString("from");
    std::string to = t.RequiredString("to");
    // "any" and an unknown name both give -1 here, so the check below compares the text as well.
    transition.from = from == "any" ? -1 : StateIndex(from);
    transition.to = StateIndex(to);
    if (from != "any" && transition.from < 0) t.Fail("from", "no state named \"" + from + "\"");
    if (transition.to < 0) t.Fail("to", "no state named \"" + to + "\"");
    transition.canTransitionToSelf = t.Bool("canTransitionToSelf", false);
    // With no conditions the list stays empty and Animator::ConditionsHold returns true.
    for (const JsonReader& c : t.Array("conditions")) {
      AnimatorCondition condition;
      std::string name = c.RequiredString("parameter");
      condition.parameter = ParameterIndex(name);
      if (condition.parameter < 0) c.Fail("parameter", "no parameter named \"" + name + "\"");
      condition.mode = ParseMode(c);
      condition.threshold = c.Float("threshold", 0);
      transition.conditions.push_back(condition);
    }
    // Order matters, as Animator::Step takes the first match: A to B, any to C, A to D ends up as
    // any to C, A to B, A to D.
    transitions.push_back(std::move(transition));
  }
  // Transitions from any state are tried before a state's own ones.
  std::stable_partition(transitions.begin(), transitions.end(), [](const AnimatorTransition& t) { return t.from < 0; });
}

}  // namespace engine
