// The asteroid field (splits, bounties, rams, the rock stream and its merge across the id wrap,
// the generators), the enter and exit field steps' stage timelines, and the nebula colour cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "core/PlayerEconomy.h"
#include "core/ZHealth.h"
#include "enemies/BountyProfile.h"
#include "frontend/FrontendFixture.h"
#include "multiplayer/GameProcess.h"
#include "platform/net/ServerProcess.h"
#include "platform/engine/Time.h"
#include "platform/net/NetTestRig.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "voyage/Asteroid.h"
#include "voyage/AsteroidField.h"
#include "voyage/AsteroidWire.h"
#include "voyage/EnviromentManager.h"
#include "voyage/FieldColor.h"
#include "voyage/FieldSteps.h"
#include "voyage/PlayerShip.h"
#include "campaign2/Hyperdrive.h"
#include "platform/engine/Prefabs.h"
#include "platform/render/MeshRenderer.h"
#include "voyage/ScriptableSpeech.h"
#include "voyage/VoyageRadio.h"

namespace spacetd {
namespace {

struct FakeRoom : EnviromentManager::Room {
  bool master = true;
  double now = 0;
  engine::NetProperties props;
  bool IsMaster() const override { return master; }
  double ServerTime() const override { return now; }
  const engine::NetProperties* Properties() const override { return &props; }
  void SetProperties(const engine::NetProperties& changed) override {
    for (const auto& [key, value] : changed) props[key] = value;
  }
};

constexpr int kRockLayer = 8;

/// A master field and a generator with one rock template (5 credits per size, nothing random), a
/// second field as another peer's mirror, and the shared ship at the origin: a "Station"-tagged
/// sphere of radius 4 with 1000 health.
class VoyageRocks : public test::FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    saved_ = EnviromentManager::room;
    EnviromentManager::room = &room;
    PlayerEconomy::Credits = 0;
    PlayerEconomy::Crystals = 0;
    bounty.baseCredits = 5;
    rock = engine::GameObject::Create("Rock");
    rock->SetActive(false);
    rock->SetTag("Enemy");
    rock->SetLayer(kRockLayer);
    rock->AddComponent<engine::SphereCollider>()->SetRadius(1);
    rock->AddComponent<engine::Rigidbody>();
    rock->AddComponent<Asteroid>()->bountyProfile = &bounty;
    for (const char* part : {"Core", "Lump"}) {
      engine::GameObject* mesh = engine::GameObject::Create(part, rock);
      mesh->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create("Standard", "TestRock"));
    }
    master = MakeField("Master field");
    mirror = MakeField("Mirror field");
    shipObject = engine::GameObject::Create("Aurora");
    shipObject->SetActive(false);
    shipObject->SetTag("Station");
    shipObject->AddComponent<engine::SphereCollider>()->SetRadius(4);
    hull = shipObject->AddComponent<ZHealth>();
    hull->maxHealth = 1000;
    hull->destroyOnDeath = hull->disableOnDeath = false;
    shipObject->SetActive(true);
    engine::GameObject* object = engine::GameObject::Create("Generator");
    object->SetActive(false);
    generator = object->AddComponent<AsteroidGenerator>();
    generator->listPrefabIds = {0};
    generator->asteroidLayer = 1u << kRockLayer;
    generator->netField = master;
    generator->ship = shipObject;
    object->SetActive(true);
  }
  void TearDown() override {
    EnviromentManager::room = saved_;
    FrontendTest::TearDown();
  }
  NetAsteroidsField* MakeField(const std::string& name) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->SetActive(false);
    auto* field = object->AddComponent<NetAsteroidsField>();
    field->listPrefabs = {{rock, false}};
    object->SetActive(true);
    return field;
  }
  /// A rock the generator placed, at rest.
  Asteroid* Place(uint8_t size, engine::Vector3 at) {
    Asteroid* a = generator->GetNewAsteroid();
    a->CurSplitIteration = 0;
    a->InitMaster(generator, size, at, {0, 0, 0}, {0, 0, 0});
    a->gameObject()->SetActive(true);
    generator->_asteroids.push_back(a);
    return a;
  }
  static void Shoot(Asteroid* a) { a->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr); }
  std::multiset<int> LivePieces() const {
    std::multiset<int> sizes;
    for (const auto& entry : generator->_splittedAsteroids)
      if (Asteroid* piece = entry.Get(); piece && piece->gameObject()->activeSelf()) sizes.insert(piece->Size);
    return sizes;
  }
  /// The master's message as the other peer gets it.
  void Send() {
    auto list = AsteroidWire::Read(master->Serialize(), master->Templates());
    ASSERT_TRUE(list);
    mirror->Deserialize(*list, 0);
  }
  static std::vector<uint16_t> Ids(const NetAsteroidsField& field) {
    std::vector<uint16_t> ids;
    for (const auto& entry : field.listSync)
      if (Asteroid* a = entry.Get(); a && a->gameObject()->activeSelf()) ids.push_back(a->ObjectId);
    return ids;
  }

  FakeRoom room;
  BountyProfile bounty;
  engine::GameObject* rock = nullptr;
  engine::GameObject* shipObject = nullptr;
  ZHealth* hull = nullptr;
  NetAsteroidsField* master = nullptr;
  NetAsteroidsField* mirror = nullptr;
  AsteroidGenerator* generator = nullptr;
  EnviromentManager::Room* saved_ = nullptr;
};

