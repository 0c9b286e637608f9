// The warp-gate modes' rules in an offline room (this player is the master): the level numbers,
// wave sizes, the director's hold and its single end, the seeded gate ring, gates that die on a
// client only from the gate stream, the ship list's merge into mirrors and their smoothing, the
// rocket look-alikes and the hit ring, and the networked station.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "core/PlayerStats.h"
#include "core/Station.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeaponProjectile.h"
#include "enemies/BountyProfile.h"
#include "enemies/ChargeEngines.h"
#include "enemies/EnemyFixture.h"
#include "frontend/ConstantRotation2.h"
#include "multiplayer/IneBot.h"
#include "multiplayer/MatchAssets.h"
#include "multiplayer/NetAmmoItem.h"
#include "multiplayer/NetAmmoManager.h"
#include "multiplayer/NetScores.h"
#include "multiplayer/NetShip.h"
#include "multiplayer/NetStation.h"
#include "multiplayer/NetTurret.h"
#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "multiplayer/RoomSeed.h"
#include "multiplayer/ShipManager.h"
#include "multiplayer/SyncGates.h"
#include "multiplayer/WarpGate.h"
#include "multiplayer/WarpGatesSettings.h"
#include "multiplayer/WarpGatesSpawner.h"
#include "platform/engine/Log.h"
#include "platform/render/TrailRenderer.h"

namespace spacetd {
namespace {

// Sets up an offline room in which this player is the master, with a hub and a station. Tests
// about a client build mirror objects by hand instead of creating them through the network.
class WarpMatch : public test::EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    MatchAssets::Register();
    PeerDrops::Reset();
    engine::NetClient& client = Network::Client();
    // Offline mode has to be on before the room is created, and each request is followed by a
    // Service call before its result is relied on.
    ASSERT_TRUE(client.SetOfflineMode(true));
    client.Service();
    engine::RoomOptions options;
    options.customProperties = {{"m", int32_t(1)}};
    ASSERT_TRUE(client.CreateRoom(options));
    client.Service();
    ASSERT_TRUE(client.InRoom());
    hub = engine::GameObject::Create("Match")->AddComponent<LobbyManager>();
    LobbyManager::LobbyMode = ELobbyMode::WarpGates_2;
    engine::GameObject* body = engine::GameObject::Create("Station");
    // The object stays off while its fields are set, so the station wakes with its final health
    // and upgrade limits. The other builders here follow the same order.
    body->SetActive(false);
    station = body->AddComponent<Station>();
    station->maxHealth = 50000;
    station->destroyOnDeath = station->disableOnDeath = false;
    station->hull.isEnabled = true;
    station->hull.minValue = station->hull.maxValue = 50000;
    // Two hull levels and one repair level are the tops that the station test runs into.
    station->hull.maxLevel = 2;
    station->repair.maxLevel = 1;
    body->SetActive(true);
    hub->station = station;
    bounty.baseCredits = 100;
  }
  // The world goes first, while `bounty` still exists, because gates and ships hold its address.
  // The multipliers, the compression switch and the drop counts are static and would otherwise
  // carry over into the next test.
  void TearDown() override {
    engine::World::Reset();
    Network::ResetClient();
    LobbyManager::ResourceMultiplier = LobbyManager::ScoresMultiplier = 1;
    ShipList::CompressData = false;
    PeerDrops::Reset();
    EnemyTest::TearDown();
  }

  static void Run(float seconds) {
    // The added 0.5 rounds to the nearest frame count. Without it a quotient landing just below a
    // whole number would lose a frame: 0.88 s should be 44 frames, not 43.
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) engine::World::Frame(0.02);
  }
  // Tests the condition before each frame and once more after the last, so a condition that
  // already holds costs no frame and one met by the final frame still counts.
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
      if (done()) return true;
      engine::World::Frame(0.02);
    }
    return done();
  }

  engine::GameObject* GateTemplate() {
    engine::GameObject* object = engine::GameObject::Create("Gate");
    object->SetActive(false);
    object->SetTag("Enemy");
    auto* gate = object->AddComponent<WarpGate>();
    // 1000 health at level 0 and 500 more for each level, so a gate has 1500 at level 1.
    gate->hull = {1000, 500, false, 0};
    gate->bountyProfile = &bounty;
    // A dead gate is switched off but not destroyed, so tests can still look at it after its
    // death.
    gate->destroyOnDeath = false;
    gate->disableOnDeath = true;
    return object;
  }
  /// A spawner (with its mode's settings beside it) whose ring has `gates` gates.
  WarpGatesSpawner* MakeSpawner(int gates) {
    // The spawner builds its ring when it wakes, so the gate template and the number of gates must
    // be set before the object is switched on.
    engine::GameObject* object = engine::GameObject::Create("Settings");
    object->SetActive(false);
    object->AddComponent<WarpGatesSettings>();
    auto* spawner = object->AddComponent<WarpGatesSpawner>();
    spawner->prefabGate = GateTemplate();
    spawner->gatesAmount = gates;
    // Start value and growth per level: at level 3 rewards are 1 + 3 * 0.5 = 2.5 and, with the
    // next line, scores are 2 + 3 * 1 = 5.
    spawner->resourceMultiplier = {1, 0.5f, false, 0};
    spawner->scoresMultiplier = {2, 1, false, 0};
    object->SetActive(true);
    return spawner;
  }
  /// A ship template of one pool: a fighter with a bounty, and for `charging` an engine charger.
  engine::GameObject* ShipTemplate(bool charging = false) {
    SpaceShip* ship = MakeShip<FlockShip>("Pooled", {0, 0, 0}, true);
    ship->bountyProfile = &bounty;
    // Five seconds is long enough for the charging test to look again after one second and find
    // the charge still running.
    if (charging) ship->gameObject()->AddComponent<ChargeEngines>()->chargeTime = 5;
    ship->gameObject()->AddComponent<NetShip>();
    return ship->gameObject();
  }
  // A record's ship type is the index into this list, so type 1 is the charging ship. That pool
  // also has `syncData` set, and the charge flag travels in the record's data byte.
  std::vector<ShipPool> Pools() {
    std::vector<ShipPool> pools(2);
    pools[0].shipPrefab = ShipTemplate();
    pools[1].shipPrefab = ShipTemplate(true);
    pools[1].syncData = true;
    return pools;
  }
  /// The master's manager, as the network object the master makes.
  ShipManager* MasterManager() {
    // The registered callback outlives this function, so it shares ownership of the pools instead
    // of referring to a local.
    auto pools = std::make_shared<std::vector<ShipPool>>(Pools());
    ShipManager::RegisterTemplate([pools](ShipManager& m) { m.shipPools = *pools; });
    Network::Client().Instantiate(ShipManager::kTemplate, {}, {});
    return ShipManager::Instance();
  }
  /// A mirroring manager (not this peer's).
  ShipManager* ClientManager() {
    // Added straight to the world instead of through the client's Instantiate, so it is not an
    // object this peer made on the network and it takes its ships from received lists.
    engine::GameObject* object = engine::GameObject::Create("ShipManager");
    object->SetActive(false);
    auto* manager = object->AddComponent<ShipManager>();
    manager->shipPools = Pools();
    object->SetActive(true);
    return manager;
  }
  static ShipData Record(uint16_t id, engine::Vector3 at, uint8_t type = 0, uint8_t health = 100) {
    ShipData record;
    record.shipId = id;
    record.shipType = type;
    record.pos = at;
    record.health = health;
    return record;
  }

  LobbyManager* hub = nullptr;
  Station* station = nullptr;
  BountyProfile bounty;
};

