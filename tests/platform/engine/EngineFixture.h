// A fresh world for each engine test, and a component that records its callbacks.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace enginetest {

using namespace engine;

// Gives engine tests an empty world and one shared list of the callbacks that ran. Recorder
// components append their label and callback name to it, tests add markers of their own between
// steps, and Joined turns the list into a single string to compare. The list is static, so SetUp
// empties it, after the resets, to drop whatever they made old recorders write.
inline std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

class Recorder : public Component {
  ENGINE_COMPONENT(Recorder)
 public:
  Recorder() = default;
  explicit Recorder(std::string name) : label(std::move(name)) {}
  std::string label = "r";
  int updates = 0;
  int fixedUpdates = 0;
  void Awake() override { Trace().push_back(label + ".Awake"); }
  void OnEnable() override { Trace().push_back(label + ".OnEnable"); }
  void Start() override { Trace().push_back(label + ".Start"); }
  void FixedUpdate() override { ++fixedUpdates; }
  void Update() override {
    // Only the first Update is traced, which keeps expected strings short however many frames run;
    // `updates` still counts them all.
    if (updates++ == 0) Trace().push_back(label + ".Update");
  }
  void OnDisable() override { Trace().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Trace().push_back(label + ".OnDestroy"); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Reset();
    SceneManager::Reset();
    Trace().clear();
  }
  void TearDown() override { World::Reset(); }

  // The label names both the object and its recorder.
  static Recorder* MakeRecorder(const std::string& label, GameObject* parent = nullptr) {
    GameObject* go = parent ? GameObject::Create(label, parent) : GameObject::Create(label);
    return go->AddComponent<Recorder>(label);
  }
  static std::string Joined() {
    std::string out;
    for (auto& s : Trace()) out += (out.empty() ? "" : " ") + s;
    return out;
  }
};

}  // namespace enginetest