// [SECTION] Splits, bounties and rams

TEST_F(VoyageRocks, ADestroyedRockSplitsIntoTwoOfHalfItsSizeForTwoGenerationsAndPaysItsSize) {
  // With the defaults (pieces of half the size, truncated; two generations) a rock splits while
  // half its size is above 1.
  struct Case {
    uint8_t size;
    int iteration;
    std::multiset<int> pieces;
  };
  const Case cases[] = {
      {7, 0, {3, 3}}, {6, 0, {3, 3}}, {4, 0, {2, 2}}, {3, 0, {1, 1}}, {3, 1, {1, 1}},
      {2, 0, {}},     {1, 0, {}},     {7, 2, {}},  // the third generation never splits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + ", generation " + std::to_string(c.iteration));
    int credits = PlayerEconomy::Credits;
    Asteroid* a = Place(c.size, {0, 200, 0});
    a->CurSplitIteration = c.iteration;
    Shoot(a);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(PlayerEconomy::Credits - credits, 5 * c.size) << "the bounty times the size";
    EXPECT_EQ(LivePieces(), c.pieces);
    for (const auto& entry : generator->_splittedAsteroids)
      if (Asteroid* piece = entry.Get(); piece && piece->gameObject()->activeSelf()) {
        EXPECT_EQ(piece->CurSplitIteration, c.iteration + 1);
        // Placed half a radius of the parent from its centre, on either side.
        EXPECT_NEAR(engine::Vec3::Distance(piece->Position(), {0, 200, 0}), 0.5f * c.size, 1e-3f);
        piece->TakeAway();
      }
  }
}

TEST_F(VoyageRocks, SevenSplitsIntoThreesAndEachThreeIntoOnesThatNeverSplit) {
  Shoot(Place(7, {0, 300, 0}));
  ASSERT_EQ(LivePieces(), (std::multiset<int>{3, 3}));
  std::vector<Asteroid*> threes;
  for (const auto& entry : generator->_splittedAsteroids)
    if (entry && entry->gameObject()->activeSelf()) threes.push_back(entry.Get());
  for (Asteroid* three : threes) Shoot(three);
  ASSERT_EQ(LivePieces(), (std::multiset<int>{1, 1, 1, 1}));
  std::vector<Asteroid*> ones;
  for (const auto& entry : generator->_splittedAsteroids)
    if (entry && entry->gameObject()->activeSelf()) ones.push_back(entry.Get());
  for (Asteroid* one : ones) Shoot(one);
  EXPECT_TRUE(LivePieces().empty());
  // 7 + 2 x 3 + 4 x 1 sizes paid at 5 credits each.
  EXPECT_EQ(PlayerEconomy::Credits, 5 * (7 + 6 + 4));
  // Six pieces were live at most, but the first three's pieces were made while its brother was
  // still whole; the brother's first piece reuses the first three: 2 + 2 + 1 made.
  EXPECT_EQ(generator->_splittedAsteroids.size(), 5u) << "a piece that went is used again";
}

TEST_F(VoyageRocks, ARockThatRamsTheShipDeals20TimesItsSizePaysAndSplits) {
  struct Case {
    uint8_t size;
    float hull;
    std::multiset<int> pieces;
  };
  for (const Case& c : {Case{1, 980, {}}, Case{3, 940, {1, 1}}, Case{7, 860, {3, 3}}}) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    hull->SetHealth(1000);
    int credits = PlayerEconomy::Credits;
    // Touching the ship's sphere by half the rock's radius.
    Asteroid* a = Place(c.size, {0, 0, 4 + 0.5f * c.size});
    engine::World::StepFixed();
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(hull->CurrentHealth(), c.hull);
    EXPECT_EQ(PlayerEconomy::Credits - credits, 5 * c.size);
    EXPECT_EQ(LivePieces(), c.pieces);
    for (const auto& entry : generator->_splittedAsteroids)
      if (entry && entry->gameObject()->activeSelf()) entry->TakeAway();
  }
}

TEST_F(VoyageRocks, ARockGlowsBrighterAsItsHealthGoes) {
  // Health 200 per size, 400 at size 2; the glow runs from 0 at full health to 3 at none, on every part.
  Asteroid* a = Place(2, {0, 250, 0});
  struct Case {
    float damage, glow;
  };
  for (Case c : {Case{0, 0}, Case{200, 1.5f}, Case{100, 2.25f}, Case{60, 2.7f}}) {
    a->AddDamage(EOwner::Player, EDamageType::Hit, c.damage, nullptr);
    ASSERT_EQ(a->parts.size(), 2u);
    for (const auto& part : a->parts) EXPECT_NEAR(part->material()->GetFloat("_EmissiveIntensity"), c.glow, 1e-5f);
  }
}