// [SECTION] Levels, waves and the director

TEST_F(WarpMatch, LevelNumbersGrowWithTheLevelUpToTheirCaps) {
  WarpGatesSpawner* spawner = MakeSpawner(2);
  struct Case {
    int level, floor, ceiling;
    float points, reward, scores;
  };
  // The floor follows 5 + 2 per level and stops at 15, the ceiling 10 + 4 per level and stops at
  // 30. At level 3 that is 11 and 22; at level 10 it would be 25 and 50, so both caps apply. The
  // points, 30 + 5 per level, are still growing there, to 80.
  for (Case c : {Case{0, 5, 10, 30, 1, 2}, Case{3, 11, 22, 45, 2.5f, 5}, Case{10, 15, 30, 80, 6, 12}}) {
    spawner->UpdateSpawnStats(c.level);
    EXPECT_EQ(spawner->MinActiveShips, c.floor) << c.level;
    EXPECT_EQ(spawner->MaxActiveShips, c.ceiling) << c.level;
    EXPECT_FLOAT_EQ(spawner->WavePoints, c.points) << c.level;
    EXPECT_FLOAT_EQ(LobbyManager::ResourceMultiplier, c.reward) << "the kill rewards read it";
    EXPECT_FLOAT_EQ(LobbyManager::ScoresMultiplier, c.scores);
  }
}

TEST_F(WarpMatch, AWaveIsDrawnBelowItsBudgetButNeverBelowItsSmallestSize) {
  ShipSetup row;
  row.shipPoints = 3;
  row.minShipAmount = 2;
  row.maxShipAmount = 10;
  std::set<int> sizes;
  // Sizes are drawn at random, so many draws are needed for all eight to turn up. The upper end is
  // not part of the draw, which is why 10 is missing.
  for (int i = 0; i < 400; ++i) sizes.insert(row.WaveSize(30));
  EXPECT_EQ(sizes, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9})) << "10 ships' budget, drawn from 2 up to 10";
  // Five points buy one ship at 3 points each, and nothing buys none, yet the row's minimum of 2
  // wins over the budget.
  for (float budget : {5.0f, 3.0f, 0.0f}) EXPECT_EQ(row.WaveSize(budget), 2) << budget << " points buy fewer than 2";
  row.maxShipAmount = 4;
  sizes.clear();
  for (int i = 0; i < 200; ++i) sizes.insert(row.WaveSize(30));
  EXPECT_EQ(sizes, (std::set<int>{2, 3})) << "capped at 4, drawn below it";
  // The delays keep their limits at every level with the default rows.
  ShipSetup plain;
  for (int level : {0, 3, 9}) {
    plain.Init(level);
    EXPECT_FLOAT_EQ(plain.MinDelay, 0.5f);
    EXPECT_FLOAT_EQ(plain.MaxDelay, 1.0f);
  }
}

