// The station: paid hull and repair upgrades, upgrades from the network, regeneration, the single
// death and its explosions, saves, and the spot sets of a match station.
#include "EnemyFixture.h"
#include "core/Station.h"
#include "core/StationSetup.h"
#include "core/ZPoolLifeTime.h"
#include "core/ZBoozinga.h"
#include "core/PlayerState.h"

namespace spacetd::test {
namespace {

// Builds a station whose numbers make upgrades easy to check by hand, then drives it through
// purchases, network ids, damage, time steps and save data. The helpers configure components on
// inactive objects and switch them on last, so a station starts with the values a test chose.
// Levels feed the effective hull and repair figures, and the tests read both sides. Money, the
// destroyed event and the scene are shared static state, so tests set the credits they depend on
// and clear the event they subscribe to. Time moves in steps of 0.02 s, which is why step counts
// stand for exact moments.
class StationTest : public EnemyTest {
 protected:
  /// A station of 1000 hull (+100 a level) regenerating `repairRate` a second; it stays when it dies.
  Station* MakeStation(float repairRate = 2, bool repairEnabled = true) {
    engine::GameObject* object = engine::GameObject::Create("Station");
    object->SetActive(false);
    object->SetTag("Station");
    auto* station = object->AddComponent<Station>();
    // Tests go on reading died(), health and the regeneration state through the same pointer after
    // a fatal hit, so neither death option may remove or switch off the object.
    station->destroyOnDeath = station->disableOnDeath = false;
    station->hull = Attribute(1000, 2000);
    station->repair = Attribute(repairRate, repairRate + 10);
    station->repair.isEnabled = repairEnabled;
    object->SetActive(true);
    return station;
  }
  // Ten levels span min to max, so a level adds a tenth of the range: 100 hull for 1000..2000, or
  // 1 repair for 2..12. The next level costs 100 + 10 * (level + 1) credits, so 110 from level 0
  // and 160 from level 5. Crystals come in at level 5, where the price is 10.
  static UpgradeAttr Attribute(float min, float max) {
    UpgradeAttr attr;
    attr.isEnabled = true;
    attr.minValue = min;
    attr.maxValue = max;
    attr.maxLevel = 10;
    attr.baseCost = 100;
    attr.addCostPerLvl = 10;
    attr.availabeAfterLvl = 5;
    attr.baseCrystals = 10;
    attr.addCrystalsPerLvl = 2;
    return attr;
  }
  static void Damage(Station& station, float amount) { station.AddDamage(EOwner::Frigate, EDamageType::Hit, amount, nullptr); }
  /// The explosion service with a one-second effect of each kind.
  static ZBoozinga* Explosions() {
    engine::GameObject* holder = engine::GameObject::Create("Booms");
    holder->SetTag(ZBoozinga::kTag);
    holder->SetActive(false);
    auto* booms = holder->AddComponent<ZBoozinga>();
    // Both templates stay inactive at the origin. If Blasts() counted them, the test that expects
    // its blasts around x = 10 would fail.
    auto effect = [](const char* name) {
      engine::GameObject* e = engine::GameObject::Create(name);
      e->SetActive(false);
      e->AddComponent<ZPoolLifeTime>()->lifeTime = 1;
      return e;
    };
    booms->smallExplosion = effect("Small");
    booms->bigExplosion = effect("Big");
    // Activated after both effects are assigned, so the service never starts with an empty slot.
    holder->SetActive(true);
    return booms;
  }
  /// Where the live explosions of every kind are.
  static std::vector<engine::Vector3> Blasts() {
    std::vector<engine::Vector3> at;
    for (ZPoolLifeTime* effect : engine::World::FindObjectsOfType<ZPoolLifeTime>()) at.push_back(effect->transform()->position());
    return at;
  }
};

TEST_F(StationTest, AHullUpgradeAddsItsGainBelowFullAndFillsAtFull) {
  struct Case {
    float damage;
    float expectedHealth;
  };
  // An undamaged station is filled to the new maximum of 1100. A damaged one gains just the 100
  // that the level adds: 1000 - 500 + 100 = 600, and 1000 - 999 + 100 = 101.
  const Case cases[] = {{0, 1100}, {500, 600}, {999, 101}};
  for (const Case& c : cases) {
    NewRun();
    PlayerController::Credits = 1000;
    // Repair is disabled so that healing cannot mix with the gain being measured.
    Station* station = MakeStation(2, false);
    if (c.damage > 0) Damage(*station, c.damage);
    ASSERT_TRUE(station->UpgradeHull(false));
    EXPECT_FLOAT_EQ(station->Hull, 1100);
    EXPECT_FLOAT_EQ(station->MaxHealth(), 1100);
    EXPECT_FLOAT_EQ(station->CurrentHealth(), c.expectedHealth) << "after " << c.damage << " damage";
    EXPECT_EQ(PlayerController::Credits, 1000 - 110);
    EXPECT_EQ(station->hull.level, 1);
  }
}

TEST_F(StationTest, ARefusedUpgradeChangesNeitherMoneyNorLevel) {
  Station* station = MakeStation();
  PlayerController::Credits = 10000;
  PlayerController::Crystals = 0;
  station->repair.level = 5;  // from here on a level costs crystals too
  EXPECT_EQ(station->repair.UpgradeCrystals(), 10);
  // Credits are plentiful here, so the missing 10 crystals alone cause the refusal. Neither
  // currency may be taken in part when the other falls short.
  EXPECT_FALSE(station->UpgradeRepair(false));
  EXPECT_EQ(PlayerController::Credits, 10000);
  EXPECT_EQ(station->repair.level, 5);

  PlayerController::Crystals = 10;
  EXPECT_TRUE(station->UpgradeRepair(true));  // a match pays now and raises the level later
  EXPECT_EQ(station->repair.level, 5);
  EXPECT_EQ(PlayerController::Crystals, 0);
  // The level was 5 when the upgrade was bought: 100 + 10 * 6 = 160.
  EXPECT_EQ(PlayerController::Credits, 10000 - 160);

  station->hull.level = 10;
  EXPECT_FALSE(station->UpgradeHull(false));  // at the top
  // Back to level 0 with 9840 credits left, the upgrade would be affordable, which leaves the
  // disabled flag as the reason for the refusal.
  station->hull.level = 0;
  station->hull.isEnabled = false;
  EXPECT_FALSE(station->UpgradeHull(false));
  EXPECT_EQ(PlayerController::Credits, 10000 - 160);
}

TEST_F(StationTest, UpgradesFromTheMatchRaiseALevelUnpaidButNotPastTheTop) {
  Station* station = MakeStation();
  station->repair.level = 9;
  station->ApplyNet(Station::kRepairUpgradeId);
  // The first message lifts repair from 9 to its maximum of 10; the second finds it at the top and
  // must be ignored. At level 10 the rate is 2 + 10 * 1 = 12.
  station->ApplyNet(Station::kRepairUpgradeId);
  EXPECT_EQ(station->repair.level, 10);
  EXPECT_FLOAT_EQ(station->Repair, 12);
  station->ApplyNet(Station::kHullUpgradeId);
  EXPECT_EQ(station->hull.level, 1);
  EXPECT_FLOAT_EQ(station->MaxHealth(), 1100);
  EXPECT_FLOAT_EQ(station->CurrentHealth(), 1100);
  // Ids that belong to neither upgrade, including both ends of the byte range, must leave the
  // levels alone.
  for (uint8_t other : {uint8_t{0}, uint8_t{9}, uint8_t{12}, uint8_t{255}}) station->ApplyNet(other);
  EXPECT_EQ(station->hull.level, 1);
  EXPECT_EQ(station->repair.level, 10);
  EXPECT_EQ(PlayerController::Credits, 0);
}

TEST_F(StationTest, RegenerationTicksOnePointPerIntervalUntilFullAndResumesAfterDamage) {
  // A rate of 2 a second means one whole point every 0.5 s, which is 25 steps.
  Station* station = MakeStation(2);
  Steps(1);  // past its start, which fills it once more
  EXPECT_FALSE(station->IsRegenerating());  // nothing to heal
  Damage(*station, 3);
  EXPECT_TRUE(station->IsRegenerating());
  std::vector<float> health;
  for (int i = 0; i < 4; ++i) {
    Steps(25);  // 0.5 s
    health.push_back(station->CurrentHealth());
  }
  // Three damage leaves 997, so three intervals reach 1000 and the fourth adds nothing.
  EXPECT_EQ(health, (std::vector<float>{998, 999, 1000, 1000}));
  EXPECT_FALSE(station->IsRegenerating());
  Damage(*station, 0.5f);
  // After 24 steps, 0.48 s, the interval is still open and health stays at 999.5. The next step
  // completes it.
  Steps(24);
  EXPECT_FLOAT_EQ(station->CurrentHealth(), 999.5f);
  Steps(1);
  EXPECT_FLOAT_EQ(station->CurrentHealth(), 1000);  // one point, capped at the maximum
}

TEST_F(StationTest, TheStationDiesOnceAndItsExplosionsKeepGoingAtItsBoxes) {
  Explosions();
  Station* station = MakeStation(2);
  engine::GameObject* model = engine::GameObject::Create("Model", station->gameObject());
  auto* setup = model->AddComponent<StationSetup>();
  engine::GameObject* box = engine::GameObject::Create("Box", model);
  // Position and scale describe a box centred on x = 10 with half sizes 1, 2 and 3. Those are the
  // limits checked on the blasts below.
  box->transform().SetPosition({10, 0, 0});
  box->transform().SetLocalScale({2, 4, 6});
  setup->explosionCubes.push_back(&box->transform());
  // The station is not handed the setup directly; it is reached through the lobby manager in the
  // scene.
  engine::GameObject::Create("Match")->AddComponent<LobbyManager>()->stationSetup = setup;
  int destroyed = 0;
  // The event is static and the handler captures locals by reference, so it is cleared here to
  // drop earlier handlers and again at the end, before those locals go out of scope.
  Station::OnDestroyed.Clear();
  Station::OnDestroyed.Subscribe([&](Station* s) {
    EXPECT_EQ(s, station);
    ++destroyed;
  });
  Damage(*station, 600);
  Steps(50);
  EXPECT_FALSE(station->died());
  Damage(*station, 1e6f);
  // Further damage and non-positive health on a dead station must not raise the event again.
  Damage(*station, 10);
  station->SetHealth(-5);
  station->SetHealth(0);
  EXPECT_TRUE(station->died());
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(station->IsRegenerating());
  // Two seconds is twice an effect's one-second life. Blasts still alive now were started well
  // after the death, so the series must continue while the station is dead.
  Steps(100);
  std::vector<engine::Vector3> blasts = Blasts();
  ASSERT_GT(blasts.size(), 3u);
  for (const engine::Vector3& at : blasts) {
    EXPECT_LE(std::abs(at.x - 10), 1.0f);
    EXPECT_LE(std::abs(at.y), 2.0f);
    EXPECT_LE(std::abs(at.z), 3.0f);
  }
  EXPECT_FLOAT_EQ(station->CurrentHealth(), 0);  // no healing after death
  Station::OnDestroyed.Clear();
}

TEST_F(StationTest, WithoutExplosionBoxesTheExplosionsGoOffAtTheOrigin) {
  ZBoozinga* booms = Explosions();
  Station* station = MakeStation();
  // Moving the station to x = 50 separates the two possible answers: blasts at the station's own
  // place would not pass for blasts at the origin.
  station->transform()->SetPosition({50, 0, 0});
  Damage(*station, 1e6f);
  // 0.4 s is shorter than an effect's life, so the blasts started so far are all still there to be
  // counted.
  Steps(20);
  EXPECT_GT(booms->activations(), 1);
  const std::vector<engine::Vector3> blasts = Blasts();
  ASSERT_GT(blasts.size(), 1u);
  for (const engine::Vector3& at : blasts) EXPECT_EQ(at, engine::Vector3(0, 0, 0));
}

TEST_F(StationTest, AStationWithoutAHullTableKeepsItsOwnMaximum) {
  engine::GameObject* object = engine::GameObject::Create("Station");
  object->SetActive(false);
  auto* station = object->AddComponent<Station>();
  station->maxHealth = 750;
  object->SetActive(true);
  EXPECT_FLOAT_EQ(station->MaxHealth(), 750);
  EXPECT_FLOAT_EQ(station->CurrentHealth(), 750);
  EXPECT_FLOAT_EQ(station->scale(), 1);
}

TEST_F(StationTest, LevelsGoIntoTheSaveAndComeBackIntoForce) {
  Station* station = MakeStation();
  station->hull.level = 3;
  station->repair.level = 4;
  PlayerState saved;
  station->SaveDataToState(saved);
  EXPECT_EQ(saved.lvlStationHull, 3);
  EXPECT_EQ(saved.lvlStationRegen, 4);
  station->ResetUpgrades();
  EXPECT_EQ(station->hull.level, 0);
  // Damaging the station before loading shows that a load fills it up: adding only the 300 from
  // three levels would leave it short of 1300.
  Damage(*station, 100);
  station->LoadDataFromState(saved);
  EXPECT_EQ(station->hull.level, 3);
  EXPECT_FLOAT_EQ(station->MaxHealth(), 1300);
  EXPECT_FLOAT_EQ(station->CurrentHealth(), 1300);
  EXPECT_FLOAT_EQ(station->Repair, 6);
}

TEST_F(StationTest, ASurvivalBaseRateShiftsTheRepairRangeAndTakesEffect) {
  Station* station = MakeStation(2);
  // The whole range moves by the same amount, from 2..12 to 5..15, so a level is still worth 1. At
  // level 0 the rate in force becomes the new minimum at once.
  station->InitMinRegen(5);
  EXPECT_FLOAT_EQ(station->repair.minValue, 5);
  EXPECT_FLOAT_EQ(station->repair.maxValue, 15);
  EXPECT_FLOAT_EQ(station->Repair, 5);
}

TEST_F(StationTest, AMatchStationKeepsTheSpotSetForItsPlayerCount) {
  engine::GameObject* model = engine::GameObject::Create("Model");
  auto* setup = model->AddComponent<StationSetup>();
  auto makeSet = [&](int players, int spots) {
    MultiplayerSpots set;
    set.playersCount = players;
    engine::GameObject* group = engine::GameObject::Create("Set " + std::to_string(players), model);
    group->SetActive(false);
    for (int i = 0; i < spots; ++i) {
      engine::GameObject* spot = engine::GameObject::Create("Spot", group);
      spot->SetActive(false);
      set.activateSpots.push_back(spot);
      set.listSpots.push_back(&spot->transform());
    }
    setup->multiplayer.push_back(set);
  };
  makeSet(2, 2);
  // The three-player set sits at index 1, so it has to be found by its player count and not by
  // position.
  makeSet(3, 3);
  engine::GameObject* other = setup->multiplayer[0].activateSpots[0].Get();
  // A spot of the two-player set is planted among the boxes. Choosing three players must take it
  // out and leave the three spots of the chosen set, hence a size of 3.
  setup->explosionCubes.push_back(&other->transform());
  setup->InitMultiplayer(3);
  ASSERT_EQ(setup->listSpots.size(), 3u);
  EXPECT_EQ(setup->listSpots[0].Get(), setup->multiplayer[1].listSpots[0].Get());
  EXPECT_EQ(setup->explosionCubes.size(), 3u);  // the other set's spot left the boxes
  for (const auto& spot : setup->multiplayer[1].activateSpots) {
    EXPECT_TRUE(spot->activeInHierarchy());
  }
  // Destruction takes effect when a frame runs, so the handle is tested for empty after one.
  engine::World::Frame(0.02);
  EXPECT_FALSE(setup->multiplayer[0].activateSpots[0]);  // destroyed
}

}  // namespace
}  // namespace spacetd::test
