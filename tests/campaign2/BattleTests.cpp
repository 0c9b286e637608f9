// Second-campaign battles: chapter budgets and waves, the round director, the turret bots'
// priorities, worms and structures, and the enemy generator's repeatability.
#include <algorithm>
#include <set>

#include "campaign2/BotPriority.h"
#include "rounds/PlayerController.h"
#include "platform/render/MeshRenderer.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Physics.h"
#include "campaign2/TurretSpot.h"
#include "core/UpgradeTurret.h"
#include "campaign2/ShipModule.h"
#include "platform/engine/Time.h"
#include "campaign2/C2Profile.h"
#include "campaign2/EnemyGenerator.h"
#include "campaign2/SmartAvoider.h"
#include "campaign2/SmartBot.h"
#include "campaign2/SmartExplosion.h"
#include "campaign2/SmartShip.h"
#include "campaign2/SmartStates.h"
#include "campaign2/SpaceProfile.h"
#include "campaign2/SmartSpawner.h"
#include "platform/storage/JsonReader.h"
#include "Campaign2Fixture.h"

namespace spacetd::test {
namespace {

// Exercises the parts of a second-campaign battle at two levels. Some tests fill a profile, state
// or mover by hand and call it directly; the others call LoadScene first, because the director,
// the generator and the player's ship are then fetched through their Instance() calls. Battle time
// advances in simulated frames of 1/60 s through Frames and Seconds, so the time windows checked
// here are game time. Chapter builds a small chapter from JSON, EnemyAt puts one motionless enemy
// at a point, and FirstBot finds a turret bot to drive. Random choices are pinned by fixed seeds
// or sampled with repeated draws.
class BattleTest : public Campaign2Test {};

// Starts from a chapter with one kind, a Fighter of 4 points, and lays extra over it key by key. A
// listShips in extra therefore replaces the Fighter instead of adding to it. Chapter({}) passes a
// null JSON value, which is not an object, so the defaults stay.
C2Profile Chapter(const nlohmann::json& extra) {
  nlohmann::json json = {{"name", "T"}, {"listShips", nlohmann::json::array({{{"shipType", "Fighter"}, {"shipPoints", 4}}})}};
  if (extra.is_object()) json.update(extra);
  C2Profile chapter;
  chapter.Load(engine::JsonReader(json, "T.json"));
  return chapter;
}

// Round 0 pins the base values and round 10 the growth: ten rounds add 100 round points, 20 wave
// points, 5 to the minimum and 10 to the maximum of live ships, and 5 ship levels.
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

// With 40 wave points and 4 points per ship, a wave holds at most 40 / 4 = 10 ships. A limit of 0
// leaves that side open. A maximum of 8 lowers both ends of the range, from 6..10 to 5..8, while a
// minimum of 7 lifts just the low end.
TEST_F(BattleTest, WaveSizesFollowPointsAndLimits) {
  struct Case {
    int minLimit, maxLimit, low, high;
  };
  for (Case c : {Case{0, 0, 6, 10}, Case{0, 8, 5, 8}, Case{7, 0, 7, 10}}) {
    C2Profile chapter = Chapter({});
    chapter.listShips[0].minLimit = c.minLimit;
    chapter.listShips[0].maxLimit = c.maxLimit;
    std::set<int> seen;
    // The sizes are random, so sixty seeds are sampled and the smallest and largest are compared.
    // Both ends must really turn up, not merely be respected; as the seeds are fixed, the outcome
    // is the same on every run.
    for (int round = 0; round < 60; ++round) {
      chapter.InitRound(0);
      // The kind gets a bare pointer to the generator that the chapter holds. Replacing the
      // generator lets go of the one from the pass before, so SetRandom has to follow before
      // InitWave draws from it.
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
  // At round 1 the Cruiser is still locked by its minRound of 3, which leaves two eligible kinds.
  // Barring repeats then forces strict alternation, even though the Fighter has a chanceToSpawn of
  // 5.
  nlohmann::json kinds = nlohmann::json::array({{{"shipType", "Fighter"}, {"chanceToSpawn", 5}},
                                                {{"shipType", "Frigate"}}, {{"shipType", "Cruiser"}, {"minRound", 3}}});
  auto draw = [&] {
    C2Profile chapter = Chapter({{"listShips", kinds}, {"spawnSeed", 9}});
    chapter.InitRound(1);
    // The kinds point back to their chapter, so the pointer is set on this local copy, after
    // Chapter has returned it.
    for (auto& kind : chapter.listShips) kind.profile = &chapter;
    std::vector<EOwner> waves;
    const C2ShipProfile* previous = nullptr;
    // Each pick is fed back as the kind to avoid next, and the first call gets null because
    // nothing came before. The type is copied out, since the kinds themselves go away with the
    // local chapter.
    for (int i = 0; i < 30; ++i) waves.push_back((previous = chapter.GetRandomWave(previous))->shipType);
    return waves;
  };
  std::vector<EOwner> waves = draw();
  for (size_t i = 1; i < waves.size(); ++i) EXPECT_NE(waves[i], waves[i - 1]);
  EXPECT_EQ(std::count(waves.begin(), waves.end(), EOwner::Cruiser), 0);  // not before round 3
  EXPECT_EQ(waves, draw());
}

TEST_F(BattleTest, ModuleLimitRisesWithRounds) {
  C2Profile chapter = Chapter({{"enabledUpdateMaxPlayerModules", true}});
  // The limit is 5 plus one for every 30 full rounds, capped at 8. Rounds 29 and 30 check the
  // exact step; round 200 would give 5 + 6 = 11 without the cap.
  for (auto [round, limit] : {std::pair{0, 5}, {29, 5}, {30, 6}, {60, 7}, {90, 8}, {200, 8}}) EXPECT_EQ(chapter.MaxModules(round), limit);
}

TEST_F(BattleTest, AdaptiveRulesAndEaseLevel) {
  SmartSpawner director;
  director.listHpAdjust = {{0.9f, 1.1f, 1.2f, 0}, {0.0f, 0.5f, 0.5f, 0}};
  for (SmartParam1& row : director.listHpAdjust) row.Init();
  // Each level raises a row's threshold by 2.5 percent, compounded: two levels take 0.9 to 0.9 x
  // 1.025 x 1.025, about 0.9456.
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
  // Stops 0.1 s short of the first spawn; the next half second crosses it, at 5.4 s in all.
  // Together the two checks hold the delay to that narrow window.
  Seconds(4.9);
  EXPECT_EQ(director->spawnedShips, 0);  // the first ship comes at 5 s
  Seconds(0.5);
  EXPECT_GT(director->spawnedShips, 0);
  // Gives the round up to 120 more simulated seconds. No turret is aimed by hand here, so the
  // kills are left to the bots. If time runs out, roundRunning is still true and the next check
  // fails instead of the test hanging.
  for (int i = 0; i < 120 && director->roundRunning; ++i) Seconds(1);
  EXPECT_FALSE(director->roundRunning);
  // The check allows a value below zero, so the last wave may cost more than the points that were
  // left.
  EXPECT_LE(director->campaign->RoundPoints, 0);
  EXPECT_EQ(director->LiveCount(), 0);
}

TEST_F(BattleTest, BotPrioritiesOrderTheDirectorsLists) {
  LoadScene();
  SmartSpawner* director = SmartSpawner::Instance();
  // The bot stands alone, without a turret. Its priorityLists hold pointers to the director's own
  // lists, which is why the checks compare addresses and not the ships inside.
  SmartBot bot;
  BotPriority defaults;
  defaults.SetDefaultValues();
  bot.OnPriorityUpdate(defaults.GetPriorityList());
  ASSERT_EQ(bot.priorityLists.size(), 7u);
  EXPECT_EQ(bot.priorityLists.front(), &director->listStructures);
  EXPECT_EQ(bot.priorityLists.back(), &director->listFighters);
  // Each of the seven numbers is the rank of one class: 1 is searched first and 0 leaves the class
  // out. Here the fighters have rank 2 and the structures rank 1, so the structures come first and
  // the list has two entries.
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
  // Builds three frigates from one seed and returns a fingerprint of them: the name and z position
  // of each child, plus the turret count. The global random state is captured before
  // SaveRandomState and compared after RestoreRandomState, so a generator call that leaves the
  // shared sequence shifted shows up here.
  auto build = [&](int seed) {
    engine::Random::State before = engine::Random::GetState();
    generator->SaveRandomState();
    generator->SetSeed(seed);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
      SmartShip* ship = generator->GenerateShip(EOwner::Frigate, i, 1, true);
      // Weapons are mounted before the children are listed, so the fingerprint covers the mounting
      // as well as the hull parts.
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
  // Without this a generator that ignored its seed would pass the line above.
  EXPECT_NE(build(5), build(6));
}

// The worm has ten cells, 0 to 9, and records each explosion as a pair of cell and time. A kill at
// cell 3 spreads both ways, so the far end, six cells off, sets the length: 6 x 0.2 = 1.2 s. A
// kill without a collider starts at cell 0 and needs nine steps, 1.8 s.
TEST_F(BattleTest, WormCellsExplodeOutwardAndANoCellKillStaysInRange) {
  LoadScene();
  EnemyGenerator* generator = EnemyGenerator::Instance();
  for (int hitCell : {3, -1}) {
    SmartShip* ship = generator->CopyPrefab("Worm");
    auto* worm = dynamic_cast<SmartWorm*>(ship);
    ASSERT_NE(worm, nullptr);
    ship->SetHull(10);
    ship->gameObject()->SetActive(true);
    // The index -1 must not reach the list, where the cast to size_t would turn it into a huge
    // number; it becomes a null collider instead.
    engine::Collider* cell = hitCell >= 0 ? worm->listCollider[static_cast<size_t>(hitCell)].Get() : nullptr;
    float start = engine::Time::time();
    worm->AddDamage(EOwner::Player, EDamageType::Hit, 100, cell);
    // Waits at most 180 frames, 3 s, which leaves room for the longer chain of 1.8 s.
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
  // The ship is moved 400 units away before it is switched on, so it is never active near the
  // player.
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

namespace spacetd::test {
namespace {

TEST_F(BattleTest, ADeadShipLeavesOneDissolvingWreckAndALiveOneNone) {
  LoadScene();
  SmartSpawner* director = SmartSpawner::Instance();
  ASSERT_NE(director->campaign, nullptr);
  C2ShipProfile& kind = director->campaign->listShips.front();
  // The ship that is merely switched off goes first and must leave nothing behind. The wreck
  // searched for after the loop can then be credited to the killed one. The 1e6 damage is meant to
  // exceed any hull.
  for (bool kill : {false, true}) {
    kind.shipsAmount = 1;
    SmartShip* ship = kind.SpawnShip(10, 1);
    ASSERT_NE(ship, nullptr);
    ship->gameObject()->SetActive(true);
    if (kill)
      ship->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
    else
      ship->gameObject()->SetActive(false);
    EXPECT_EQ(ship->GetComponent<SmartShipExploder>()->wrecks, kill ? 1 : 0);
  }
  auto* wreck = engine::World::FindObjectOfType<SmartExplosion>();
  ASSERT_NE(wreck, nullptr);
  Seconds(0.5);
  EXPECT_NEAR(wreck->SliceAmount(), 0.5f, 0.06f);
  // Every renderer of the wreck's modules must share the wreck's one material, which lets a single
  // slice value dissolve them together. Renderers under a SmartLifetime are exempt.
  for (const auto& module : wreck->listModules)
    for (engine::MeshRenderer* renderer : module->GetComponentsInChildren<engine::MeshRenderer>())
      if (!renderer->GetComponentInParent<SmartLifetime>()) {
        EXPECT_EQ(renderer->sharedMaterial(), wreck->myMaterial);
      }
  Seconds(0.3);
  EXPECT_FLOAT_EQ(wreck->SliceAmount(), 1);
  Seconds(2.4);
  EXPECT_FALSE(wreck->gameObject()->activeSelf());
}

}  // namespace
}  // namespace spacetd::test

namespace spacetd::test {
namespace {

// A live enemy of the chapter's first kind, held still at a point.
SmartShip* EnemyAt(const engine::Vector3& at) {
  C2ShipProfile& kind = SmartSpawner::Instance()->campaign->listShips.front();
  kind.shipsAmount = 1;
  SmartShip* ship = kind.SpawnShip(1000, 0);
  // The ship is spawned here directly instead of by the director's waves, so it is tied to the
  // director by hand, before it becomes active.
  ship->InitSpawner(SmartSpawner::Instance());
  // A running animator could move the ship off the point where the test puts it. Not every ship
  // need have one, hence the null check.
  if (auto* animator = ship->GetComponent<engine::Animator>()) animator->SetEnabled(false);
  ship->transform()->SetPosition(at);
  ship->gameObject()->SetActive(true);
  return ship;
}

// Walks the modules and their spots in order and returns the first turret that carries a SmartBot.
// Empty spots and spots without a turret are passed over. The result is null if there is none, so
// callers assert on it before use.
SmartBot* FirstBot() {
  for (ShipModule* module : ModuleController::Instance()->Modules())
    for (const auto& spot : module->listSpots)
      if (spot && spot->turret)
        if (auto* bot = spot->turret->GetComponent<SmartBot>()) return bot;
  return nullptr;
}

TEST_F(BattleTest, ALeftSpotNeverTargetsTheRightSide) {
  LoadScene();
  SmartBot* bot = FirstBot();
  ASSERT_NE(bot, nullptr);
  TurretSpot* spot = bot->GetComponentInParent<TurretSpot>();
  spot->targetSide = EEnemySide::Left;
  engine::Transform& hull = *Ship().transform();
  SmartShip* right = EnemyAt(hull.position() + hull.right() * 80.0f);
  // The choice among suitable targets is random, so one null answer would prove little; the
  // question is asked twenty times.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bot->GetPriorityTarget(), nullptr);
  SmartShip* left = EnemyAt(hull.position() - hull.right() * 80.0f);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bot->GetPriorityTarget(), left);
  spot->targetSide = EEnemySide::None;
  std::set<SmartShip*> any;
  // With no side set, both ships are suitable. Forty draws are collected in a set, which must end
  // up holding exactly the two.
  for (int i = 0; i < 40; ++i) any.insert(bot->GetPriorityTarget());
  EXPECT_EQ(any, (std::set<SmartShip*>{left, right}));
}

// Three blocked rays are tolerated, each raising the counter while the bot keeps aiming. The
// fourth resets the counter to 0 and makes the bot choose a target again.
TEST_F(BattleTest, TheFourthBlockedRayChoosesAgain) {
  LoadScene();
  SmartBot* bot = FirstBot();
  ASSERT_NE(bot, nullptr);
  bot->GetComponentInParent<TurretSpot>()->targetSide = EEnemySide::None;
  engine::Transform* barrel = bot->transform();
  SmartShip* enemy = EnemyAt(barrel->position() + engine::Vector3(0, 60, 0));
  // A wall on layer 11 between the barrel and the enemy.
  engine::GameObject* wall = engine::GameObject::Create("Wall");
  wall->SetLayer(11);
  wall->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
  wall->transform().SetPosition(barrel->position() + engine::Vector3(0, 30, 0));
  // Hands the wall's new position to the physics world at once. No frame runs before the first
  // ray, which could otherwise miss the wall.
  engine::Physics::SyncTransforms();
  bot->targetShip = enemy;
  bot->GoToAim();
  for (int ray = 1; ray <= 3; ++ray) {
    EXPECT_FALSE(bot->CheckSeeTarget());
    EXPECT_EQ(bot->raycastCounter, ray);
    EXPECT_EQ(bot->status, BotStatus::Aiming);
  }
  enemy->gameObject()->SetActive(false);  // nothing left to choose: the fourth ray sends it idle
  EXPECT_FALSE(bot->CheckSeeTarget());
  EXPECT_EQ(bot->raycastCounter, 0);
  EXPECT_EQ(bot->status, BotStatus::Idle);
  engine::DestroyImmediate(wall);
}

TEST_F(BattleTest, ABetterFrigateReplacesAFighterWithinTheRescan) {
  LoadScene();
  SmartBot* bot = FirstBot();
  ASSERT_NE(bot, nullptr);
  bot->GetComponentInParent<TurretSpot>()->targetSide = EEnemySide::None;
  SmartSpawner* director = SmartSpawner::Instance();
  C2Profile* chapter = director->campaign;
  ASSERT_GE(chapter->listShips.size(), 2u);
  SmartShip* fighter = EnemyAt(Ship().transform()->position() + engine::Vector3(0, 60, 0));
  ASSERT_EQ(fighter->shipType, EOwner::Fighter);
  bot->targetShip = fighter;
  bot->GoToAim();
  // Aiming at a fighter starts a repeated scan for something better, and that scan is what the
  // rest of the test waits on.
  EXPECT_TRUE(bot->scanFighterRunning);
  C2ShipProfile& frigates = chapter->listShips[1];
  frigates.shipsAmount = 1;
  SmartShip* frigate = frigates.SpawnShip(1000, 0);
  frigate->InitSpawner(director);
  if (auto* animator = frigate->GetComponent<engine::Animator>()) animator->SetEnabled(false);
  // The frigate stands about 73 units from the ship and the fighter 60, so closeness cannot
  // explain the switch; the class has to.
  frigate->transform()->SetPosition(Ship().transform()->position() + engine::Vector3(0, 70, 20));
  frigate->gameObject()->SetActive(true);
  float start = engine::Time::time();
  while (bot->targetShip.Get() != frigate && engine::Time::time() - start < 8) Frames(1);
  float taken = engine::Time::time() - start;
  EXPECT_EQ(bot->targetShip.Get(), frigate);
  // The time is bounded on both sides: the bot must neither drop the fighter at once nor hold on
  // to it past the rescan. The loop gives up at 8 s, so a bot that stays on the fighter fails and
  // does not hang.
  EXPECT_GE(taken, 2.4f);
  EXPECT_LE(taken, 7.6f);
}

}  // namespace
}  // namespace spacetd::test

namespace spacetd::test {
namespace {

TEST_F(BattleTest, TheDirectorKeepsLiveShipsBetweenItsBoundsAndScalesHulls) {
  LoadScene();
  SmartSpawner* director = SmartSpawner::Instance();
  Campaign().butWarp();
  Frames(2);
  C2Profile* chapter = director->campaign;
  // InitRound writes these same fields, so they are overridden once the round is under way. The
  // small numbers make the director reach both bounds within a short round.
  chapter->RoundPoints = 40;
  chapter->MaxActiveShips = 4;
  chapter->MinActiveShips = 1;
  int waves = 0;
  bool capped = false, drained = false;
  float firstHull = -1;
  for (int frame = 0; frame < 60 * 90 && director->roundRunning; ++frame) {
    // Taken before the frame runs, because the frame that starts a wave may also add its ships and
    // hide the count the director decided on.
    int liveBefore = director->LiveCount();
    Frames(1);
    if (firstHull < 0 && !director->listActive.empty()) firstHull = director->listActive.front()->Hull;
    if (director->waveCounter != waves) {
      waves = director->waveCounter;
      EXPECT_LT(liveBefore, chapter->MaxActiveShips) << "wave " << waves;
      // The two bounds work as a latch. Once 4 ships are live, no wave may start until the count
      // has fallen to 1; dropping to 3 or 2 is not enough. Both flags are cleared at each new
      // wave, so every gap between waves is judged by itself.
      if (capped) {
        EXPECT_TRUE(drained) << "wave " << waves << " came before the live ships drained";
      }
      capped = drained = false;
    }
    if (director->LiveCount() >= chapter->MaxActiveShips) capped = true;
    if (capped && director->LiveCount() <= chapter->MinActiveShips) drained = true;
  }
  // With a single wave the checks between waves would have had nothing to compare.
  EXPECT_GE(waves, 2);
  const C2ShipProfile* first = nullptr;
  // The first kind is random, so the hull is matched against each one: a base hull of 100, for
  // instance, would have to appear as 102.
  for (const C2ShipProfile& kind : chapter->listShips)
    if (std::abs(firstHull - kind.baseHealth * 1.02f) < 1e-3f) first = &kind;
  EXPECT_NE(first, nullptr) << "the first ship's hull " << firstHull << " is no kind's base hull times 1.02";
}

TEST_F(BattleTest, SpawnPointsStayAtLeast250UnitsOut) {
  LoadScene();
  SmartSpawner* director = SmartSpawner::Instance();
  engine::Vector3 centre = Ship().transform()->position();
  // The offset (60, 0, 80) has length 100 and direction (0.6, 0, 0.8). Pushed out to 250 it
  // becomes (150, 0, 200). The dot product of 1 shows that the distance changed and the direction
  // did not.
  engine::Vector3 near = centre + engine::Vector3(60, 0, 80);  // 100 units out
  engine::Vector3 pushed = director->PushOut(near);
  EXPECT_NEAR(engine::Vec3::Magnitude(pushed - centre), 250, 1e-3f);
  EXPECT_NEAR(engine::Vec3::Dot(engine::Vec3::Normalized(pushed - centre), engine::Vector3(0.6f, 0, 0.8f)), 1, 1e-5f);
  engine::Vector3 far = centre + engine::Vector3(0, 0, 400);
  EXPECT_EQ(director->PushOut(far), far);
}

// SpeedAt takes the squared distance. The four values fit a factor of squared distance / 10000,
// held between 1 and 4: 150 units give 22500 / 10000 = 2.25, while 50 units would give 0.25 and
// stay at 1.
TEST_F(BattleTest, ProfileFlightSpeedsUpWithDistanceAndCaps) {
  SmartBehaviour2 state;
  state.maxSpeed = 10;
  EXPECT_FLOAT_EQ(state.SpeedAt(50 * 50), 10);
  EXPECT_FLOAT_EQ(state.SpeedAt(150 * 150), 10 * 2.25f);
  EXPECT_FLOAT_EQ(state.SpeedAt(200 * 200), 40);  // 4 times, the cap
  EXPECT_FLOAT_EQ(state.SpeedAt(400 * 400), 40);
}

TEST_F(BattleTest, ASeededSkyRepeatsAndLeavesTheRandomStateAlone) {
  auto pick = [](int seed) {
    SpaceObjectsProfile profile;
    nlohmann::json json = {{"flares", {{{"color", "#FF0000"}}, {{"color", "#00FF00"}}, {{"color", "#0000FF"}}}},
                           {"randomObjects", {{{"name", "A"}}, {{"name", "B"}}, {{"name", "C"}}, {{"name", "D"}}}},
                           {"obligatoryObjects", {{{"name", "Sun"}}}},
                           {"minSelectedObjects", 2},
                           {"maxSelectedObjects", 3}};
    profile.Load(engine::JsonReader(json, "P.json"));
    engine::Random::State before = engine::Random::GetState();
    profile.Initialize(seed);
    EXPECT_EQ(engine::Random::GetState(), before);
    std::vector<std::string> names;
    for (const SpaceObjectTemplate* object : profile._selectedSpaceObjects) names.push_back(object->name);
    // The obligatory object comes after the random picks, so two or three picks make three or four
    // names. The set comparison below rules out the same object being picked twice.
    EXPECT_EQ(names.back(), "Sun");
    EXPECT_GE(names.size(), 3u);
    EXPECT_LE(names.size(), 4u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // The red component alone tells the red flare from the other two; green and blue look the same
    // in this fingerprint.
    names.push_back(std::to_string(profile._selectedFlare.Color.r));
    return names;
  };
  EXPECT_EQ(pick(7), pick(7));
  std::set<std::vector<std::string>> different;
  // One pair of seeds could agree by chance, so twelve are tried and at least two different skies
  // are required.
  for (int seed = 0; seed < 12; ++seed) different.insert(pick(seed));
  EXPECT_GT(different.size(), 1u);
}

TEST_F(BattleTest, RandomSpaceProfilesSwitchByGenerationAndNeverRepeatInARow) {
  RandomSpaceProfile random;
  std::vector<std::unique_ptr<SpaceProfile>> owned;
  // The list takes bare pointers, so the profiles are kept alive in owned for the length of the
  // test.
  for (int i = 0; i < 3; ++i) random.profiles.push_back(owned.emplace_back(std::make_unique<SpaceProfile>()).get());
  random._spaceSeed = 5;
  random.randomizeEveryRound = 10;
  EXPECT_EQ(random.Generation(9), 0);
  EXPECT_EQ(random.Generation(10), 1);
  int sub = 0, previous = random.Choose(0, sub);
  for (int generation = 1; generation < 12; ++generation) {
    int chosen = random.Choose(generation, sub);
    EXPECT_NE(chosen, previous) << generation;
    previous = chosen;
  }
  int again = 0;
  // Generation 4 is asked for twice, after later generations have already been chosen. The answer
  // and the value written to sub must depend on the seed and the generation, not on the calls made
  // before.
  EXPECT_EQ(random.Choose(4, sub), random.Choose(4, again));
  EXPECT_EQ(sub, again);
}

}  // namespace
}  // namespace spacetd::test

namespace spacetd::test {
namespace {

TEST_F(BattleTest, TheCruiseMoverAvoidsObstaclesAndCoastsToAStopOnDefeat) {
  engine::GameObject* ship = engine::GameObject::Create("Mover");
  auto* mover = ship->AddComponent<SmartAvoider>();
  engine::GameObject* rock = engine::GameObject::Create("Rock");
  rock->SetLayer(8);
  rock->AddComponent<engine::SphereCollider>()->SetRadius(1);
  rock->transform().SetPosition({50, 0, 0});  // half the sensing radius
  engine::Physics::SyncTransforms();
  mover->CheckCollisions();
  engine::Vector3 away = mover->CalcAvoidance();
  // The rock sits at half the sensing radius, and 1 - 0.5 x 0.5 = 0.75 matches the expected
  // strength. The negative x points away from it.
  EXPECT_NEAR(engine::Vec3::Magnitude(away), 0.75f, 1e-4f);
  EXPECT_LT(away.x, 0);
  // A win leaves the speed at 10. A defeat takes off about 5 a second, so it is near 5 after 1 s
  // and exactly 0 after 2.1 s, without running below zero.
  mover->OnEnd(EEndType::Win);
  EXPECT_FLOAT_EQ(mover->locSpeed, 10);
  mover->OnEnd(EEndType::Defeat);
  Seconds(1);
  EXPECT_NEAR(mover->locSpeed, 5, 0.6f);
  Seconds(1.1);
  EXPECT_EQ(mover->locSpeed, 0);
  EXPECT_TRUE(mover->stopped);
}

}  // namespace
}  // namespace spacetd::test

namespace spacetd::test {
namespace {

// A ship that no turret of the player's ship can reach comes nearer by steps, and once as near as
// it goes moves to the other side, so that no round waits for ever on a ship out of range.
TEST_F(BattleTest, AShipNoTurretReachesClosesInAndABotPrefersTargetsInReach) {
  LoadScene();
  SmartSpawner* director = SmartSpawner::Instance();
  SmartBot* bot = FirstBot();
  ASSERT_NE(bot, nullptr);
  float reach = bot->Reach();
  // The near ship is placed 10 units inside the reach, so a reach above 20 keeps it well clear of
  // the barrel.
  ASSERT_GT(reach, 20);
  engine::Transform& hull = *Ship().transform();
  SmartShip* far = EnemyAt(hull.position() + engine::Vector3(0, 1000, 0));
  SmartShip* near = EnemyAt(bot->transform()->position() + engine::Vector3(0, reach - 10, 0));
  EXPECT_FALSE(bot->InReach(far));
  EXPECT_TRUE(bot->InReach(near));

  // 8 s out of reach per step: 0.7, 0.49, 0.343, then the floor 0.25, then a flip of side.
  const float scales[] = {1, 1, 0.7f, 0.7f, 0.49f, 0.49f, 0.343f, 0.343f, 0.25f, 0.25f, 0.25f};
  // The scale is read before each call, so entry n holds after 4n seconds and each value appears
  // twice. The step after 0.343 would be 0.2401 and stops at 0.25. At 40 s the scale can shrink no
  // further and the side flips, once within the 44 s.
  for (int step = 0; step < 11; ++step) {
    EXPECT_NEAR(far->postScale, scales[step], 1e-4f) << "after " << step * 4 << " s";
    // The elapsed time is passed in and no frame runs, so the far ship does not actually move and
    // stays out of reach for the whole loop.
    director->CheckReach(4);
  }
  EXPECT_EQ(far->postSideFlips, 1);
  EXPECT_EQ(near->postScale, 1);
  EXPECT_EQ(near->unreachedTime, 0);

  // Whichever side the spot covers, the ship in reach is chosen over the one beyond it.
  bot->GetComponentInParent<TurretSpot>()->targetSide = EEnemySide::None;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bot->GetPriorityTarget(), near);
  near->gameObject()->SetActive(false);
  EXPECT_EQ(bot->GetPriorityTarget(), far);  // nothing in reach: the far one rather than none
}

// The scene's adaptive tables, read top down; the first row whose threshold the measure reaches
// applies:
//   hull share   >= 0.9: hulls x1.05, damage x1.05;  >= 0.6: x1, x1;  below: x0.92, x0.9
//   kill rate    >= 1.3: hulls x1.05, damage x1.03;  >= 0.7: x1, x1;  below: x0.95, x0.97
// (the kill rate is this stretch's damage per second over the previous stretch's).
TEST_F(BattleTest, AHealthyShipAndAQuickKillRateToughenTheNextShipsAndABatteredOneEasesThem) {
  LoadScene();
  SmartSpawner* director = SmartSpawner::Instance();
  ASSERT_NE(director, nullptr);
  ZHealth* health = Ship().Health();
  ASSERT_NE(health, nullptr);
  ASSERT_GT(health->MaxHealth(), 0);
  struct Case {
    float measure, hulls, damage;
  };
  for (Case c : {Case{1.0f, 1.05f, 1.05f}, Case{0.95f, 1.05f, 1.05f}, Case{0.75f, 1, 1}, Case{0.3f, 0.92f, 0.9f}}) {
    // The rows multiply these factors, so they go back to 1 before each case; otherwise the
    // results would build up from one case to the next.
    director->healthFactor = director->damageFactor = 1;
    health->SetHealth(c.measure * health->MaxHealth());
    director->AdjustByHealth();
    EXPECT_NEAR(director->playerHealth, c.measure, 1e-5f);
    EXPECT_FLOAT_EQ(director->healthFactor, c.hulls) << "hull share " << c.measure;
    EXPECT_FLOAT_EQ(director->damageFactor, c.damage) << "hull share " << c.measure;
  }

  // 100 damage a second before; over the last 2 s the player destroyed 2 x 100 x rate.
  for (Case c : {Case{2.0f, 1.05f, 1.03f}, Case{1.0f, 1, 1}, Case{0.5f, 0.95f, 0.97f}}) {
    director->healthFactor = director->damageFactor = 1;
    // Sets up one stretch by hand. With a rate of 2, 400 damage over 2 s is 200 a second, twice
    // the previous 100, which reaches the 1.3 row.
    director->prevDPS = 100;
    director->prevTime = engine::Time::time() - 2;
    director->shipDamage = 200 * c.measure;
    director->AdjustByDPS();
    EXPECT_NEAR(director->dpsFactor, c.measure, 1e-3f);
    EXPECT_FLOAT_EQ(director->healthFactor, c.hulls) << "kill rate " << c.measure;
    EXPECT_FLOAT_EQ(director->damageFactor, c.damage) << "kill rate " << c.measure;
  }
}

}  // namespace
}  // namespace spacetd::test