TEST(AsteroidPush, APushRunsFromOneAtTheCentreToNothingAtTheEdge) {
  // A trigger radius of 4: R² = 16; the push is the unit offset times (16 - d²) / 16.
  struct Case {
    engine::Vector3 offset, push;
  };
  const Case cases[] = {
      {{0, 0, 2}, {0, 0, 0.75f}},     // d² 4
      {{3, 0, 0}, {0.4375f, 0, 0}},   // d² 9
      {{0, -1, 0}, {0, -0.9375f, 0}}, // d² 1
      {{0, 4, 0}, {0, 0, 0}},         // at the edge
      {{0, 0, 5}, {0, 0, 0}},         // outside
  };
  for (const Case& c : cases) {
    engine::Vector3 push = AsteroidTrigger::Push(c.offset, 16);
    EXPECT_NEAR(push.x, c.push.x, 1e-6f);
    EXPECT_NEAR(push.y, c.push.y, 1e-6f);
    EXPECT_NEAR(push.z, c.push.z, 1e-6f);
  }
}

// [SECTION] The other peers: reported destructions only, and the id wrap

TEST_F(VoyageRocks, ARockTakenAwayForDistanceIsDroppedElsewhereWithoutBountyAndAShotOneIsPaidOnce) {
  Asteroid* far = Place(3, {0, 500, 0});
  Asteroid* shot = Place(3, {0, -500, 0});
  Send();
  ASSERT_EQ(Ids(*mirror), (std::vector<uint16_t>{0, 1}));
  far->TakeAway();
  Shoot(shot);  // splits into two pieces, ids 2 and 3
  EXPECT_EQ(master->listDeleted, std::vector<uint16_t>{1}) << "only the destroyed rock is reported";
  int credits = PlayerEconomy::Credits;
  Send();
  EXPECT_EQ(Ids(*mirror), (std::vector<uint16_t>{2, 3}));
  EXPECT_EQ(PlayerEconomy::Credits - credits, 15) << "the shot rock of size 3 pays here; the far one does not";
  EXPECT_EQ(mirror->destroyedApplied, 1);
  EXPECT_EQ(mirror->explosions, 1);
  // The report goes once: the next message removes nothing.
  Send();
  EXPECT_EQ(PlayerEconomy::Credits - credits, 15);
  EXPECT_TRUE(master->listDeleted.empty());

  // A record at 0 % that the master never reported destroyed is dropped without a bounty.
  AsteroidWire::List list;
  list.asteroids = {{2, 0, 1, 0, {0, 0, 0}, {}}, {3, 0, 1, 100, {0, 0, 0}, {}}};
  mirror->Deserialize(list, 0);
  mirror->Deserialize({}, 0);
  EXPECT_EQ(PlayerEconomy::Credits - credits, 15);
  EXPECT_TRUE(Ids(*mirror).empty());
}

TEST_F(VoyageRocks, ReplacedRocksTakeNewIdsThatMergeInOrderAcrossTheWrap) {
  master->_objectIdCounter = 65534;
  std::vector<Asteroid*> rocks;
  for (float x : {10.0f, 20.0f, 30.0f}) rocks.push_back(Place(2, {x, 100, 0}));
  EXPECT_EQ(Ids(*master), (std::vector<uint16_t>{65534, 65535, 0}));
  Send();
  EXPECT_EQ(Ids(*mirror), (std::vector<uint16_t>{65534, 65535, 0}));
  // Each re-placement takes the next id: 65534 comes back as 1, then 65535 as 2.
  struct Step {
    size_t rock;
    std::vector<uint16_t> ids;
  };
  for (const Step& s : {Step{0, {65535, 0, 1}}, Step{1, {0, 1, 2}}}) {
    Asteroid* a = rocks[s.rock];
    a->TakeAway();
    a->InitMaster(generator, 2, {0, 100, 50}, {0, 0, 0}, {0, 0, 0});
    a->gameObject()->SetActive(true);
    Send();
    EXPECT_EQ(Ids(*master), s.ids);
    EXPECT_EQ(Ids(*mirror), s.ids);
  }
  EXPECT_EQ(PlayerEconomy::Credits, 0) << "no re-placement explodes or pays anywhere";
  EXPECT_EQ(mirror->explosions, 0);
  EXPECT_EQ(mirror->listSync.size(), 3u);
}

// [SECTION] The rock stream

TEST(AsteroidStream, AMessageRoundTripsByteForByte) {
  // Template 1 sends its rotation.
  const AsteroidWire::Templates templates = {false, true};
  AsteroidWire::List list;
  list.removed = {5};
  list.asteroids = {{7, 1, 3, 80, {1, -2, 0.5f}, {90, 180, 359}}, {9, 0, 7, 100, {0, 0, 0}, {}}};
  const std::vector<uint8_t> expected = {
      0x01, 0x00, 0x05, 0x00,              // one removed id: 5
      0x02, 0x00,                          // two rocks
      0x07, 0x00, 0x01, 0x03, 0x50,        // id 7, template 1, size 3, 80 %
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F,  // 1, -2, 0.5
      0x3F, 0x7F, 0xFE,                    // trunc(a * 255 / 360): 63, 127, 254
      0x09, 0x00, 0x00, 0x07, 0x64,        // id 9, template 0, size 7, 100 %
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  };
  const std::vector<uint8_t> bytes = AsteroidWire::Write(list, templates);
  EXPECT_EQ(bytes, expected);
  auto read = AsteroidWire::Read(bytes, templates);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->removed, std::vector<uint16_t>{5});
  ASSERT_EQ(read->asteroids.size(), 2u);
  EXPECT_NEAR(read->asteroids[0].angles.x, 63 * 360.0f / 255, 1e-4f);  // 88.94
  EXPECT_EQ(read->asteroids[1].size, 7);
  EXPECT_EQ(AsteroidWire::Write(*read, templates), bytes);
}