// Follows one match through the director's cycle: a wave fills the ceiling, nothing comes while
// ships are above the floor, waves return at the floor, and the match ends after the last gate and
// the last ship are gone.
TEST_F(WarpMatch, TheDirectorHoldsAtTheCeilingUntilTheFloorAndEndsOnceInVictory) {
  NetScores::RegisterTemplate();
  Network::Client().Instantiate(NetScores::kTemplate, {}, {});
  ShipManager* ships = MasterManager();
  ASSERT_NE(ships, nullptr);
  WarpGatesSpawner* spawner = MakeSpawner(2);
  spawner->firstSpawnDelay = 0.5f;
  // Ceiling 3 and floor 1 with no growth, so the limits stay put when the dying gates raise the
  // level.
  spawner->maxActiveShips = 3;
  spawner->incMaxActiveShips = 0;
  spawner->minActiveShips = 1;
  spawner->incMinActiveShips = 0;
  ShipSetup row;
  row.shipPoints = 1;
  // Three ships to a wave, so a single wave reaches the ceiling.
  row.minShipAmount = row.maxShipAmount = 3;
  row.minDelay = row.maxDelay = 0.1f;
  row.delayByLevel = false;
  // Keeps the gate deaths further down from sending waves of their own, so new ships come from the
  // director.
  row.spawnOnGateDeath = false;
  spawner->listShips = {row};
  spawner->StartGame();
  ASSERT_TRUE(RunUntil([&] { return ships->ShipsAmount() == 3; }, 3));
  auto kill = [](NetShip* ship) { ship->spaceShip->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr); };

  Run(1.5f);
  EXPECT_TRUE(spawner->holding);
  kill(ships->activeShips.front().Get());
  Run(3);
  EXPECT_EQ(ships->ShipsAmount(), 2) << "above the floor: still holding";
  // The ship counter still stands at 3, so no ship was made and lost in between, which the number
  // of live ships alone would not prove.
  EXPECT_EQ(ships->shipId, 3);
  kill(ships->activeShips.front().Get());
  ASSERT_TRUE(RunUntil([&] { return ships->shipId > 3; }, 4)) << "at the floor the waves come again";

  // Every gate goes; once the last ship has died the director notes it and ends the match.
  for (const auto& gate : hub->ListGates) gate->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
  EXPECT_EQ(spawner->currentGatesAmount, 0);
  Run(1);
  // Capturing starts before the last ships die, so the log covers both the victory and the
  // station's later death, and a second ending would be counted.
  engine::LogCapture log;
  // A copy, because each kill takes the ship out of `activeShips`, and looping over that list
  // while it shrinks would break the iteration.
  std::vector<engine::Ref<NetShip>> live = ships->activeShips;
  for (const auto& ship : live) kill(ship.Get());
  ASSERT_EQ(ships->ShipsAmount(), 0);
  float lastKill = Now();
  ASSERT_TRUE(RunUntil([] { return LobbyManager::GameOver; }, 4));
  // The end comes between one and two seconds after the last kill; the extra 0.021 on either side
  // allows for one frame.
  EXPECT_GE(Now() - lastKill, 1.0f - 0.021f);
  EXPECT_LE(Now() - lastKill, 2.0f + 0.021f);
  for (const MatchStats& record : NetScores::Instance()->List()) EXPECT_TRUE(record.victory);

  // The station dying afterwards gives no second result.
  station->AddDamage(EOwner::Fighter, EDamageType::Hit, 1e9f, nullptr);
  Run(0.5f);
  long ends = std::count_if(log.Lines().begin(), log.Lines().end(), [](const std::string& l) { return l.find("ends the match") != std::string::npos; });
  EXPECT_EQ(ends, 1);
  for (const MatchStats& record : NetScores::Instance()->List()) EXPECT_TRUE(record.victory);
}

TEST_F(WarpMatch, AGatesDeathRaisesTheLevelAndOnTheMasterTheLivingGatesKeepTheirShare) {
  ShipManager* ships = MasterManager();
  WarpGatesSpawner* spawner = MakeSpawner(3);
  spawner->firstSpawnDelay = 1000;  // no director waves here
  ShipSetup row;
  row.shipPoints = 10;
  row.minShipAmount = 2;
  spawner->listShips = {row};
  // Must come before the damage: gates are built immortal and become mortal on the master when the
  // game starts.
  spawner->StartGame();
  WarpGate* first = hub->ListGates[0].Get();
  WarpGate* second = hub->ListGates[1].Get();
  second->AddDamage(EOwner::Player, EDamageType::Hit, 500, nullptr);  // half of 1000
  // The death raises the level to 1, which lifts the second gate's maximum from 1000 to 1500. Its
  // share is kept, not its points: 500 of 1000 becomes 750 of 1500.
  first->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_EQ(spawner->currentLevel, 1);
  EXPECT_EQ(spawner->currentGatesAmount, 2);
  EXPECT_FLOAT_EQ(second->MaxHealth(), 1500) << "level 1";
  EXPECT_FLOAT_EQ(second->CurrentHealth(), 750) << "still half";
  EXPECT_FLOAT_EQ(LobbyManager::ResourceMultiplier, 1.5f);
  // Level 1 makes the multiplier 1.5, so a bounty of 100 pays 150. Paying before raising the level
  // would give 100.
  EXPECT_EQ(PlayerController::Credits, 150) << "the gate's bounty, at the level its death brought";
  ASSERT_TRUE(RunUntil([&] { return ships->ShipsAmount() >= 2; }, 5)) << "its death sends a wave";
  // The gate id is the place in the gate list, and 0 is the gate that has just died.
  for (const auto& ship : ships->activeShips) EXPECT_NE(ship->shipData.gateId, 0) << "never from the dead gate";
}

// [SECTION] The gate ring and the gate stream

