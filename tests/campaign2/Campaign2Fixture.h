// Shared set-up of the second-campaign tests: a new run in its own data folder, and the scene
// itself (build index 3) with its real content when a test asks for it.
#pragma once
#include <gtest/gtest.h>

#include <sstream>

#include "campaign2/Campaign2.h"
#include "campaign2/Hyperdrive.h"
#include "campaign2/ModularHealth.h"
#include "campaign2/ModuleController.h"
#include "campaign2/PowerWidget.h"
#include "frontend/SaveSystem2.h"
#include "campaign2/ShipModule.h"
#include "campaign2/TurretSpot.h"
#include "core/CombatFixture.h"
#include "frontend/SettingsFlat.h"
#include "host/ScriptRunner.h"
#include "platform/physics/Collider.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Resources.h"
#include "scenes/SceneTable.h"

namespace spacetd::test {

class Campaign2Test : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    ResetCampaign2();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
  }
  void TearDown() override {
    engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::None);
    CombatTest::TearDown();
    ResetCampaign2();
    engine::Resources::SetRoot("");
  }

  static void ResetCampaign2() {
    SaveSystem2::Reset();
    SettingsFlat::Reset();
    Campaign2::LoadedState = nullptr;
    Campaign2::InitialCampaign = nullptr;
    Campaign2::WindowOpened = false;
  }

  /// Loads scene 3 and runs a frame.
  void LoadScene() {
    RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::LoadScene(kCampaign2SceneIndex));
    Frames(1);
    ASSERT_NE(Campaign2::Instance(), nullptr);
  }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::World::Frame(1.0 / 60.0);
  }
  static void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

  static Campaign2& Campaign() { return *Campaign2::Instance(); }
  static ModuleController& Ship() { return *ModuleController::Instance(); }
  static ShipModule& Module(int index) { return *Ship().Modules()[static_cast<size_t>(index)]; }
  /// A hit on the module's hull, as an enemy shot lands it.
  static void Hit(int index, float damage) {
    engine::Collider* hull = Module(index).ListColliders.front().Get();
    Ship().Health()->AddDamage(EOwner::Fighter, EDamageType::Hit, damage, hull);
  }
  static std::vector<std::string> SaveNames() {
    std::vector<std::string> names;
    for (const auto& save : SaveSystem2::CampaignList()->statesList) names.push_back(save->name.value_or("null"));
    return names;
  }
};

}  // namespace spacetd::test