TEST(AsteroidStream, MessagesThatDoNotFitAreRefused) {
  const AsteroidWire::Templates templates = {false};
  auto rockBytes = [](uint16_t id, uint8_t prefab, uint8_t size, uint8_t health, float x) {
    std::vector<uint8_t> b = {uint8_t(id & 0xFF), uint8_t(id >> 8), prefab, size, health};
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(bits >> (8 * i)));
    for (int i = 0; i < 8; ++i) b.push_back(0);
    return b;
  };
  auto message = [](std::vector<uint8_t> head, std::vector<std::vector<uint8_t>> rocks) {
    for (auto& r : rocks) head.insert(head.end(), r.begin(), r.end());
    return head;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"removed count past the bytes", {0x03, 0x00, 0x01, 0x00}},
      {"removed count past the cap", {0x01, 0x04}},  // 1025
      {"rock count past the bytes", message({0, 0, 2, 0}, {rockBytes(1, 0, 1, 100, 0)})},
      {"rock count past the cap", {0, 0, 0x01, 0x04}},
      {"a template not in the table", message({0, 0, 1, 0}, {rockBytes(1, 1, 1, 100, 0)})},
      {"size 0", message({0, 0, 1, 0}, {rockBytes(1, 0, 0, 100, 0)})},
      {"health above 100", message({0, 0, 1, 0}, {rockBytes(1, 0, 1, 101, 0)})},
      {"a position that is no number", message({0, 0, 1, 0}, {rockBytes(1, 0, 1, 100, std::nanf(""))})},
      {"ids out of order", message({0, 0, 2, 0}, {rockBytes(4, 0, 1, 100, 0), rockBytes(3, 0, 1, 100, 0)})},
      {"the same id twice", message({0, 0, 2, 0}, {rockBytes(4, 0, 1, 100, 0), rockBytes(4, 0, 1, 100, 0)})},
      {"a byte left over", message({0, 0, 1, 0}, {rockBytes(1, 0, 1, 100, 0), {0}})},
  };
  for (const Case& c : cases) EXPECT_FALSE(AsteroidWire::Read(c.bytes, templates)) << c.what;
  // Ids across the wrap are in order.
  EXPECT_TRUE(AsteroidWire::Read(message({0, 0, 2, 0}, {rockBytes(65535, 0, 1, 100, 0), rockBytes(0, 0, 1, 100, 0)}), templates));
}

TEST(AsteroidStream, AFullFieldLargerThanADatagramArrivesWholeAndInOrder) {
  using namespace engine::nettest;
  NetRig rig;
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  ASSERT_TRUE(rig.Join(guest, rig.Host(host)));
  const int view = host->Instantiate(NetAsteroidsField::kTemplate, {}, {});
  ASSERT_TRUE(rig.PumpUntil([&] { return guest->FindView(view) != nullptr; }));
  // 150 rocks of 20 bytes with rotation: about 3 KB a message, two MTUs and more.
  const AsteroidWire::Templates templates = {true};
  std::vector<std::vector<uint8_t>> sent;
  uint16_t first = 0;
  host->SetSendRate(20);
  host->SetStreamWriter(view, NetAsteroidsField::kDelivery, [&](std::vector<uint8_t>& out) {
    AsteroidWire::List list;
    for (uint16_t i = 0; i < 150; ++i)
      list.asteroids.push_back({uint16_t(first + i), 0, uint8_t(1 + i % 7), uint8_t(i % 101), {float(i), -float(i), 0.5f}, {10, 20, 30}});
    ++first;
    out = AsteroidWire::Write(list, templates);
    sent.push_back(out);
    return true;
  });
  auto received = [&] {
    std::vector<std::vector<uint8_t>> got;
    for (const auto& m : guest.rec->streams)
      if (m.viewId == view) got.push_back(m.bytes);
    return got;
  };
  ASSERT_TRUE(rig.PumpUntil([&] { return received().size() >= 5; }, 5000));
  const auto got = received();
  ASSERT_GT(sent.front().size(), 2800u);
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i], sent[i]) << "message " << i << " whole and in order";
    EXPECT_TRUE(AsteroidWire::Read(got[i], templates));
  }
}

// [SECTION] The generators