TEST_F(WarpMatch, TheRingComesFromTheRoomNameAndStandsInFrontOfTheStation) {
  WarpGatesSpawner* spawner = MakeSpawner(5);
  // The two names hold the same letters in another order and must give the same ring, so the seed
  // does not depend on the order of the letters. Changing one letter moves all five gates.
  auto anagram = spawner->RingPlaces(RoomSeed::FromName("Gates of Ruze"));
  auto same = spawner->RingPlaces(RoomSeed::FromName("Ruze of Gates"));
  auto other = spawner->RingPlaces(RoomSeed::FromName("Gates of Ruzf"));
  ASSERT_EQ(anagram.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(anagram[i].position, same[i].position);
    EXPECT_NE(anagram[i].position, other[i].position);
    engine::Vector3 at = anagram[i].position;
    float yaw = engine::Mathf::Atan2(at.x, at.z) * engine::Mathf::Rad2Deg;
    // Each of the five gates has its own 40-degree slice, centred on -80, -40, 0, 40 and 80, and
    // may stand up to 20 degrees from the middle. Slices therefore do not overlap and gates keep
    // their order.
    EXPECT_NEAR(yaw, -80 + 40 * static_cast<float>(i), 20.01f);
    // Measured on the ground plane, 400 give or take 25, because the height is set separately:
    // gates alternate between about 0 and about 100.
    float range = engine::Vec3::Magnitude(engine::Vector3(at.x, 0, at.z));
    EXPECT_GE(range, 375 - 0.01f);
    EXPECT_LE(range, 425 + 0.01f);
    EXPECT_NEAR(at.y, i % 2 == 0 ? 0 : 100, 25.01f);
  }
  // Built on waking, the gates stand immortal at their places in creation order.
  ASSERT_EQ(hub->ListGates.size(), 5u);
  auto built = spawner->RingPlaces(RoomSeed::Current());
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(hub->ListGates[i]->transform()->position(), built[i].position);
    EXPECT_TRUE(hub->ListGates[i]->isImmortal);
  }
}

TEST_F(WarpMatch, AClientsGateDiesOnlyWhenTheStreamSaysSoAndThenLikeTheMasters) {
  // StartGame is not called, so the gates keep the immortality they were built with, and local
  // damage has no effect.
  MakeSpawner(3);
  SyncGates* sync = engine::GameObject::Create("GatesCarrier")->AddComponent<SyncGates>();
  WarpGate* gate = hub->ListGates[1].Get();
  int deaths = 0;
  // The event is static and the handler refers to a local of this test, so it has to be cleared
  // before the test returns.
  WarpGate::OnGateDestroyed.Subscribe([&deaths] { ++deaths; });
  EXPECT_FALSE(gate->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr)) << "immortal here";
  EXPECT_EQ(gate->PercentHealth(), 100);

  // One byte for each gate in ring order, holding its health in percent: 40 on a gate of 1000 is
  // 400.
  EXPECT_TRUE(sync->Read(std::vector<uint8_t>{100, 40, 100}));
  EXPECT_EQ(gate->PercentHealth(), 40);
  EXPECT_FLOAT_EQ(gate->CurrentHealth(), 400);
  EXPECT_TRUE(sync->Read(std::vector<uint8_t>{100, 40, 100}));
  EXPECT_FLOAT_EQ(gate->CurrentHealth(), 400) << "the same byte changes nothing";
  // A peer's bytes that do not fit the ring change nothing.
  for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{100, 0}, std::vector<uint8_t>{100, 0, 100, 0}, std::vector<uint8_t>{100, 0, 101}})
    EXPECT_FALSE(sync->Read(bad));
  // Each of the refused messages carried a 0 for this gate, so its survival shows that a message
  // is checked whole before any of it is applied.
  EXPECT_TRUE(gate->gameObject()->activeSelf());
  EXPECT_EQ(deaths, 0);

  // Zero kills the gate through its usual death, so it is switched off, the event is raised and
  // the bounty is paid, although the gate is immortal to local damage.
  EXPECT_TRUE(sync->Read(std::vector<uint8_t>{100, 0, 100}));
  EXPECT_FALSE(gate->gameObject()->activeSelf());
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(PlayerController::Credits, 100) << "this peer's bounty";
  sync->Read(std::vector<uint8_t>{100, 0, 100});
  EXPECT_EQ(deaths, 1) << "a dead gate dies once";
  // Writing gives back the bytes last read, including 0 for the gate that is now switched off.
  EXPECT_EQ(sync->Write(), (std::vector<uint8_t>{100, 0, 100}));
  WarpGate::OnGateDestroyed.Clear();
}

TEST_F(WarpMatch, GatesSpinUpAlongTheirCurvesThenFreezeTheirField) {
  WarpGatesSpawner* spawner = MakeSpawner(2);
  WarpGate* gate = hub->ListGates[0].Get();
  engine::GameObject* outer = engine::GameObject::Create("Outer", gate->gameObject());
  gate->rotOuter = outer->AddComponent<ConstantRotation2>();
  // The curve's time runs from 0 to 1 and is stretched over the spin-up of 1.76 s, so 0.88 s reads
  // the middle of the curve, 50. One frame moves the speed by a little over 1, which the tolerance
  // of 2 covers.
  gate->speedOuter = engine::AnimationCurve::Linear(0, 0, 1, 100);
  spawner->StartGame();
  EXPECT_FALSE(gate->isImmortal) << "mortal on the master";
  Run(0.88f);
  EXPECT_NEAR(gate->rotOuter->rotationSpeed, 50, 2) << "half of 1.76 s";
  Run(0.9f);
  EXPECT_NEAR(gate->rotOuter->rotationSpeed, 100, 0.01f);
  EXPECT_FALSE(gate->SpinUpDone());
  // The curve ends at 1.76 s but the gate counts as done about a second later. The test is at 1.78
  // s here, so 1.2 s more is enough.
  ASSERT_TRUE(RunUntil([&] { return gate->SpinUpDone(); }, 1.2f)) << "a second's delay";
}

// [SECTION] The ship list on a client

