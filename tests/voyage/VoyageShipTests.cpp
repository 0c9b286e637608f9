// The shared ship and its seats, its smoothing on the other peers, the enemy ship merge with its
// kills, the warp step's timeline and the hull warnings.
#include <gtest/gtest.h>

#include <set>

#include "campaign2/Hyperdrive.h"
#include "core/PlayerEconomy.h"
#include "core/ZTurretSystem.h"
#include "enemies/FlockShip.h"
#include "enemies/SpaceShip.h"
#include "frontend/FrontendFixture.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"
#include "voyage/AuroraView.h"
#include "voyage/AuroraWire.h"
#include "voyage/EnviromentManager.h"
#include "voyage/NetAurora.h"
#include "voyage/NetShipV2.h"
#include "voyage/PlayerShip.h"
#include "voyage/RuzeRidivaSettings.h"
#include "voyage/ScriptableSpeech.h"
#include "voyage/ShipManagerV2.h"
#include "voyage/VoyageRadio.h"
#include "voyage/VoyageSteps.h"

namespace spacetd {
namespace {

// Each test builds its own ship through MakeShip and calls the seat, smoothing or marker methods
// directly, with no frame stepped in between. VoyageShips extends the fixture for the enemy ship
// merge.
class VoyageShip : public test::FrontendTest {
 protected:
  /// A ship of `seats` spots, each with a turret that only tracks; `playerOnly` seats bots may not take.
  PlayerShip* MakeShip(int seats, std::vector<int> playerOnly = {}) {
    // The root stays inactive while the spots, turrets and player-only seats are filled in, so
    // PlayerShip is switched on with its complete seat list. Activating it earlier would start it
    // with no seats.
    engine::GameObject* root = engine::GameObject::Create("Ship");
    root->SetActive(false);
    auto* ship = root->AddComponent<PlayerShip>();
    for (int i = 0; i < seats; ++i) {
      engine::GameObject* spot = engine::GameObject::Create("Spot" + std::to_string(i), root);
      engine::GameObject* turret = engine::GameObject::Create("Turret", spot);
      turret->AddComponent<ZTurretSystem>();
      ship->listSpots.push_back(&spot->transform());
    }
    ship->playerOnlySeats = std::move(playerOnly);
    root->SetActive(true);
    return ship;
  }
  // The seat must exist and have a turret, because neither pointer is checked here.
  static TTrack Track(PlayerShip& ship, int seat) { return ship.GetTurretData(seat)->Turret->track; }
};

// Follows actor 5 from seat 0 to seat 2. Taking the second seat has to release the first in the
// same call, and a seat held by a player refuses both a bot and another actor. The turret's track
// mode moves with the holder: net while held, off once freed.
TEST_F(VoyageShip, APlayerHoldsOneSeatAndABotNeverTakesAPlayersSeat) {
  PlayerShip* ship = MakeShip(3);
  ASSERT_EQ(PlayerShip::Instance(), ship);
  // A seat that was never held reads 0, while a freed seat reads -1 further down, so no single
  // ActorId value marks an empty seat.
  EXPECT_EQ(ship->GetTurretData(0)->ActorId, 0) << "no holder yet";
  EXPECT_EQ(Track(*ship, 0), TTrack::off);
  EXPECT_TRUE(ship->AssignPlayer(0, 5));
  EXPECT_EQ(Track(*ship, 0), TTrack::net);
  EXPECT_TRUE(ship->AssignPlayer(2, 5));
  EXPECT_TRUE(ship->GetTurretData(0)->IsEmpty) << "taking seat 2 frees seat 0";
  EXPECT_EQ(Track(*ship, 0), TTrack::off);
  EXPECT_EQ(ship->GetTurretData(0)->ActorId, -1);
  EXPECT_FALSE(ship->AssignBot(2, 1)) << "a player's seat";
  EXPECT_FALSE(ship->AssignPlayer(2, 6)) << "another player's seat";
  EXPECT_EQ(ship->SeatOfActor(5), 2);
}

TEST_F(VoyageShip, APlayerTakesABotsSeatAndTheBotIsToldFirst) {
  PlayerShip* ship = MakeShip(2);
  ASSERT_TRUE(ship->AssignBot(1, 0));
  std::vector<int> released;
  // The handler reads BotId at the moment of the call. Getting 0 shows that the event fires while
  // the seat still belongs to the bot; if the seat were cleared first, a listener could not tell
  // which bot lost it.
  PlayerShip::OnBotRelease.Subscribe([&](ShipTurretData* seat) { released.push_back(seat->BotId); });
  EXPECT_TRUE(ship->IsTurretEmpty(1)) << "a bot's seat is free for a player";
  EXPECT_TRUE(ship->AssignPlayer(1, 3));
  EXPECT_EQ(released, std::vector<int>{0});
  EXPECT_EQ(ship->SeatOfBot(0), -1);
  EXPECT_EQ(ship->SeatOfActor(3), 1);
  // The event is static and its handler holds a reference to the local vector, so it has to be
  // unsubscribed before this test returns.
  PlayerShip::OnBotRelease.Clear();
}

TEST_F(VoyageShip, BotsDrawAmongFreeBotSeatsAndFindNoneWhenAllAreTaken) {
  engine::Random::InitState(3);
  PlayerShip* ship = MakeShip(4, {0, 2});
  std::set<int> drawn;
  // With seats 0 and 2 barred, only 1 and 3 can be drawn. A hundred draws make it practically
  // certain that both turn up, and the fixed seed keeps the run repeatable.
  for (int i = 0; i < 100; ++i) drawn.insert(ship->GetRandomBotTurretIndex());
  EXPECT_EQ(drawn, (std::set<int>{1, 3}));
  // Fills both remaining bot seats, one with a bot and one with a player, to show that either kind
  // of holder takes a seat out of the draw.
  ship->AssignBot(1, 0);
  ship->AssignPlayer(3, 2);
  // No free bot seat: the bot keeps looking instead of driving seat 0.
  EXPECT_EQ(ship->GetRandomBotTurretIndex(), -1);
}

TEST_F(VoyageShip, OtherPeersEaseTheShipTowardTheStreamAndParkItInTheWarp) {
  PlayerShip* ship = MakeShip(1);
  engine::GameObject* object = engine::GameObject::Create("Aurora");
  auto* aurora = object->AddComponent<NetAurora>();
  AuroraWire::ShipState state;
  state.heat = {0};
  state.health = 0;
  aurora->ApplyState(state, 0);
  state.position = {0, 0, 10};  // 10 units in the assumed 0.1 s
  aurora->ApplyState(state, 0.1);
  EXPECT_FLOAT_EQ(aurora->m_Speed, 100);
  // The first argument is on the same clock as ApplyState's second. Repeating 0.1 keeps the age of
  // the message at 0, which is why the ship may approach z = 10 but not pass it.
  aurora->ClientStep(0.1, 0);
  EXPECT_FLOAT_EQ(aurora->m_CurrentSpeed, 10);  // a tenth of the way
  aurora->ClientStep(0.1, 0);
  EXPECT_FLOAT_EQ(aurora->m_CurrentSpeed, 19);
  for (int i = 0; i < 200; ++i) aurora->ClientStep(0.1, 0);
  EXPECT_FLOAT_EQ(aurora->m_CurrentSpeed, 100) << "snapped once within 0.1";
  EXPECT_GT(ship->transform()->position().z, 0);
  EXPECT_LT(ship->transform()->position().z, 10.0f + 1e-3f) << "a message of age 0 is not carried forward";

  engine::GameObject* warp = engine::GameObject::Create("Warp");
  auto* drive = warp->AddComponent<Hyperdrive>();
  ship->hyperdrive = drive;
  // While the drive is on, the streamed position is overridden and the ship is held at a fixed
  // point high above the scene.
  drive->SetHyperdrive(true, true);
  aurora->ClientStep(0.1, 0);
  EXPECT_EQ(ship->transform()->position(), engine::Vector3(0, 5000, 0));
  // This state arrives while the drive is still on. The first step after it is switched off has to
  // land on z = 30 at once; easing there would drag the ship across the 5000 units from its
  // parking place.
  state.position = {0, 0, 30};
  aurora->ApplyState(state, 0.2);
  drive->SetHyperdrive(false, true);
  aurora->ClientStep(0.2, 0);
  EXPECT_FLOAT_EQ(ship->transform()->position().z, 30) << "snapped back to the stream once";
}

// Two ship templates; a kill on the peer counts through the ships' death event.
class VoyageShips : public VoyageShip {
 protected:
  // Builds two inactive templates and registers them before the manager is activated, so it starts
  // with a full prefab list. The base SetUp runs first because the objects are created in the
  // world it prepares.
  void SetUp() override {
    VoyageShip::SetUp();
    engine::GameObject* object = engine::GameObject::Create("Ships");
    object->SetActive(false);
    manager = object->AddComponent<ShipManagerV2>();
    for (int i = 0; i < 2; ++i) {
      engine::GameObject* prefab = engine::GameObject::Create("Enemy" + std::to_string(i));
      prefab->SetActive(false);
      auto* body = prefab->AddComponent<FlockShip>();
      body->destroyOnDeath = false;
      prefab->AddComponent<NetShipV2>();
      manager->listPrefabs.push_back({prefab, i == 1});
    }
    object->SetActive(true);
    SpaceShip::OnDeath.Subscribe([this](EOwner, EOwner) { ++deaths; });
  }
  // The death event is static and the handler captures this fixture, so it is cleared before the
  // fixture goes away. Otherwise a death in a later test would call into a destroyed object.
  void TearDown() override {
    SpaceShip::OnDeath.Clear();
    VoyageShip::TearDown();
  }
  // Feeds the manager one list as a peer would receive it. Every record uses template 0 and takes
  // its id as the x position, and the callers pass the ids in ascending order.
  void Apply(std::vector<uint16_t> killed, std::vector<uint16_t> ids) {
    AuroraWire::ShipList list;
    for (uint16_t id : killed) list.killed.push_back({id, 0, {float(id), 0, 0}});
    for (uint16_t id : ids) list.ships.push_back({id, 0, 100, false, {float(id), 0, 0}, {}});
    manager->Apply(list, 0);
  }
  // Null and inactive entries are skipped, so a replica counts as gone once it is switched off,
  // even if its entry stays in listSync.
  std::vector<uint16_t> Ids() const {
    std::vector<uint16_t> ids;
    for (const auto& entry : manager->listSync)
      if (NetShipV2* ship = entry.Get(); ship && ship->gameObject()->activeSelf()) ids.push_back(ship->ObjectId);
    return ids;
  }
  ShipManagerV2* manager = nullptr;
  int deaths = 0;
};

// Replicas merge by id; a replica that goes is paid only when it was killed, and a ship killed
// before this peer ever held it (made and killed between two lists) is paid all the same.
TEST_F(VoyageShips, RecordsMergeByIdAndEveryKillIsPaidOnce) {
  Apply({}, {4, 6});
  EXPECT_EQ(Ids(), (std::vector<uint16_t>{4, 6}));
  Apply({}, {2, 4, 6});  // a smaller id inserts in front
  EXPECT_EQ(Ids(), (std::vector<uint16_t>{2, 4, 6}));
  Apply({4}, {6, 8});    // 2 goes without a kill, 4 was killed, 8 is new
  EXPECT_EQ(Ids(), (std::vector<uint16_t>{6, 8}));
  EXPECT_EQ(deaths, 1);
  // The counter is static and may already hold kills from before, so the test compares the
  // difference and not an absolute value.
  const int destroyed = PlayerEconomy::ShipsDestroyed;
  // Both kills count although only 8 has a replica here: deaths goes from 1 to 3 and
  // ShipsDestroyed rises by 2.
  Apply({8, 99}, {});  // count 0: every replica goes; 8 was killed, and 99 was never seen here
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(manager->killsApplied, 3);
  EXPECT_EQ(PlayerEconomy::ShipsDestroyed, destroyed + 2);
  for (const auto& entry : manager->listSync) EXPECT_NE(entry->ObjectId, 99) << "the stand-in is no replica";
  // A further empty list must not count the earlier kills again.
  Apply({}, {});
  EXPECT_EQ(deaths, 3) << "each kill once";
}

// Takes two ships as master and removes them in different ways. Ids are handed out from 0 in the
// order the ships are set up, and the argument of GetMasterShip picks the template, so the kill
// record for ship a reads id 0, template 0.
TEST_F(VoyageShips, TheMasterReportsOnlyRealKillsAndEachIdOnce) {
  NetShipV2* a = manager->GetMasterShip(0);
  a->InitMaster({0, 0, 0}, engine::Quat::Identity);
  NetShipV2* b = manager->GetMasterShip(1);
  b->InitMaster({5, 0, 0}, engine::Quat::Identity);
  EXPECT_EQ(a->ObjectId, 0);
  EXPECT_EQ(b->ObjectId, 1);
  a->Ship()->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);  // a kill
  // Switching a ship off without a death leaves it out of both lists, so the other peers remove it
  // without counting a kill.
  b->gameObject()->SetActive(false);                                   // taken away
  // The bytes go through the real reader, so this checks writer and reader together. Serialize
  // also empties the list of pending kills, as the second call shows, so its result has to be sent
  // and not thrown away.
  auto first = AuroraWire::ReadShips(manager->Serialize(), manager->Templates());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->killed, (std::vector<AuroraWire::KillRecord>{{0, 0, {0, 0, 0}}})) << "its id, template and place";
  EXPECT_TRUE(first->ships.empty());
  auto second = AuroraWire::ReadShips(manager->Serialize(), manager->Templates());
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->killed.empty()) << "a kill travels once";
  EXPECT_EQ(manager->GetMasterShip(7), nullptr) << "no such template";
}