TEST_F(VoyageRocks, AFullGeneratorAddsNoneButPlacesFarRocksAgainOneATenthOfASecondApart) {
  generator->maxAsteroids = 3;
  generator->DoStart();
  engine::World::RunFor(6, 0.02);
  ASSERT_EQ(generator->GetActiveAsteroids(), 3);
  engine::World::RunFor(3, 0.02);
  EXPECT_EQ(generator->GetActiveAsteroids(), 3) << "none beyond the most";
  EXPECT_EQ(generator->_asteroids.size(), 3u) << "each rock listed once";
  for (const auto& entry : generator->_asteroids)
    EXPECT_NEAR(engine::Vec3::Distance(entry->Position(), {0, 0, 0}), 220, 25) << "on the sphere round the ship (and drifting)";
  const std::vector<uint16_t> before = Ids(*master);
  // The ship jumps away: every rock is now far, and each is placed again round the ship.
  shipObject->transform().SetPosition({5000, 0, 0});
  engine::World::RunFor(1.5, 0.02);
  for (const auto& entry : generator->_asteroids)
    EXPECT_NEAR(engine::Vec3::Distance(entry->Position(), {5000, 0, 0}), 220, 5);
  const std::vector<uint16_t> after = Ids(*master);
  ASSERT_EQ(after.size(), 3u);
  for (uint16_t id : after) EXPECT_EQ(std::count(before.begin(), before.end(), id), 0) << "a new id for each placing";
  EXPECT_TRUE(master->listDeleted.empty()) << "none reported destroyed";
  EXPECT_EQ(PlayerEconomy::Credits, 0);
}

TEST_F(VoyageRocks, ARockWhosePlaceIsTakenWaitsForTheNextPassAsTheSameRock) {
  engine::GameObject* blocker = engine::GameObject::Create("Blocker");
  blocker->SetLayer(kRockLayer);
  blocker->AddComponent<engine::SphereCollider>()->SetRadius(1000);
  generator->maxAsteroids = 1;
  generator->DoStart();
  engine::World::RunFor(3, 0.02);
  EXPECT_EQ(generator->GetActiveAsteroids(), 0);
  Asteroid* held = generator->_held.Get();
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(generator->_asteroids.empty()) << "not listed until placed";
  engine::Destroy(blocker);
  engine::World::RunFor(1.5, 0.02);
  EXPECT_EQ(generator->GetActiveAsteroids(), 1);
  ASSERT_EQ(generator->_asteroids.size(), 1u);
  EXPECT_EQ(generator->_asteroids[0].Get(), held);
  // Stopping leaves the placed rock where it is.
  AsteroidGenerator::StopSpawn();
  EXPECT_FALSE(generator->IsSpawning());
  EXPECT_TRUE(held->gameObject()->activeSelf());
}

TEST_F(VoyageRocks, AWaveStepStopsTheFieldAfterItsRoundsOfThisStep) {
  WaveFieldEnv step;
  step.maxRounds = 5;
  step.asteroidMode = ESpawnMode::Stop;
  step.applyAfterRound = 2;
  generator->DoStart();
  step.RoundCompleted(6);  // the spawner counts rounds across steps; this step has seen one
  EXPECT_TRUE(generator->IsSpawning());
  step.RoundCompleted(7);
  EXPECT_FALSE(generator->IsSpawning());
}

// [SECTION] Into and out of the field

class VoyageFieldSteps : public VoyageRocks {
 protected:
  void SetUp() override {
    VoyageRocks::SetUp();
    sky = engine::Material::Create("Skybox/Space", "TestSky");
    engine::RenderSettings::skybox = sky;
    fog.texts.english = "fog";
    fogged.texts.english = "fogged";
    VoyageRadio::LinesSaid = 0;
  }
  void TearDown() override {
    engine::RenderSettings::skybox = nullptr;
    VoyageRocks::TearDown();
  }
  /// Fixed steps with a tick each until the step completes; the game seconds it took.
  float RunToEnd(ScriptableEnviroment& step, float limit = 30) {
    const float start = engine::Time::time();
    while (!step.IsCompleted && engine::Time::time() - start < limit) {
      engine::World::StepFixed();
      step.Tick();
    }
    return engine::Time::time() - start;
  }
  float Blend() const { return sky->GetFloat("_Blend"); }

  std::shared_ptr<engine::Material> sky;
  ScriptableSpeech fog, fogged;
};

