// The second campaign's designer content as a whole: every chapter's enemy kinds have a body or
// prefab, a paying bounty and an animator whose states all steer; a station-keeping post, once
// the round director has brought it in, lies within the reach of every turret in the catalogue;
// every module and every payout is priced above zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "Campaign2Fixture.h"
#include "campaign2/C2Profile.h"
#include "campaign2/EnemyGenerator.h"
#include "campaign2/SmartOnCollision.h"
#include "campaign2/ScriptableModulesShop.h"
#include "campaign2/SmartBot.h"
#include "campaign2/SmartSpawner.h"
#include "campaign2/SmartStates.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "enemies/BountyProfile.h"
#include "platform/anim/AnimatorController.h"

namespace spacetd::test {

namespace {

nlohmann::json ReadJson(const std::string& resource) {
  std::ifstream in(std::string(SPACETD_SOURCE_DIR "/assets/") + resource + ".json");
  EXPECT_TRUE(in.good()) << resource;
  nlohmann::json value;
  if (in.good()) in >> value;
  return value;
}

const char* KindName(EOwner kind) {
  switch (kind) {
    case EOwner::Fighter: return "Fighter";
    case EOwner::Frigate: return "Frigate";
    case EOwner::Cruiser: return "Cruiser";
    case EOwner::Carrier: return "Carrier";
    case EOwner::Suicider: return "Suicider";
    case EOwner::Worm: return "Worm";
    case EOwner::Boss: return "Boss";
    default: return "other";
  }
}

// The generator entry a chapter's kind is built from: a prefab by name, else the body of its kind.
const nlohmann::json* EntryFor(const nlohmann::json& generator, const C2ShipProfile& kind) {
  if (kind.modelType == EModelType::Prefab) {
    for (const nlohmann::json& prefab : generator["prefabs"])
      if (prefab.value("name", "") == kind.prefabShip) return &prefab;
    return nullptr;
  }
  for (const nlohmann::json& body : generator["bodies"])
    if (body.value("shipType", "") == KindName(kind.shipType)) return &body;
  return nullptr;
}

}  // namespace

TEST_F(Campaign2Test, EveryChaptersEnemiesAreBuiltPaidSteeredAndReachable) {
  LoadScene();
  std::vector<C2Profile*> chapters = Campaign().listCampaigns;
  ASSERT_FALSE(chapters.empty());
  nlohmann::json generator = ReadJson("Campaign2/Generator");

  // The shortest reach in the catalogue: every turret must reach a post brought in all the way.
  float shortestReach = 1e9f, longestReach = 0;
  for (const auto& entry : TurretLibrary::GetInstance()->turretList)
    if (UpgradeTurret* turret = entry.Get()) {
      turret->Init();
      float reach = SmartBot::WeaponReach(turret->Weapon());
      EXPECT_GT(reach, 0) << turret->gameObject()->name;
      shortestReach = std::min(shortestReach, reach);
      longestReach = std::max(longestReach, reach);
    }

  std::set<std::string> kinds;
  for (C2Profile* chapter : chapters) {
    SCOPED_TRACE(chapter->title);
    EXPECT_GE(chapter->maxRounds, 1);
    EXPECT_GT(chapter->roundPoints, 0);
    EXPECT_FALSE(chapter->listShips.empty());
    for (const C2ShipProfile& kind : chapter->listShips) {
      SCOPED_TRACE(kind.name);
      kinds.insert(KindName(kind.shipType));
      EXPECT_GT(kind.shipPoints, 0);
      EXPECT_GT(kind.chanceToSpawn, 0);
      EXPECT_GT(kind.baseHealth, 0);
      const nlohmann::json* entry = EntryFor(generator, kind);
      ASSERT_NE(entry, nullptr) << "no body or prefab";
      const BountyProfile* bounty = engine::Resources::TryLoad<BountyProfile>(entry->value("bounty", ""));
      ASSERT_NE(bounty, nullptr) << "no bounty";
      EXPECT_GT(bounty->baseCredits, 0);
      EXPECT_GT(bounty->baseCrystals, 0);
      const engine::AnimatorController* animator =
          engine::Resources::TryLoad<engine::AnimatorController>(entry->value("animator", ""));
      // A structure stands still; every ship that flies steers by its animator.
      if (entry->value("class", "") == "SmartStructure") continue;
      ASSERT_NE(animator, nullptr) << "no animator";
      for (const engine::AnimatorState& state : animator->states) {
        SCOPED_TRACE(state.name);
        EXPECT_FALSE(state.handlers.empty()) << "a state that does not steer";
        for (const auto& handler : state.handlers) {
          if (auto* post = dynamic_cast<const StateCruiserC2*>(handler.get())) {
            EXPECT_LE((post->maxDistance + post->wanderRadius) * SmartSpawner::kMinPostScale, shortestReach);
          }
          // Profile flight either closes on the ship or roams points 75 units around it, which
          // some turret reaches.
          if (auto* flight = dynamic_cast<const SmartBehaviour2*>(handler.get())) {
            ASSERT_NE(flight->behaviour, nullptr);
            EXPECT_LE(75, longestReach);
          }
        }
      }
    }
  }
  // The campaign fields the kinds its first chapters are built on.
  for (const char* kind : {"Fighter", "Frigate", "Cruiser", "Carrier", "Suicider", "Worm", "Boss"})
    EXPECT_TRUE(kinds.count(kind)) << kind << " is in no chapter";

  // The current chapter's carriers come with launch points, and its rammers ram.
  int carriers = 0;
  for (const C2ShipProfile& kind : SmartSpawner::Instance()->campaign->listShips) {
    engine::GameObject* model = kind.innerPrefab.Get();
    if (!model) continue;
    SCOPED_TRACE(kind.name);
    if (kind.modelType == EModelType::ModularCarrier) {
      int hangars = 0;
      for (EnemyModule* module : model->GetComponentsInChildren<EnemyModule>(true)) hangars += module->HangarsCount();
      EXPECT_GT(hangars, 0);
      ++carriers;
    }
    if (kind.shipType == EOwner::Suicider) {
      EXPECT_NE(model->GetComponent<SmartOnCollision>(), nullptr);
    }
  }
  EXPECT_GT(carriers, 0);

  const auto* shop = engine::Resources::Load<ScriptableModulesShop>(ScriptableModulesShop::kPath);
  ASSERT_NE(shop, nullptr);
  for (ShipModule* module : const_cast<ScriptableModulesShop*>(shop)->Modules()) {
    EXPECT_GT(module->credits, 0) << module->gameObject()->name;
    EXPECT_GT(module->crystals, 0) << module->gameObject()->name;
  }
}

}  // namespace spacetd::test
