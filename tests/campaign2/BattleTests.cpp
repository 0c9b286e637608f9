// Second-campaign battles: chapter budgets and waves, the round director, the turret bots'
// priorities, worms and structures, and the enemy generator's repeatability.
#include <algorithm>
#include <set>

#include "campaign2/BotPriority.h"
#include "core/PlayerController.h"
#include "platform/engine/Time.h"
#include "campaign2/C2Profile.h"
#include "campaign2/EnemyGenerator.h"
#include "campaign2/SmartBot.h"
#include "campaign2/SmartExplosion.h"
#include "campaign2/SmartShip.h"
#include "campaign2/SmartSpawner.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/JsonReader.h"
#include "Campaign2Fixture.h"

namespace spacetd::test {
namespace {

class BattleTest : public Campaign2Test {};

C2Profile Chapter(const nlohmann::json& extra) {
  nlohmann::json json = {{"name", "T"}, {"listShips", nlohmann::json::array({{{"shipType", "Fighter"}, {"shipPoints", 4}}})}};
  if (extra.is_object()) json.update(extra);
  C2Profile chapter;
  chapter.Load(engine::JsonReader(json, "T.json"));
  return chapter;
}

TEST_F(BattleTest, RoundBudgetsGrowByRound) {
  C2Profile chapter = Chapter({});
  chapter.InitRound(0);
  EXPECT_EQ(chapter.RoundPoints, 250);
  EXPECT_EQ(chapter.WavePoints, 40);
  EXPECT_EQ(chapter.MinActiveShips, 10);
  EXPECT_EQ(chapter.MaxActiveShips, 25);
  EXPECT_EQ(chapter.ShipLevel, 10);
  chapter.InitRound(10);
  EXPECT_EQ(chapter.RoundPoints, 350);
  EXPECT_EQ(chapter.WavePoints, 60);
  EXPECT_EQ(chapter.MinActiveShips, 15);
  EXPECT_EQ(chapter.MaxActiveShips, 35);
  EXPECT_EQ(chapter.ShipLevel, 15);
}

TEST_F(BattleTest, WaveSizesFollowPointsAndLimits) {
  struct Case {
    int minLimit, maxLimit, low, high;
  };
  for (Case c : {Case{0, 0, 6, 10}, Case{0, 8, 5, 8}, Case{7, 0, 7, 10}}) {
    C2Profile chapter = Chapter({});
    chapter.listShips[0].minLimit = c.minLimit;
    chapter.listShips[0].maxLimit = c.maxLimit;
    std::set<int> seen;
    for (int round = 0; round < 60; ++round) {
      chapter.InitRound(0);
      chapter.MyRandom = std::make_unique<engine::SeededRandom>(round);
      chapter.listShips[0].SetRandom(chapter.MyRandom.get());
      chapter.listShips[0].profile = &chapter;
      chapter.listShips[0].InitWave();
      seen.insert(chapter.listShips[0].shipsAmount);
    }
    EXPECT_EQ(*seen.begin(), c.low) << c.minLimit << "/" << c.maxLimit;
    EXPECT_EQ(*seen.rbegin(), c.high) << c.minLimit << "/" << c.maxLimit;
  }
}

TEST_F(BattleTest, AKindNeverRepeatsWhileAnotherIsEligibleAndSeedsRepeat) {
  nlohmann::json kinds = nlohmann::json::array({{{"shipType", "Fighter"}, {"chanceToSpawn", 5}},
                                                {{"shipType", "Frigate"}}, {{"shipType", "Cruiser"}, {"minRound", 3}}});
  auto draw = [&] {
    C2Profile chapter = Chapter({{"listShips", kinds}, {"spawnSeed", 9}});
    chapter.InitRound(1);
    for (auto& kind : chapter.listShips) kind.profile = &chapter;
    std::vector<EOwner> waves;
    const C2ShipProfile* previous = nullptr;
    for (int i = 0; i < 30; ++i) waves.push_back((previous = chapter.GetRandomWave(previous))->shipType);
    return waves;
  };
  std::vector<EOwner> waves = draw();
  for (size_t i = 1; i < waves.size(); ++i) EXPECT_NE(waves[i], waves[i - 1]);
  EXPECT_EQ(std::count(waves.begin(), waves.end(), EOwner::Cruiser), 0);  // not before round 3
  EXPECT_EQ(waves, draw());
}

TEST_F(BattleTest, ChaptersThatCannotFieldAWaveAreRefused) {
  for (nlohmann::json bad : {nlohmann::json{{"listShips", nlohmann::json::array()}},
                             nlohmann::json{{"listShips", nlohmann::json::array({{{"shipType", "Fighter"}, {"shipPoints", 0}}})}}}) {
    try {
      Chapter(bad);
      ADD_FAILURE() << bad.dump();
    } catch (const engine::AssetError& error) {
      EXPECT_NE(std::string(error.what()).find("listShips"), std::string::npos) << error.what();
    }
  }
}

TEST_F(BattleTest, ModuleLimitRisesWithRounds) {
  C2Profile chapter = Chapter({{"enabledUpdateMaxPlayerModules", true}});
  for (auto [round, limit] : {std::pair{0, 5}, {29, 5}, {30, 6}, {60, 7}, {90, 8}, {200, 8}}) EXPECT_EQ(chapter.MaxModules(round), limit);
}

TEST_F(BattleTest, AdaptiveRulesAndEaseLevel) {
  SmartSpawner director;
  director.listHpAdjust = {{0.9f, 1.1f, 1.2f, 0}, {0.0f, 0.5f, 0.5f, 0}};
  for (SmartParam1& row : director.listHpAdjust) row.Init();
  director.SetAdjust(2);
  EXPECT_FLOAT_EQ(director.listHpAdjust[0].maxPercent, 0.9f * 1.025f * 1.025f);
  director.DecreaseDifficult();
  EXPECT_EQ(director.adjustLevel, 2);
}

TEST_F(BattleTest, ASeededRoundRepeatsAndTheBotsAloneWinIt) {
  LoadScene();
  SmartSpawner* director = SmartSpawner::Instance();
  ASSERT_NE(director, nullptr);
  Campaign().butWarp();
  Seconds(4.9);
  EXPECT_EQ(director->spawnedShips, 0);  // the first ship comes at 5 s
  Seconds(0.5);
  EXPECT_GT(director->spawnedShips, 0);
  for (int i = 0; i < 120 && director->roundRunning; ++i) Seconds(1);
  EXPECT_FALSE(director->roundRunning);
  EXPECT_LE(director->campaign->RoundPoints, 0);
  EXPECT_EQ(director->LiveCount(), 0);
}

TEST_F(BattleTest, BotPrioritiesOrderTheDirectorsLists) {
  LoadScene();
  SmartSpawner* director = SmartSpawner::Instance();
  SmartBot bot;
  BotPriority defaults;
  defaults.SetDefaultValues();
  bot.OnPriorityUpdate(defaults.GetPriorityList());
  ASSERT_EQ(bot.priorityLists.size(), 7u);
  EXPECT_EQ(bot.priorityLists.front(), &director->listStructures);
  EXPECT_EQ(bot.priorityLists.back(), &director->listFighters);
  bot.OnPriorityUpdate({2, 0, 0, 0, 0, 0, 1});
  EXPECT_EQ(bot.priorityLists, (std::vector<const SmartShipList*>{&director->listStructures, &director->listFighters}));
  bot.OnPriorityUpdate({1, 1, 0, 0, 0, 0, 0});  // a taken value: the first class keeps it
  EXPECT_EQ(bot.priorityLists, (std::vector<const SmartShipList*>{&director->listFighters}));
  EXPECT_EQ(bot.PriorityOf(EOwner::Frigate), 0);
}

TEST_F(BattleTest, GeneratorRepeatsBySeedAndLeavesTheRandomStateAlone) {
  LoadScene();
  EnemyGenerator* generator = EnemyGenerator::Instance();
  ASSERT_NE(generator, nullptr);
  auto build = [&](int seed) {
    engine::Random::State before = engine::Random::GetState();
    generator->SaveRandomState();
    generator->SetSeed(seed);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
      SmartShip* ship = generator->GenerateShip(EOwner::Frigate, i, 1, true);
      generator->MountWeapons(*ship);
      for (int c = 0; c < ship->transform()->childCount(); ++c) {
        engine::Transform* child = ship->transform()->GetChild(c);
        names.push_back(child->gameObject()->name + "@" + std::to_string(child->localPosition().z));
      }
      names.push_back("turrets " + std::to_string(ship->listTurrets.size()));
      EXPECT_FALSE(ship->listTurrets.empty());
      engine::DestroyImmediate(ship->gameObject());
    }
    generator->RestoreRandomState();
    EXPECT_EQ(engine::Random::GetState(), before);
    return names;
  };
  EXPECT_EQ(build(5), build(5));
  EXPECT_NE(build(5), build(6));
}

TEST_F(BattleTest, WormCellsExplodeOutwardAndANoCellKillStaysInRange) {
  LoadScene();
  EnemyGenerator* generator = EnemyGenerator::Instance();
  for (int hitCell : {3, -1}) {
    SmartShip* ship = generator->CopyPrefab("Worm");
    auto* worm = dynamic_cast<SmartWorm*>(ship);
    ASSERT_NE(worm, nullptr);
    ship->SetHull(10);
    ship->gameObject()->SetActive(true);
    engine::Collider* cell = hitCell >= 0 ? worm->listCollider[static_cast<size_t>(hitCell)].Get() : nullptr;
    float start = engine::Time::time();
    worm->AddDamage(EOwner::Player, EDamageType::Hit, 100, cell);
    for (int i = 0; i < 180 && worm->explosions.size() < 10; ++i) Frames(1);
    ASSERT_EQ(worm->explosions.size(), 10u);
    float last = worm->explosions.back().second - start;
    if (hitCell == 3) {
      EXPECT_EQ(worm->explosions[0].first, 3);
      EXPECT_NEAR(last, 1.2f, 0.15f);  // cell 9, six steps of 0.2 s after the kill
    } else {
      EXPECT_EQ(worm->explosions[0].first, 0);  // one chain from the head
      EXPECT_NEAR(last, 1.8f, 0.2f);
    }
    EXPECT_TRUE(ship->gameObject()->activeSelf());
    Seconds(1.2);
    EXPECT_FALSE(ship->gameObject()->activeSelf());  // about 1 s after the last cell
    engine::DestroyImmediate(ship->gameObject());
  }
}

TEST_F(BattleTest, AFarStructureVanishesWithoutWreckOrBounty) {
  LoadScene();
  SmartShip* ship = EnemyGenerator::Instance()->CopyPrefab("Outpost");
  ASSERT_NE(ship, nullptr);
  ship->transform()->SetPosition(Ship().transform()->position() + engine::Vector3(0, 0, 400));
  int credits = PlayerController::RoundCredits;
  ship->gameObject()->SetActive(true);
  Seconds(1.2);
  EXPECT_FALSE(ship->gameObject()->activeSelf());
  EXPECT_EQ(PlayerController::RoundCredits, credits);
  EXPECT_EQ(ship->GetComponent<SmartShipExploder>()->wrecks, 0);
  EXPECT_EQ(ship->target.Get(), nullptr);  // cleared when switched off
}

}  // namespace
}  // namespace spacetd::test