TEST_F(VoyageFieldSteps, APeerEnteringTheFieldLateLandsOnTheMastersStageWithTheTimeLeft) {
  // Stages end 1, 6, 8 and 10 s after the start (delay 1, fog 5, transition 2, clearing 2).
  struct Case {
    float late;
    int stage;
    float left;
    std::vector<std::string> heard;  // the lines this peer hears through the step, in order
  };
  const Case cases[] = {
      {0, 0, 1, {"fog", "fogged"}},
      {3, 1, 3, {"fogged"}},  // the fog began before this peer came
      {6, 2, 2, {"fogged"}},
      {9, 3, 1, {}},
      {20, 3, -10, {}},  // all over: completes on the next tick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("late " + std::to_string(c.late));
    EnterFieldEnv step;
    step.fogSpeech = &fog;
    step.foggedSpeech = &fogged;
    room.now = 100 + c.late;
    VoyageRadio::LinesSaid = 0;
    step.Activate(100);
    EXPECT_EQ(step._stage, c.stage);
    EXPECT_EQ(step._initialStage, c.stage);
    EXPECT_FLOAT_EQ(step._unfogEndTime, 10);
    step.Tick();
    EXPECT_FLOAT_EQ(step._waitTime, c.left);
    EXPECT_EQ(VoyageRadio::LinesSaid, 0) << "nothing said on landing";
    if (c.stage < 3) {
      EXPECT_FLOAT_EQ(Blend(), 1) << "the sky of open space until the transition";
    }
    float took = RunToEnd(step);
    EXPECT_EQ(VoyageRadio::LinesSaid, static_cast<int>(c.heard.size()));
    if (!c.heard.empty()) {
      EXPECT_EQ(VoyageRadio::LastLine, c.heard.back());
    }
    // Each stage is set up on the tick after the last one ran out: a few fixed steps late at most.
    EXPECT_NEAR(took, std::max(0.0f, 10 - c.late), 0.1f);
    EXPECT_TRUE(step.IsCompleted);
    EXPECT_FLOAT_EQ(Blend(), 0) << "the field's sky";
    EXPECT_TRUE(engine::RenderSettings::fog);
    EXPECT_TRUE(generator->IsSpawning()) << "the master starts the rocks";
    generator->DoStop();
  }
}

TEST_F(VoyageFieldSteps, AnotherPeerCompletesTheEntryWithoutStartingTheRocks) {
  room.master = false;
  EnterFieldEnv step;
  room.now = 120;
  step.Activate(100);
  step.Tick();
  step.Tick();
  EXPECT_TRUE(step.IsCompleted);
  EXPECT_FALSE(generator->IsSpawning());
}

TEST_F(VoyageFieldSteps, LeavingTheFieldTurnsTheSkyBackAndClearsTheFogOver18Seconds) {
  // Stages end 1, 6, 8 and 18 s (the clearing takes 10 s on the way out).
  ExitFieldEnv step;
  room.now = 50;
  step.Activate(50);
  EXPECT_FLOAT_EQ(step._unfogEndTime, 18);
  EXPECT_FLOAT_EQ(Blend(), 0) << "inside the field";
  float at = 0;
  float blendMidway = -1;
  while (!step.IsCompleted && at < 30) {
    engine::World::StepFixed();
    step.Tick();
    at += engine::Time::fixedDeltaTime();
    if (std::fabs(at - 7) < 0.011f) blendMidway = Blend();
  }
  EXPECT_NEAR(at, 18, 0.1f);
  EXPECT_NEAR(blendMidway, 0.5f, 0.05f) << "halfway through the 2 s transition at 7 s";
  EXPECT_FLOAT_EQ(Blend(), 1) << "open space";
  EXPECT_FALSE(engine::RenderSettings::fog);
  // A peer that comes 9 s late lands in the clearing with 9 s of it left.
  ExitFieldEnv late;
  room.now = 59;
  late.Activate(50);
  late.Tick();
  EXPECT_EQ(late._stage, 3);
  EXPECT_FLOAT_EQ(late._waitTime, 9);
}

TEST_F(VoyageFieldSteps, TheWarpsFlashPutsTheShipAndTheCloudInPlaceBeforeTheEntryBegins) {
  engine::Prefabs::Register("TestCloud", [] {
    engine::GameObject* cloud = engine::GameObject::Create("Cloud");
    cloud->SetActive(false);
    engine::GameObject* puff = engine::GameObject::Create("Puff", cloud);
    auto* renderer = puff->AddComponent<engine::MeshRenderer>();
    auto material = engine::Material::Create("Unlit", "TestCloud");
    material->SetColor("_Color", engine::Color(0.5f, 0.3f, 0.9f, 0.4f));
    renderer->SetSharedMaterial(material);
    return cloud;
  });
  engine::GameObject* shipRoot = engine::GameObject::Create("Ship");
  shipRoot->SetActive(false);
  shipRoot->AddComponent<PlayerShip>();
  shipRoot->SetActive(true);
  shipRoot->transform().SetPosition({0, 5000, 0});
  struct Warp : ScriptableEnviroment {} warp;
  EnterFieldEnv enter;
  enter.flashEvent = true;
  enter.startShipPosition = {10, 0, -20};
  enter.cloudImagePrefab = "TestCloud";
  engine::GameObject* object = engine::GameObject::Create("Voyage");
  object->SetActive(false);
  auto* manager = object->AddComponent<EnviromentManager>();
  manager->listEnviroments = {&warp, &enter};
  object->SetActive(true);
  ASSERT_EQ(manager->_activeEnviroment, &warp);
  Hyperdrive::OnHyperFlash.Invoke(true);  // going into a warp changes nothing
  EXPECT_FALSE(FieldEnv::cloudImage);
  Hyperdrive::OnHyperFlash.Invoke(false);
  EXPECT_EQ(shipRoot->transform().position(), engine::Vector3(10, 0, -20));
  ASSERT_TRUE(FieldEnv::cloudImage);
  EXPECT_EQ(FieldEnv::cloudImage->transform().position(), engine::Vector3(10, 0, 380)) << "the cloud 400 ahead of the start";
  EXPECT_FLOAT_EQ(Blend(), 1) << "open space's sky";
  ASSERT_EQ(enter.arrayCloud.size(), 1u);
  EXPECT_FLOAT_EQ(enter.arrayCloud[0]->material()->GetColor("_Color").a, 0.4f) << "the cloud at its own opacity";
  // Inside the field the cloud fades out and goes.
  enter.ProgressSkybox(0.5f);
  EXPECT_FLOAT_EQ(enter.arrayCloud[0]->material()->GetColor("_Color").a, 0.2f);
  enter.ProgressSkybox(1);
  EXPECT_FALSE(FieldEnv::cloudImage->activeSelf());
  // The steps are this test's own: the manager goes (and lets go of them) before they do.
  engine::DestroyImmediate(manager->gameObject());
}