TEST_F(WarpMatch, MirrorsFollowTheListsIdsAndDieOnlyWhenTheMasterDropsThem) {
  ShipManager* manager = ClientManager();
  MakeSpawner(3);
  manager->listGates = hub->ListGates;
  int deaths = 0;
  SpaceShip::OnDeath.Subscribe([&deaths](EOwner, EOwner) { ++deaths; });
  // Receiving a list and acting on it are two steps: ReceiveList takes the records in, and the
  // ClientStep after it brings the mirrors into line.
  auto receive = [&](std::vector<ShipData> records) {
    ShipList list;
    list.shipList = std::move(records);
    manager->ReceiveList(list, 0);
    manager->ClientStep(0, 0);
  };
  receive({Record(1, {0, 0, 100}), Record(2, {0, 0, 200}), Record(3, {0, 0, 300})});
  ASSERT_EQ(manager->ShipsAmount(), 3);
  // Kept as pointers, because the checks below are about which object stands for which id, not
  // just about how many there are.
  NetShip* first = manager->activeShips[0].Get();
  NetShip* third = manager->activeShips[2].Get();
  NetShip* second = manager->activeShips[1].Get();
  // A mirror cannot be killed by local damage or pushed by physics; its death and its movement
  // come from the master's list.
  EXPECT_TRUE(first->spaceShip->isImmortal);
  EXPECT_TRUE(first->rigidbody->isKinematic);

  // Id 2 is missing while 4 and 5 are new. Matching by position in the list would hand the second
  // mirror to ship 3; matching by id retires it and moves the third up.
  receive({Record(1, {0, 0, 101}), Record(3, {0, 0, 301}), Record(4, {0, 0, 400}), Record(5, {0, 0, 500})});
  ASSERT_EQ(manager->ShipsAmount(), 4);
  EXPECT_EQ(manager->activeShips[0].Get(), first);
  EXPECT_EQ(manager->activeShips[1].Get(), third) << "the ship after the gone one keeps its mirror";
  std::vector<uint16_t> ids;
  for (const auto& ship : manager->activeShips) ids.push_back(ship->shipId);
  EXPECT_EQ(ids, (std::vector<uint16_t>{1, 3, 4, 5}));
  EXPECT_EQ(manager->activeShips[2].Get(), second) << "the dead mirror's object went back to its pool and came again";
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(PlayerController::Credits, 100) << "the reward, once";
  // A new mirror stands exactly at its reported place. Smoothing it from where the reused object
  // last was would make it slide in from the dead ship's position.
  EXPECT_EQ(manager->activeShips[2]->transform()->position(), engine::Vector3(0, 0, 400)) << "new: not moved yet";
  EXPECT_EQ(manager->activeShips[3]->transform()->position(), engine::Vector3(0, 0, 500));

  // Same ids as before, but the first ship reports health 0. It stays until a list leaves it out,
  // so the death and its reward cannot come twice.
  receive({Record(1, {0, 0, 101}, 0, 0), Record(3, {0, 0, 301}), Record(4, {0, 0, 400}), Record(5, {0, 0, 500})});
  EXPECT_EQ(first->spaceShip->PercentHealth(), 0);
  EXPECT_TRUE(first->gameObject()->activeSelf()) << "health 0 is not a death; absence is";
  EXPECT_EQ(deaths, 1);

  // The same list again only smooths.
  engine::Vector3 before = third->transform()->position();
  // No list came before this step, so the movement checked below is the smoothing alone.
  manager->ClientStep(0, 0);
  EXPECT_EQ(manager->ShipsAmount(), 4);
  EXPECT_NE(third->transform()->position(), before);
  SpaceShip::OnDeath.Clear();
}

TEST_F(WarpMatch, AChargingSuiciderStartsItsChargeOnceOnEveryMirror) {
  ShipManager* manager = ClientManager();
  MakeSpawner(2);
  manager->listGates = hub->ListGates;
  auto receive = [&](uint8_t data) {
    ShipList list;
    list.shipList = {Record(9, {0, 0, 50}, 1)};
    list.shipList[0].data = data;
    manager->ReceiveList(list, 0);
    manager->ClientStep(0, 0);
  };
  receive(0);
  NetShip* ship = manager->activeShips.at(0).Get();
  ChargeEngines* charge = ship->GetComponent<ChargeEngines>();
  EXPECT_FALSE(ship->m_isCharging);
  // The charge begins when the bit goes from clear to set. Later lists repeat the bit as long as
  // the ship charges, so a repeat must not restart the timer.
  receive(ShipList::kChargingBit);
  EXPECT_TRUE(ship->m_isCharging);
  float started = charge->timer.Progress();
  // One second of the five-second charge. Had the repeated bit restarted it, the progress would be
  // back where it was at first.
  Run(1);
  receive(ShipList::kChargingBit);
  EXPECT_GT(charge->timer.Progress(), started) << "not started again";
}