// Supplies only a clock that the test sets by hand. It holds no properties and drops writes.
struct FakeRoom : EnviromentManager::Room {
  double now = 0;
  bool IsMaster() const override { return true; }
  double ServerTime() const override { return now; }
  const engine::NetProperties* Properties() const override { return nullptr; }
  void SetProperties(const engine::NetProperties&) override {}
};

// The stages end 1, 3, 33 and 35 seconds after the start. Joining at 2 falls between 1 and 3,
// hence stage 1; 20 falls before 33, hence stage 2; 34 lies in the last two seconds, hence stage
// 3.
TEST_F(VoyageShip, AWarpStepOfAllStagesLasts35SecondsAndALateJoinerEntersWhereItStands) {
  FakeRoom room;
  EnviromentManager::Room* saved = EnviromentManager::room;
  EnviromentManager::room = &room;
  HyperdriveEnv step;
  step.showEnter = step.showFly = step.showExit = true;
  struct Case {
    double joinAt;
    int stage;
  };
  for (Case c : {Case{0, 0}, Case{2, 1}, Case{20, 2}, Case{34, 3}}) {
    room.now = 100 + c.joinAt;
    // The same step object is activated for each case, so Activate has to work out the stage
    // afresh from the start time and the room's clock.
    step.Activate(100);
    EXPECT_EQ(step._stage, c.stage) << "joined at " << c.joinAt;
    EXPECT_FLOAT_EQ(step._exitEndTime, 35);  // 1 + 2 + 30 + 2
  }
  // The room is a local object, so the static pointer must be put back before it goes out of
  // scope.
  EnviromentManager::room = saved;
}