// [SECTION] The nebula colour cycle

TEST(NebulaSeed, TheSeedSumsTheLowBytesOfTheNamesCharacters) {
  struct Case {
    const char* name;
    int seed;
  };
  for (const Case& c : {Case{"AB", 131}, Case{"", 0}, Case{"A", 65}, Case{"Room 7", 82 + 111 + 111 + 109 + 32 + 55},
                        Case{"\xD0\x96", 0x16},  // U+0416: its low byte
                        Case{"\xC4\x80" "A", 0 + 65}})  // U+0100 has a low byte of 0
    EXPECT_EQ(FieldColor::Seed(c.name), c.seed) << c.name;
}

class VoyageNebula : public test::FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    saved_ = EnviromentManager::room;
    EnviromentManager::room = &room;
    FieldColor::RoomName = [] { return std::string("AB"); };
  }
  void TearDown() override {
    FieldColor::RoomName = nullptr;
    EnviromentManager::room = saved_;
    FrontendTest::TearDown();
  }
  FieldColor* Make() {
    engine::GameObject* object = engine::GameObject::Create("Nebula");
    object->SetActive(false);
    auto* cycle = object->AddComponent<FieldColor>();
    cycle->nebulaColors = colours;
    cycle->minStayTime = cycle->maxStayTime = 60;
    cycle->minChangeTime = cycle->maxChangeTime = 15;
    object->SetActive(true);
    return cycle;
  }
  /// The colours in the order every peer draws them from the seed 131: the first, then per
  /// stay a fraction, per blend a colour and a fraction.
  std::vector<engine::Color> Expected(int blends) const {
    engine::SeededRandom random(131);
    std::vector<engine::Color> out{colours[static_cast<size_t>(random.Next(4))]};
    for (int i = 0; i < blends; ++i) {
      random.NextFloat();
      out.push_back(colours[static_cast<size_t>(random.Next(4))]);
      random.NextFloat();
    }
    return out;
  }
  static void ExpectColor(const engine::Color& got, const engine::Color& want) {
    EXPECT_NEAR(got.r, want.r, 2e-3f);
    EXPECT_NEAR(got.g, want.g, 2e-3f);
    EXPECT_NEAR(got.b, want.b, 2e-3f);
  }
  static void RunSeconds(double seconds) {
    const int steps = static_cast<int>(std::lround(seconds / engine::Time::fixedDeltaTime()));
    engine::World::StepFixed(steps);
  }

  FakeRoom room;
  std::vector<engine::Color> colours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  EnviromentManager::Room* saved_ = nullptr;
};

TEST_F(VoyageNebula, APeerJoiningAt200SecondsCatchesUpWithTheMastersTimeLine) {
  // Stays of 60 s and blends of 15 s: stay 0-60, blend 60-75, stay 75-135, blend 135-150,
  // stay 150-210, blend 210-225. At 200 s two blends are over and the third stay has 10 s left.
  const std::vector<engine::Color> expected = Expected(3);
  room.master = false;
  room.props = {{"skyTime", 0.0}};
  room.now = 200;
  FieldColor* cycle = Make();
  EXPECT_DOUBLE_EQ(cycle->startTime, 0);
  EXPECT_EQ(cycle->blendsDone, 2);
  ExpectColor(FieldColor::SkyboxColor, expected[2]);
  ExpectColor(engine::RenderSettings::fogColor, expected[2]);
  RunSeconds(9.9);
  ExpectColor(FieldColor::SkyboxColor, expected[2]);
  RunSeconds(7.6);  // 217.5 s: halfway through the third blend
  const engine::Color half = expected[2] + (expected[3] - expected[2]) * 0.5f;
  ExpectColor(FieldColor::SkyboxColor, half);
  RunSeconds(8);
  EXPECT_EQ(cycle->blendsDone, 3);
  ExpectColor(FieldColor::SkyboxColor, expected[3]);
  EXPECT_TRUE(room.props.count("skyTime")) << "another peer only reads the start time";
}