TEST_F(WarpMatch, AMirrorsSpeedComesFromItsLastTwoReportsAndItMovesAFifthOfTheWay) {
  ShipManager* manager = ClientManager();
  MakeSpawner(2);
  manager->listGates = hub->ListGates;
  ShipList list;
  list.shipList = {Record(1, {0, 0, 0})};
  manager->ReceiveList(list, 0);
  manager->ClientStep(0, 0);
  NetShip* ship = manager->activeShips.at(0).Get();
  ship->transform()->SetPosition({0, 0, 0});
  SpaceShip* body = ship->spaceShip.Get();
  ASSERT_FLOAT_EQ(body->Speed, 20);
  struct Case {
    bool calcSpeed, noLimit;
    float moved, speed;
  };
  // One unit in 0.1 s is a speed of 10. Five units would be 50, held to the ship's own 20 unless
  // the limit is lifted. Without `calcSpeed` the distance does not matter and the ship's 20 is
  // used.
  for (Case c : {Case{true, false, 1, 10}, Case{true, false, 5, 20}, Case{true, true, 5, 50}, Case{false, false, 1, 20}}) {
    ship->calcSpeed = c.calcSpeed;
    ship->noSpeedLimit = c.noLimit;
    // Serialize measures from the last reported position and then moves it on, so each case has to
    // start again from the origin.
    ship->m_NetPosition = {0, 0, 0};
    ship->m_Speed = body->Speed;
    ShipData record = Record(1, {0, 0, c.moved});
    ship->Serialize(record);
    EXPECT_FLOAT_EQ(ship->m_Speed, c.speed) << c.moved << " units in the tenth of a second between lists";
    EXPECT_EQ(ship->m_Direction, engine::Vector3(0, 0, 1));
  }
  // Age 0.5 s at 20 a second from z = 1: the point aimed at is z = 11, a fifth of the way is 2.2.
  ship->calcSpeed = false;
  body->NetSpeed = 20;
  ship->m_NetPosition = {0, 0, 1};
  // Set by hand, so the age of the report is exact and does not depend on frames run.
  manager->TimeSinceUpdate = 0.5f;
  ship->transform()->SetPosition({0, 0, 0});
  ship->Sync();
  EXPECT_NEAR(ship->transform()->position().z, 2.2f, 1e-4f);
  EXPECT_FLOAT_EQ(body->NetSpeed, 20) << "without calcSpeed the mirror keeps the ship's own speed";
}

TEST_F(WarpMatch, AMirrorsSpeedIsTakenOverTheGapBetweenTheListsThatCame) {
  ShipManager* manager = ClientManager();
  MakeSpawner(2);
  manager->listGates = hub->ListGates;
  NetShip* ship = nullptr;
  // Lists sent at these server times, the ship 2 units further on in each: its speed is 2 units
  // over the gap, the tenth of a second until a gap is known, at most a second, and a list with
  // no later send time leaves the gap as it was.
  struct Case {
    double sentAt;
    // Two units over 0.2 s give 10 and over 0.5 s give 4. The repeated 10.3 keeps the gap of 0.1,
    // where a gap of zero would mean dividing by it. From 10.8 to 14.0 is 3.2 s, cut to 1, which
    // gives 2.
    float interval, speed;
  } cases[] = {{10.0, 0.1f, 20}, {10.2, 0.2f, 10}, {10.3, 0.1f, 20}, {10.3, 0.1f, 20}, {10.8, 0.5f, 4}, {14.0, 1.0f, 2}};
  float z = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("sent at " + std::to_string(c.sentAt));
    ShipList list;
    list.shipList = {Record(1, {0, 0, z})};
    manager->ReceiveList(list, c.sentAt);
    manager->ClientStep(c.sentAt, 0);
    ship = manager->activeShips.at(0).Get();
    // The mirror exists only once the first list has been handled, so these switches are set in
    // that pass and count from the second list on.
    ship->calcSpeed = true;
    ship->noSpeedLimit = true;
    EXPECT_FLOAT_EQ(manager->listInterval, c.interval);
    // The first report has nothing before it to measure from, so its speed is not checked.
    if (z > 0) {
      EXPECT_FLOAT_EQ(ship->m_Speed, c.speed);
    }
    z += 2;
  }
}

// [SECTION] Turrets

TEST_F(WarpMatch, TheNewMasterTakesOverTheTurretsWeaponsAndCountsTheirShots) {
  // Turrets made while another player was the master: their weapons only showed and counted
  // nowhere here. The room makes this player the master.
  auto turret = [](int owner, bool bot) {
    engine::GameObject* object = engine::GameObject::Create("Turret");
    object->SetActive(false);
    auto* made = object->AddComponent<NetTurret>();
    made->ownerActor = owner;
    made->IsBot = bot;
    auto* weapon = engine::GameObject::Create("Gun", object)->AddComponent<ZWeaponProjectile>();
    object->SetActive(true);
    made->Weapon = weapon;
    // The state left by another player's mastership, which the switch further down has to undo.
    weapon->NetWeapon = EWeaponNet::Client;
    return made;
  };
  NetTurret* player = turret(2, false);
  NetTurret* other = turret(3, false);
  NetTurret* bot = turret(0, true);
  auto botCounter = std::make_shared<PlayerStats>();
  // Given before the switch, so the test can tell that the takeover leaves a bot's own counter
  // alone while players' weapons get the hub's counter for their actor number.
  bot->Weapon->playerStats = botCounter;
  engine::NetPlayer master;
  master.actorNumber = 1;
  hub->OnMasterClientSwitched(master);
  for (NetTurret* t : {player, other, bot}) EXPECT_EQ(t->Weapon->NetWeapon, EWeaponNet::Master);
  EXPECT_EQ(player->Weapon->playerStats, hub->ShotCounter(2));
  EXPECT_EQ(other->Weapon->playerStats, hub->ShotCounter(3));
  EXPECT_NE(player->Weapon->playerStats, other->Weapon->playerStats);
  EXPECT_EQ(bot->Weapon->playerStats, botCounter) << "a bot's turret counts into its bot";
  player->Weapon->PlayerShooted(0, 0.1f);
  player->Weapon->PlayerShooted(0, 0.1f);
  // Shots gather in the weapon's counter first and reach the player's line when they are
  // collected, so the line is read after this call.
  hub->CollectShots();
  EXPECT_EQ(hub->GetPlayerStats(2).stats.shots, 2) << "the player's line shows the shots fired since";
  EXPECT_EQ(hub->GetPlayerStats(3).stats.shots, 0);
}