// Falling from 0.9 to 0.1 passes both marks in one update, and only the more urgent line may play.
// The later 0.4 must not bring up the skipped half-hull line, and 0.05 must not repeat the low
// one, so the count stays at 1.
TEST_F(VoyageShip, AHullDropPastBothMarksPlaysOnlyTheLowHullWarning) {
  MakeShip(1);
  engine::GameObject* object = engine::GameObject::Create("Aurora");
  auto* aurora = object->AddComponent<NetAurora>();
  ScriptableSpeech half, low;
  half.texts.english = "half";
  low.texts.english = "low";
  // Order matters: the half-hull line comes first and the low-hull line second.
  aurora->listSpeeches = {&half, &low};
  engine::GameObject* modeObject = engine::GameObject::Create("Mode");
  auto* mode = modeObject->AddComponent<RuzeRidivaSettings>();
  // The counter is static, so lines said in earlier tests have to be cleared first.
  VoyageRadio::LinesSaid = 0;
  mode->OnHealth(0.9f);
  EXPECT_EQ(VoyageRadio::LinesSaid, 0);
  mode->OnHealth(0.1f);
  mode->OnHealth(0.4f);
  mode->OnHealth(0.05f);
  EXPECT_EQ(VoyageRadio::LinesSaid, 1);
  EXPECT_EQ(VoyageRadio::LastLine, "low");
}