TEST_F(VoyageNebula, TheMasterPublishesItsStartAndReachesTheSameColourAt200Seconds) {
  const std::vector<engine::Color> expected = Expected(2);
  room.now = 42;
  FieldColor* cycle = Make();
  EXPECT_DOUBLE_EQ(room.props.at("skyTime").AsDouble(), 42);
  ExpectColor(FieldColor::SkyboxColor, expected[0]);
  RunSeconds(59.9);
  ExpectColor(FieldColor::SkyboxColor, expected[0]);
  RunSeconds(200 - 59.9);
  EXPECT_EQ(cycle->blendsDone, 2);
  ExpectColor(FieldColor::SkyboxColor, expected[2]);
  // Shown again, the cycle starts over from its first colour with a new start time.
  cycle->gameObject()->SetActive(false);
  room.now = 500;
  cycle->gameObject()->SetActive(true);
  EXPECT_DOUBLE_EQ(room.props.at("skyTime").AsDouble(), 500);
  EXPECT_EQ(cycle->blendsDone, 0);
  ExpectColor(FieldColor::SkyboxColor, expected[0]);
}

// [SECTION] Two real games: the field on the master and on another peer

class VoyageFieldProcess : public ::testing::Test {
 protected:
  const std::string kGame = SPACETD_BINARY_DIR "/spacetd";
  const std::string kServer = SPACETD_BINARY_DIR "/spacetd-server";

  void SetUp() override {
    if (!std::filesystem::exists(kGame) || !std::filesystem::exists(kServer)) GTEST_SKIP() << "programs not built";
    dir_ = std::filesystem::temp_directory_path() / ("spacetd-field-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(server_.Start(kServer));
    port_ = server_.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 5000);
    ASSERT_FALSE(port_.empty()) << server_.Output();
  }
  void TearDown() override {
    if (server_.Alive()) server_.Terminate(3000);
    std::filesystem::remove_all(dir_);
  }
  std::unique_ptr<mptest::GameProcess> Play(const std::string& name, std::string script) {
    for (size_t at; (at = script.find("PORT")) != std::string::npos;) script.replace(at, 4, port_);
    std::string path = (dir_ / (name + ".txt")).string();
    std::ofstream(path) << script;
    auto game = std::make_unique<mptest::GameProcess>();
    EXPECT_TRUE(game->Start({kGame, "--headless", "--scene", "0", "--script", path, "--data-dir", (dir_ / name).string()}));
    return game;
  }
  static std::string Connect(const std::string& nick) {
    return "mp realtime\nvoyage log\nmp connect 127.0.0.1 PORT " + nick + "\nmp wait 10 connected\n";
  }
  /// The numbers after `key` in every print line of `out`.
  static std::vector<int> Column(const std::string& out, const std::string& key) {
    std::vector<int> values;
    std::regex pattern("voyage: step [^\\n]* " + key + " (\\d+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), pattern); it != std::sregex_iterator(); ++it)
      values.push_back(std::stoi((*it)[1]));
    return values;
  }

  std::filesystem::path dir_;
  std::string port_;
  engine::nettest::ServerProcess server_;
};

TEST_F(VoyageFieldProcess, RocksTheMasterShootsExplodeAndPayOnTheOtherPeerToo) {
  auto host = Play("host", Connect("Alpha") + R"(mp create 4 4 1
mp wait 10 room
mp ready
mp wait 30 players 2
mp wait 20 ready
mp start
mp wait 20 scene 2
voyage wait 20 ship
mp wait 30 started
voyage wait 90 step 3
voyage wait 30 rocks 5
wait 2
voyage print
voyage hit rocks 100000 1.5
frames 2
voyage print
wait 4
voyage print
)");
  auto guest = Play("guest", Connect("Bravo") + R"(mp lobby
mp wait 10 rooms
mp join
mp wait 10 room
mp ready
mp wait 20 scene 2
voyage wait 20 ship
voyage wait 90 step 3
voyage wait 30 rocks 5
voyage print
voyage wait 40 blasts 1
wait 3
voyage print
)");
  EXPECT_EQ(host->Wait(200000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(60000), 0) << guest->Output();
  const std::string hostOut = host->Output(), guestOut = guest->Output();
  // The master entered the field, placed rocks and shot every one older than 1.5 s.
  EXPECT_NE(hostOut.find("We are inside the field"), std::string::npos) << hostOut;
  const std::vector<int> hostBlasts = Column(hostOut, "blasts"), guestBlasts = Column(guestOut, "blasts");
  ASSERT_EQ(hostBlasts.size(), 3u) << hostOut;
  ASSERT_EQ(guestBlasts.size(), 2u) << guestOut;
  EXPECT_EQ(hostBlasts[0], 0);
  EXPECT_GE(hostBlasts[1], 5) << hostOut;
  // The other peer mirrored the rocks and played the master's reported blasts, no more.
  EXPECT_GE(Column(guestOut, "rocks").front(), 5) << guestOut;
  EXPECT_GE(guestBlasts[1], hostBlasts[1]) << guestOut;
  EXPECT_LE(guestBlasts[1], hostBlasts[2]) << guestOut;
  const std::vector<int> credits = Column(guestOut, "credits");
  EXPECT_GT(credits[1], credits[0]) << "the blasts paid on this peer\n" << guestOut;
  EXPECT_EQ(guestOut.find("malformed asteroid"), std::string::npos) << guestOut;
}

}  // namespace
}  // namespace spacetd