TEST_F(WarpMatch, ABotPicksShipsWithinItsTurretsReachFirstAndHoldsFireAtOthers) {
  ShipManager* manager = MasterManager();
  MakeSpawner(2);
  manager->listGates = hub->ListGates;
  // A turret at the origin whose shots reach 60 m, and ships at 300, 40 and 50 m.
  engine::GameObject* object = engine::GameObject::Create("Turret");
  object->SetActive(false);
  auto* turret = object->AddComponent<NetTurret>();
  turret->IsBot = true;
  object->SetActive(true);
  engine::GameObject* aim = engine::GameObject::Create("Tracking");
  // The tracker is never switched on; the test needs nothing from it but the reach of 60 set
  // below.
  aim->SetActive(false);
  auto* tracking = aim->AddComponent<ZTurretSystem>();
  tracking->maxAttackDist = 60;
  turret->Turret = tracking;
  auto* weapon = engine::GameObject::Create("Gun", object)->AddComponent<ZWeaponProjectile>();
  engine::GameObject* holder = engine::GameObject::Create("Bot");
  // The bot stays off too, so it does not choose or fire by itself and the calls below are the
  // only decisions made.
  holder->SetActive(false);
  auto* bot = holder->AddComponent<IneBot>();
  bot->priorityTargets = {EOwner::Fighter};
  bot->currentNetTurret = turret;
  bot->currentWeapon = weapon;
  std::vector<NetShip*> ships;
  // The ship at -50 stands behind the turret, so a choice made by direction instead of distance
  // would leave it out.
  for (float z : {300.0f, 40.0f, -50.0f}) {
    NetShip* ship = manager->SpawnGateShip(0, 0, 0, nullptr);
    ASSERT_TRUE(ship);
    ship->transform()->SetPosition({0, 0, z});
    ships.push_back(ship);
  }
  std::set<NetShip*> picked;
  // The pick is random among the ships in reach. Forty draws make it very unlikely that one of the
  // two never comes up, and would expose a pick of the far ship.
  for (int draw = 0; draw < 40; ++draw) picked.insert(bot->GetPriorityTarget());
  EXPECT_EQ(picked, (std::set<NetShip*>{ships[1], ships[2]})) << "only the two in reach, each of them";

  bot->targetShip = ships[0];
  EXPECT_FALSE(bot->MayFire()) << "its shots would not get there";
  bot->targetShip = ships[1];
  EXPECT_TRUE(bot->MayFire());

  // With every ship out of reach the bot still takes one, to turn toward it as it comes.
  ships[1]->transform()->SetPosition({0, 0, 61});
  ships[2]->transform()->SetPosition({0, 0, -200});
  // Reach is a preference when picking but a condition for firing: the ships now stand at 300, 61
  // and 200, past the 60, and one is still chosen.
  EXPECT_NE(bot->GetPriorityTarget(), nullptr);
}

// [SECTION] Rockets

TEST_F(WarpMatch, TheMastersRocketsCountFromOneAndOnlyHitsGoIntoTheRing) {
  engine::GameObject* object = engine::GameObject::Create("NetAmmoManager");
  object->SetActive(false);
  auto* manager = object->AddComponent<NetAmmoManager>();
  object->SetActive(true);
  EXPECT_EQ(manager->bufferAmmo, std::vector<uint16_t>(10, 0)) << "empty slots, and no rocket is id 0";
  engine::Transform* rocket = &engine::GameObject::Create("Rocket")->transform();
  std::vector<std::shared_ptr<AmmoData>> records;
  // All twelve records share one transform, which is enough here because the ids and the ring are
  // what is tested.
  for (int i = 0; i < 12; ++i) records.push_back(manager->SpawnMasterAmmo(0, rocket));
  EXPECT_EQ(records.front()->ammoId, 1);
  EXPECT_EQ(records.back()->ammoId, 12);
  // Id 1 goes without a hit and leaves the ring alone. Id 2 hits and takes slot 0. Of twelve
  // records ten remain.
  records[0]->Remove(false);
  records[1]->Remove(true);
  records[1]->Remove(true);
  EXPECT_EQ(manager->ammoList.size(), 10u);
  EXPECT_EQ(manager->bufferAmmo[0], 2);
  EXPECT_EQ(manager->bufferIndex, 1) << "a second removal changes nothing";
  // Ids 3 to 11 fill slots 1 to 9, then 12 wraps round to slot 0 and overwrites 2, so a client
  // that comes late no longer finds 2 in the ring.
  for (size_t i = 2; i < 12; ++i) records[i]->Remove(true);
  EXPECT_EQ(manager->bufferAmmo[0], 12) << "eleven hits in a ring of ten: the oldest is pushed out";
  EXPECT_FALSE(manager->InRing(2));
  // The counter steps over 0 when it wraps.
  manager->ammoId = 65535;
  EXPECT_EQ(manager->SpawnMasterAmmo(0, rocket)->ammoId, 65535);
  EXPECT_EQ(manager->SpawnMasterAmmo(0, rocket)->ammoId, 1);
  // A rocket switched off without a word leaves the list at the next write.
  size_t live = manager->ammoList.size();
  // The two new records share this transform, so switching it off once makes both of them go at
  // the write.
  rocket->gameObject()->SetActive(false);
  manager->WriteStream();
  EXPECT_EQ(manager->ammoList.size(), 0u);
  EXPECT_GT(live, 0u);
}