// The size is 5000 / distance, held between 100 and 300. At 40 units that gives 125; at 16.6 it
// gives about 301, cut to 300; at 60 it gives about 83, raised to 100.
TEST(AuroraTurretView, AMarkerIs200At25UnitsWithinItsBounds) {
  struct Case {
    float distance, size;
  };
  for (Case c : {Case{25, 200}, Case{10, 300}, Case{16.6f, 300}, Case{40, 125}, Case{60, 100}})
    EXPECT_FLOAT_EQ(AuroraTurretView::SizeAt(c.distance, 5000, 100, 300), c.size) << c.distance;
}

TEST_F(VoyageShip, AMarkerBehindTheCameraShrinksToNothingAndComesBackInView) {
  PlayerShip* ship = MakeShip(1);
  engine::GameObject* eye = engine::GameObject::Create("Eye");
  auto* camera = eye->AddComponent<engine::Camera>();
  engine::GameObject* canvas = engine::UIFactory::CreateCanvas("Canvas")->gameObject();
  engine::GameObject* markerObject = engine::RectTransform::Create("Marker", canvas)->gameObject();
  markerObject->SetActive(false);
  auto* marker = markerObject->AddComponent<AuroraTurretView>();
  engine::Transform* spot = ship->GetTurretData(0)->Transform.Get();
  marker->AssignSpot(spot, 0, nullptr);
  // The camera stands at the origin looking along +z, so a negative z is behind it. The marker is
  // hidden by a zero scale, and the next Position call with the spot in view has to restore the
  // scale to 1.
  spot->SetPosition({0, 0, -10});
  marker->Position(*camera);
  EXPECT_EQ(marker->transform()->localScale(), engine::Vector3(0, 0, 0));
  spot->SetPosition({0, 0, 25});
  marker->Position(*camera);
  EXPECT_EQ(marker->transform()->localScale(), engine::Vector3(1, 1, 1));
  EXPECT_FLOAT_EQ(marker->f, 200);
}

}  // namespace
}  // namespace spacetd