TEST_F(WarpMatch, ALookAlikeShowsAHitOnlyForAnIdInTheRingAndWaitsForItsTrail) {
  engine::GameObject* look = engine::GameObject::Create("LookAlike");
  look->SetActive(false);
  // How long a look-alike must stay after its rocket is gone before its object may be used again.
  look->AddComponent<engine::TrailRenderer>()->time = 0.5f;
  look->AddComponent<NetAmmoItem>();
  engine::GameObject* hit = engine::GameObject::Create("Hit");
  hit->SetActive(false);
  engine::GameObject* object = engine::GameObject::Create("NetAmmoManager");
  object->SetActive(false);
  auto* manager = object->AddComponent<NetAmmoManager>();
  manager->listPools.resize(1);
  manager->listPools[0].ammoPrefab = look;
  manager->listPools[0].hitPrefab = hit;
  object->SetActive(true);
  auto receive = [&](std::vector<uint16_t> ids, std::vector<uint16_t> ring) {
    NetAmmoManager::Message message;
    for (uint16_t id : ids) {
      AmmoData record;
      record.ammoId = id;
      message.records.push_back(record);
    }
    // Fills the ring up to its ten slots with 0, which stands for an empty slot and matches no
    // rocket.
    ring.resize(10, 0);
    message.ring = ring;
    manager->Receive(message, 0);
    manager->ClientStep(0, 0);
  };
  auto hits = [&] {
    int shown = 0;
    // Counts the hit effects that are switched on; the pool may also hold idle ones.
    for (const auto& entry : manager->listPools[0].hitPooler->list())
      if (entry && entry->activeSelf()) ++shown;
    return shown;
  };
  receive({1, 2}, {});
  ASSERT_EQ(manager->activeBullets.size(), 2u);
  NetAmmoItem* one = manager->activeBullets[0].Get();
  // Id 1 is missing from the list and from the ring, so its look-alike stops without an effect. In
  // the next message id 2 is missing too, but the ring names it, so it shows a hit.
  receive({2}, {});
  EXPECT_EQ(hits(), 0) << "gone without a hit";
  receive({}, {2});
  EXPECT_EQ(hits(), 1) << "gone with its id in the ring";
  EXPECT_TRUE(one->gameObject()->activeSelf()) << "its trail fades where it stopped";
  receive({3, 4, 5}, {2});
  // Two look-alikes are still fading, so three new rockets need three new objects: 2 + 3 = 5.
  EXPECT_EQ(manager->listPools[0].ammoPool.size(), 5u) << "faded trails are not reused yet: the pool grows";
  Run(0.6f);
  // After 0.6 s the 0.5 s trails are gone, so ids 6 and 7 take the two old objects and the pool
  // stays at 5. The ring still names 2, yet its hit is not shown again, since that rocket has
  // already left.
  receive({3, 4, 5, 6, 7}, {2});
  EXPECT_EQ(manager->listPools[0].ammoPool.size(), 5u) << "once the trails have faded they are";
  EXPECT_EQ(hits(), 1);
}

// [SECTION] The station

TEST_F(WarpMatch, TheStationTakesTheMastersTruncatedHealthAndItsUpgradesBelowTheTop) {
  NetStation::RegisterTemplate();
  Network::Client().Instantiate(NetStation::kTemplate, {}, {});
  NetStation* net = NetStation::Instance();
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->station.Get(), station);
  station->SetHealth(1234.4f);
  // The master sends whole numbers. Applying 1234 over 1234.4 would shave off the fraction on each
  // message, so an equal whole part is treated as no change.
  net->ApplyHealth(1234);
  EXPECT_FLOAT_EQ(station->CurrentHealth(), 1234.4f) << "both truncate to 1234";
  net->ApplyHealth(40000);
  EXPECT_FLOAT_EQ(station->CurrentHealth(), 40000) << "past a 16-bit field";
  net->ApplyHealth(90000);
  EXPECT_FLOAT_EQ(station->CurrentHealth(), 50000) << "never past the maximum";

  int refreshed = 0;
  NetStation::OnStationUpgrade.Subscribe([&refreshed] { ++refreshed; });
  struct Case {
    uint8_t id;
    int hull, repair;
    bool sent;
  };
  // Hull has two levels, repair one (and is not offered); 12 names nothing.
  for (Case c : {Case{10, 1, 0, true}, Case{12, 1, 0, false}, Case{10, 2, 0, true}, Case{10, 2, 0, false}, Case{11, 2, 0, false}}) {
    // The return value says whether the upgrade was made and sent. The second 10 reaches the
    // hull's top of 2, so the third is refused and nothing changes.
    EXPECT_EQ(NetStation::Upgrade(c.id), c.sent) << int(c.id);
    EXPECT_EQ(station->hull.level, c.hull);
    EXPECT_EQ(station->repair.level, c.repair);
  }
  // One refresh for each of the two accepted upgrades; the refused ones raise none.
  EXPECT_EQ(refreshed, 2);
  // From a peer: applied only below the top, the refresh raised in every case.
  net->ApplyUpgrade(12);
  // The hull is already at its top, so this one is dropped and counted like the unknown id before
  // it. The repair upgrade after it is applied, although this player was not offered it.
  net->ApplyUpgrade(10);
  net->ApplyUpgrade(11);
  EXPECT_EQ(station->hull.level, 2);
  EXPECT_EQ(station->repair.level, 1);
  // Two from this player's own upgrades and three from the peer's, of which two changed nothing.
  EXPECT_EQ(refreshed, 5);
  EXPECT_EQ(PeerDrops::Count("a station upgrade that cannot apply"), 2);
  NetStation::OnStationUpgrade.Clear();
}

}  // namespace
}  // namespace spacetd
