// The voyage's boss: hits routed to modules (a destroying hit counts once, the hull is what the
// other modules have left), modules breaking one by one and the boss going with the last one
// without a kill, the module announcement's bounds, the turret's aim limits and bursts, the
// ship pools released without kills, and the boss step from the warp to the victory.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "campaign2/Hyperdrive.h"
#include "core/BossModuleFilter.h"
#include "core/GameLog.h"
#include "core/PlayerEconomy.h"
#include "core/TurretFilter.h"
#include "core/TurretLibrary.h"
#include "core/ZRocket.h"
#include "core/ZTurretSystem.h"
#include "rounds/LevelLibrary.h"
#include "enemies/FlockShip.h"
#include "frontend/FrontendFixture.h"
#include "multiplayer/GameProcess.h"
#include "platform/net/ServerProcess.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Image.h"
#include "platform/storage/ProtectedPrefs.h"
#include "platform/storage/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "voyage/AuroraSpawner.h"
#include "voyage/AuroraWire.h"
#include "voyage/VoyageRadio.h"
#include "voyage/BossEnv.h"
#include "voyage/BossFly.h"
#include "voyage/BossShip.h"
#include "platform/physics/Physics.h"
#include "voyage/BossTemplate.h"
#include "voyage/BossTurret.h"
#include "voyage/EnviromentManager.h"
#include "voyage/NetShipV2.h"
#include "voyage/PlayerShip.h"
#include "voyage/ShipManagerV2.h"
#include "voyage/VoyageContent.h"
#include "voyage/VoyageProgress.h"

namespace spacetd {
namespace {

/// A boss of `modules` modules of 2000 (the default), one box collider and one turret each.
struct BossRig {
  AuroraBossShip* boss = nullptr;
  std::vector<BossModule*> modules;
  std::vector<engine::Collider*> colliders;
  engine::Collider* stray = nullptr;

  explicit BossRig(int count) {
    engine::GameObject* root = engine::GameObject::Create("Boss");
    root->SetActive(false);
    boss = root->AddComponent<AuroraBossShip>();
    boss->destroyOnDeath = false;
    for (int i = 0; i < count; ++i) {
      engine::GameObject* part = engine::GameObject::Create("Module" + std::to_string(i), root);
      part->transform().SetLocalPosition({0, 0, 30.0f * static_cast<float>(i)});
      auto* module = part->AddComponent<BossModule>();
      auto* box = part->AddComponent<engine::BoxCollider>();
      box->SetSize({10, 10, 10});
      module->listColliders.push_back(box);
      engine::GameObject* gun = engine::GameObject::Create("Turret", part);
      module->listTurrets.push_back(&gun->transform());
      boss->listModules.push_back(module);
      modules.push_back(module);
      colliders.push_back(box);
    }
    // A collider of the boss that belongs to no module.
    stray = engine::GameObject::Create("Antenna", root)->AddComponent<engine::SphereCollider>();
    root->SetActive(true);
  }
  bool Hit(int module, float amount) { return boss->AddDamage(EOwner::Player, EDamageType::Hit, amount, colliders[static_cast<size_t>(module)]); }
};

class VoyageBoss : public test::FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    AuroraBossShip::ClearPending();
    engine::ProtectedPrefs::Reset();
    deathSubscription_ = SpaceShip::OnDeath.Subscribe([this](EOwner, EOwner) { ++deaths; });
  }
  void TearDown() override {
    SpaceShip::OnDeath.Unsubscribe(deathSubscription_);
    AuroraBossShip::ClearPending();
    VoyageProgress::Reset();
    FrontendTest::TearDown();
  }
  int deaths = 0;
  uint64_t deathSubscription_ = 0;
};

// [SECTION] Hits and modules

TEST_F(VoyageBoss, AHitCountsOnceAndTheHullIsWhatTheOtherModulesHaveLeft) {
  BossRig rig(3);
  ASSERT_FLOAT_EQ(rig.boss->MaxHealth(), 6000);
  int destroyedBefore = PlayerEconomy::ShipsDestroyed;
  struct Case {
    const char* what;
    int module;  // -1: the stray collider
    float amount;
    float module0, hull;
  };
  // Worked: 6000 - 500 = 5500; the destroying 1800 (300 past the module's 1500) leaves the
  // other two modules' 4000, not 5500 - 1800 = 3700; later hits on the wreck or a stray part
  // change nothing.
  const Case cases[] = {
      {"a surviving hit", 0, 500, 1500, 5500},
      {"the destroying hit", 0, 1800, 0, 4000},
      {"a hit on the destroyed module", 0, 700, 0, 4000},
      {"a hit on no module", -1, 900, 0, 4000},
  };
  for (const Case& c : cases) {
    bool killed = c.module < 0 ? rig.boss->AddDamage(EOwner::Player, EDamageType::Hit, c.amount, rig.stray) : rig.Hit(c.module, c.amount);
    EXPECT_FALSE(killed) << c.what;
    EXPECT_FLOAT_EQ(rig.modules[0]->Health, c.module0) << c.what;
    EXPECT_FLOAT_EQ(rig.boss->CurrentHealth(), c.hull) << c.what;
  }
  EXPECT_TRUE(rig.modules[0]->exploded);
  EXPECT_FALSE(rig.modules[0]->listTurrets[0]->gameObject()->activeSelf()) << "its turret went with it";
  EXPECT_TRUE(rig.boss->gameObject()->activeSelf());
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(PlayerEconomy::ShipsDestroyed, destroyedBefore);
}

// The Leviathan's line when its hull falls below a quarter comes once, on the first surviving
// hit past it (6000 HP over three modules: two broken leave 2000, 33 %; 600 more leave 1400, 23 %).
TEST_F(VoyageBoss, TheLowHullLineComesOnceWhenTheHullFallsBelowAQuarter) {
  VoyageContent::RegisterClasses();
  const auto* content = engine::Resources::TryLoad<BossContent>("Voyage/Boss/Leviathan");
  ASSERT_NE(content, nullptr);
  ASSERT_NE(content->speech, nullptr);
  BossRig rig(3);
  rig.boss->speech = content->speech;
  VoyageRadio::LinesSaid = 0;
  rig.Hit(0, 2000);
  rig.Hit(1, 2000);
  EXPECT_EQ(VoyageRadio::LinesSaid, 0) << "33 % left";
  rig.Hit(2, 600);
  EXPECT_EQ(VoyageRadio::LinesSaid, 1);
  EXPECT_EQ(VoyageRadio::LastLine, "Its hull is breaking up! Keep firing, finish it!");
  rig.Hit(2, 600);
  EXPECT_EQ(VoyageRadio::LinesSaid, 1) << "once a fight";
}

TEST_F(VoyageBoss, ModulesBreakOneByOneAndTheBossGoesWithTheLastWithoutAKill) {
  BossRig rig(3);
  int destroyedBefore = PlayerEconomy::ShipsDestroyed;
  // Destroyed in the order 2, 0, 1: after each, the live count and the hull of the rest.
  struct Step {
    int module;
    int live;
    float hull;
    bool bossActive;
  };
  for (Step s : {Step{2, 2, 4000, true}, Step{0, 1, 2000, true}, Step{1, 0, 0, false}}) {
    rig.Hit(s.module, 5000);
    EXPECT_EQ(rig.boss->LiveModules(), s.live) << "module " << s.module;
    EXPECT_FLOAT_EQ(rig.boss->CurrentHealth(), s.hull) << "module " << s.module;
    EXPECT_EQ(rig.boss->gameObject()->activeSelf(), s.bossActive) << "module " << s.module;
  }
  EXPECT_EQ(AuroraBossShip::Boss(), nullptr) << "no boss once it is gone";
  EXPECT_FALSE(rig.boss->DeathTriggered()) << "its end is not a kill";
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(PlayerEconomy::ShipsDestroyed, destroyedBefore);
}

// A broken module's hulk no longer stops shots, so the module behind it can still be hit; the
// boss used again from the pool has every module whole and solid.
TEST_F(VoyageBoss, ABrokenModuleLetsShotsThroughToTheModuleBehindIt) {
  BossRig rig(2);  // boxes of 10 at z = 0 and z = 30, looked through off the antenna in the middle
  auto firstHit = [] {
    engine::Physics::SyncTransforms();
    engine::RaycastResult hit;
    return engine::Physics::Raycast({3, 0, -50}, {0, 0, 1}, hit, 200, ~0u, engine::QueryTriggerInteraction::Ignore) ? hit.collider
                                                                                                              : nullptr;
  };
  EXPECT_EQ(firstHit(), rig.colliders[0]);
  rig.Hit(0, 5000);
  EXPECT_EQ(firstHit(), rig.colliders[1]) << "through the wreck to the next module";
  EXPECT_TRUE(rig.boss->gameObject()->activeSelf());
  rig.boss->gameObject()->SetActive(false);
  rig.boss->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(rig.modules[0]->Health, 2000);
  EXPECT_EQ(firstHit(), rig.colliders[0]) << "whole again";
}

TEST_F(VoyageBoss, AReplicaFlashesButTakesNoDamageAndFollowsTheAnnouncements) {
  BossRig rig(2);
  rig.boss->isImmortal = true;  // as every replica is
  engine::World::StepFixed();
  rig.Hit(0, 5000);
  EXPECT_FLOAT_EQ(rig.modules[0]->Health, 2000);
  EXPECT_FLOAT_EQ(rig.modules[0]->HighlightAt(engine::Time::time()), 1) << "the hit flashes";
  // The flash holds 0.2 s, then fades over 0.3 s: half of it gone 0.15 s into the fade.
  EXPECT_FLOAT_EQ(rig.modules[0]->HighlightAt(rig.modules[0]->_timeDelay + 0.15f), 0.5f);
  EXPECT_FLOAT_EQ(rig.modules[0]->HighlightAt(rig.modules[0]->_timeFade), 0);
  // The master's announcements: an index past the list (or past any boss) is refused.
  struct Case {
    int index;
    bool taken;
    int live;
  };
  for (Case c : {Case{-1, false, 2}, Case{2, false, 2}, Case{AuroraBossShip::kMaxModules, false, 2}, Case{1, true, 1}, Case{1, true, 1}})
    EXPECT_EQ(AuroraBossShip::ReceiveModuleExplosion(c.index), c.taken) << c.index;
  EXPECT_EQ(rig.boss->LiveModules(), 1);
  EXPECT_TRUE(rig.modules[1]->exploded);
  // The last one: every peer runs the last module's effects, only the master ends the boss.
  EXPECT_TRUE(AuroraBossShip::ReceiveModuleExplosion(0));
  EXPECT_EQ(rig.boss->LiveModules(), 0);
  EXPECT_TRUE(rig.boss->gameObject()->activeSelf()) << "a replica waits for the ship stream to remove it";
}

TEST_F(VoyageBoss, AJoinerKeepsTheAnnouncementsItHeardBeforeTheBossCame) {
  EXPECT_TRUE(AuroraBossShip::ReceiveModuleExplosion(1));
  EXPECT_TRUE(AuroraBossShip::ReceiveModuleExplosion(1));
  EXPECT_FALSE(AuroraBossShip::ReceiveModuleExplosion(AuroraBossShip::kMaxModules));
  EXPECT_EQ(AuroraBossShip::PendingExplosions(), std::vector<int>{1});
  BossRig rig(3);
  EXPECT_TRUE(AuroraBossShip::PendingExplosions().empty());
  EXPECT_EQ(rig.boss->LiveModules(), 2);
  EXPECT_FLOAT_EQ(rig.modules[1]->Health, 0);
}

TEST_F(VoyageBoss, ABrokenModuleBurnsWithAnExplosionEveryOneToTwoSeconds) {
  BossRig other(2);  // a module stays standing, so the boss stays
  other.Hit(0, 5000);
  // 10 s of the hit routine's 0.1 s beats: between 10 / 2 and 10 / 1 explosions, plus the first.
  engine::World::StepFixed(500);
  EXPECT_GE(other.modules[0]->burns, 5);
  EXPECT_LE(other.modules[0]->burns, 11);
  EXPECT_EQ(other.modules[1]->burns, 0) << "a standing module does not burn";
}

TEST_F(VoyageBoss, TheLastModulesFilterUnlocksAndAnnouncesItsTurretOnce) {
  engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
  engine::GameObject::Create("Catalogue")->AddComponent<TurretLibrary>();
  engine::GameObject* line = engine::GameObject::Create("Line");
  line->SetActive(false);
  auto* item = line->AddComponent<GameLogLine>();
  item->group = line->AddComponent<engine::CanvasGroup>();
  item->text = engine::GameObject::Create("Text", line)->AddComponent<engine::Text>();
  engine::GameObject* panel = engine::GameObject::Create("Feed");
  auto* feed = panel->AddComponent<GameLog>();
  feed->logContent = engine::GameObject::Create("Content", panel);
  feed->linePrefab = line;
  feed->texts = GameLogTexts();

  auto filter = std::dynamic_pointer_cast<BossModuleFilter>(TurretFilter::LoadFilter("Voyage/Boss/LeviathanCore"));
  ASSERT_TRUE(filter);
  for (int fight = 0; fight < 2; ++fight) {
    BossRig rig(2);
    for (BossModule* module : rig.modules) module->turretFilter = filter;
    rig.Hit(0, 5000);
    EXPECT_FALSE(filter->IsActive() && fight == 0) << "only the last module unlocks";
    rig.Hit(1, 5000);
    EXPECT_TRUE(filter->IsActive());
  }
  EXPECT_TRUE(engine::ProtectedPrefs::HasKey("filter_LeviathanCore"));
  EXPECT_EQ(feed->ShownLines(), std::vector<std::string>{"Unlocked: Exterminator"}) << "announced by the first fight only";
}

// [SECTION] The boss's warp

TEST_F(VoyageBoss, TheBossWarpBuildsUpAndFlashesWithoutEverEnteringTheWarp) {
  engine::GameObject* rig = engine::GameObject::Create("Rig");
  engine::GameObject* eye = engine::GameObject::Create("Main Camera", rig);
  eye->SetTag("MainCamera");
  auto* lens = eye->AddComponent<engine::Camera>();
  engine::RenderSettings::skybox = engine::Material::Create("Skybox/Space", "Sky");
  engine::GameObject* flashObject = engine::GameObject::Create("Flash");
  auto* flash = flashObject->AddComponent<HyperFlash>();
  flash->flashImage = flashObject->AddComponent<engine::Image>();
  flashObject->SetActive(false);
  engine::GameObject* warp = engine::GameObject::Create("Warp");
  auto* drive = warp->AddComponent<Hyperdrive>();
  drive->_flash = flash;
  int events = 0;
  Hyperdrive::OnHyperFlash.Subscribe([&events](bool) { ++events; }, this);
  auto run = [](double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.02) engine::World::Frame(0.02);
  };
  auto exposure = [] { return engine::RenderSettings::skybox->GetFloat("_Exposure"); };
  // Build-up over the 2 s animation time, the view shaped by the progress itself: at 1 s,
  // p = 0.5 gives 60 + 0.25 x 30 = 67.5 degrees and an exposure of 0.5 x (4 - 1) + 1 = 2.5.
  drive->BossWarp(true);
  run(1);
  EXPECT_NEAR(drive->Progress(), 0.5f, 0.02f);
  EXPECT_NEAR(lens->fieldOfView, 67.5f, 0.8f);
  EXPECT_NEAR(exposure(), 2.5f, 0.07f);
  EXPECT_FALSE(drive->InHyper()) << "past the flash point, yet not in the warp";
  run(1.2);
  EXPECT_FLOAT_EQ(drive->Progress(), 1);
  EXPECT_FLOAT_EQ(lens->fieldOfView, 90);
  EXPECT_FALSE(flash->gameObject()->activeSelf());
  // The arrival: a white flash at once, then the fall back to normal space.
  drive->BossWarp(false);
  EXPECT_FLOAT_EQ(flash->Alpha(), 1);
  run(2.2);
  EXPECT_FLOAT_EQ(drive->Progress(), 0);
  EXPECT_FLOAT_EQ(lens->fieldOfView, 60);
  EXPECT_NEAR(exposure(), 1, 1e-4f);
  EXPECT_FALSE(drive->InBossWarp());
  EXPECT_FALSE(drive->DriveOn()) << "the drive's state is the warp steps' alone";
  EXPECT_EQ(events, 0) << "no flash event: the field steps keep their scenery";
  Hyperdrive::OnHyperFlash.UnsubscribeOwner(this);
  engine::RenderSettings::skybox = nullptr;
}

// [SECTION] Flight

TEST_F(VoyageBoss, TheBossFliesOnAndARollOf180DegreesTakesSixSecondsAndSwapsTheRidingSide) {
  engine::GameObject* root = engine::GameObject::Create("Boss");
  root->SetActive(false);
  engine::GameObject* forward = engine::GameObject::Create("Forward", root);
  engine::GameObject* roll = engine::GameObject::Create("Roll", forward);
  engine::GameObject* riding = engine::GameObject::Create("Ride", roll);
  riding->transform().SetLocalPosition({40, 10, 0});
  auto* fly = root->AddComponent<AuroraBossFly>();
  fly->playerTarget = &riding->transform();
  fly->forwardTransform = &forward->transform();
  fly->rotateTransform = &roll->transform();
  fly->distanceForward = 0;  // no drift, so the flight alone moves it
  fly->minRotateTime = fly->maxRotateTime = 1000;
  root->SetActive(true);
  engine::Random::InitState(3);
  engine::Vector3 offset = fly->GetLocalPosition();
  // The side drawn: the riding point at +40 (no roll) or at -40 (rolled over).
  float side = fly->isRight ? 40.0f : -40.0f;
  EXPECT_NEAR(offset.x, side, 1e-3f);
  EXPECT_NEAR(offset.y, fly->isRight ? 10.0f : -10.0f, 1e-3f);
  // 20 units a second along its heading: 50 steps of 0.02 s make 20.
  engine::World::StepFixed(50);
  EXPECT_NEAR(root->transform().position().z, 20, 1e-3f);
  // 180 degrees at 30 a second: 6 s, 300 steps; the riding point is on the other side then.
  fly->StartRoutine(fly->Roll());
  engine::World::StepFixed(299);
  EXPECT_EQ(fly->rolls, 0) << "still rolling a step before the end";
  engine::World::StepFixed(2);
  EXPECT_EQ(fly->rolls, 1);
  EXPECT_NEAR(riding->transform().position().x, -side, 1e-2f);
  EXPECT_TRUE(fly->doFloating);
}

// [SECTION] Turrets

class BossGuns : public VoyageBoss {
 protected:
  BossTurret* MakeTurret(const engine::Vector3& targetAt, engine::GameObject* bullet = nullptr) {
    engine::GameObject* mount = engine::GameObject::Create("Turret");
    mount->SetActive(false);
    engine::GameObject* head = engine::GameObject::Create("Head", mount);
    engine::GameObject* barrel = engine::GameObject::Create("Barrel", head);
    auto* turret = mount->AddComponent<BossTurret>();
    turret->head = &head->transform();
    turret->barrel = &barrel->transform();
    turret->bulletPrefab = bullet;
    mount->SetActive(true);
    engine::GameObject* aim = engine::GameObject::Create("Aim");
    aim->transform().SetPosition(targetAt);
    turret->target = &aim->transform();
    return turret;
  }
};

TEST_F(BossGuns, AimsAreHeldWithinTwentyDegreesDownAndFortyFiveUp) {
  struct Case {
    const char* what;
    float pitch;  // degrees above the horizon
    float aimed;
  };
  // Targets 10 units ahead: 30 below is held at 20 below, 60 above at 45 above; 10 below and
  // 40 above are within the limits.
  for (Case c : {Case{"30 below", -30, -20}, Case{"60 above", 60, 45}, Case{"10 below", -10, -10}, Case{"40 above", 40, 40}}) {
    float rad = c.pitch * 3.14159265f / 180;
    BossTurret* turret = MakeTurret({0, 10 * std::tan(rad), 10});
    turret->raycastDelay = 1000;  // no retargeting while it turns
    engine::World::StepFixed(300);
    engine::Vector3 forward = turret->barrel->forward();
    float elevation = std::asin(forward.y) * 180 / 3.14159265f;
    EXPECT_NEAR(elevation, c.aimed, 0.3f) << c.what;
    turret->gameObject()->SetActive(false);
  }
  // The same rule on the angles themselves, and the yaw limit when it is on.
  BossTurret* turret = MakeTurret({0, 0, 10});
  turret->limitAngleY = true;
  struct AngleCase {
    engine::Vector3 in, out;
  };
  for (AngleCase c : {AngleCase{{30, 0, 0}, {20, 0, 0}}, AngleCase{{300, 0, 0}, {315, 0, 0}}, AngleCase{{10, 350, 0}, {10, 350, 0}},
                      AngleCase{{0, 120, 0}, {0, 90, 0}}, AngleCase{{0, 200, 0}, {0, 270, 0}}}) {
    engine::Vector3 out = turret->Limit(c.in);
    EXPECT_FLOAT_EQ(out.x, c.out.x) << c.in.x << "," << c.in.y;
    EXPECT_FLOAT_EQ(out.y, c.out.y) << c.in.x << "," << c.in.y;
  }
}

// A boss gun loaded with homing shots hands each one the target it aims at; plain shots fly on.
TEST_F(BossGuns, AHomingShotSteersToWhatTheGunAims) {
  engine::GameObject* rocketPrefab = engine::GameObject::Create("Rocket");
  rocketPrefab->SetActive(false);
  rocketPrefab->AddComponent<ZRocket>();
  BossTurret* turret = MakeTurret({0, 0, 40}, rocketPrefab);
  ASSERT_NE(turret->target.Get(), nullptr);
  turret->Shoot();
  std::vector<ZRocket*> fired;
  for (ZRocket* rocket : engine::World::FindObjectsOfType<ZRocket>())
    if (rocket->gameObject()->activeInHierarchy()) fired.push_back(rocket);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0]->target.Get(), turret->target.Get());
}

TEST_F(BossGuns, ABurstIsElevenShotsASecondApartThenAPauseOfFiveToNineSeconds) {
  engine::Random::InitState(7);
  BossTurret* turret = MakeTurret({0, 0, 50});
  std::vector<float> shotTimes;
  int seen = 0;
  // Up to 5 s before the first shot, then two bursts and the pause between them.
  for (int step = 0; step < 50 * 40 && shotTimes.size() < 22; ++step) {
    engine::World::StepFixed();
    for (; seen < turret->shots; ++seen) shotTimes.push_back(engine::Time::time());
  }
  ASSERT_EQ(shotTimes.size(), 22u);
  for (size_t i = 1; i < shotTimes.size(); ++i) {
    float gap = shotTimes[i] - shotTimes[i - 1];
    if (i == 11) {
      EXPECT_GE(gap, 5 - 0.03f) << "the reload after the 11th shot";
      EXPECT_LE(gap, 9 + 0.03f);
    } else {
      EXPECT_NEAR(gap, 1, 0.03f) << "shot " << i + 1;
    }
  }
}

// [SECTION] Pools, the boss template and the step

class BossVoyage : public VoyageBoss {
 protected:
  struct Room : EnviromentManager::Room {
    double now = 0;
    bool IsMaster() const override { return true; }
    double ServerTime() const override { return now; }
    const engine::NetProperties* Properties() const override { return &props; }
    void SetProperties(const engine::NetProperties& changed) override {
      for (const auto& [key, value] : changed) props[key] = value;
    }
    engine::NetProperties props;
  };
  void SetUp() override {
    VoyageBoss::SetUp();
    saved_ = EnviromentManager::room;
    EnviromentManager::room = &room;
    VoyageContent::RegisterClasses();
    // The shared ship with its warp and one aim point.
    engine::GameObject* root = engine::GameObject::Create("Ship");
    root->SetActive(false);
    ship = root->AddComponent<PlayerShip>();
    engine::GameObject* spot = engine::GameObject::Create("Spot", root);
    engine::GameObject::Create("Turret", spot)->AddComponent<ZTurretSystem>();
    ship->listSpots.push_back(&spot->transform());
    engine::GameObject* aim = engine::GameObject::Create("Aim", root);
    ship->listTargets.push_back(&aim->transform());
    engine::GameObject* warp = engine::GameObject::Create("Warp", root);
    ship->hyperdrive = warp->AddComponent<Hyperdrive>();
    root->SetActive(true);
    // The ship list: a fighter and the designer's boss.
    engine::GameObject* object = engine::GameObject::Create("Ships");
    object->SetActive(false);
    manager = object->AddComponent<ShipManagerV2>();
    engine::GameObject* fighter = engine::GameObject::Create("Enemy");
    fighter->SetActive(false);
    fighter->AddComponent<FlockShip>()->destroyOnDeath = false;
    fighter->AddComponent<NetShipV2>();
    manager->listPrefabs.push_back({fighter, false});
    const BossContent* content = engine::Resources::TryLoad<BossContent>("Voyage/Boss/Leviathan");
    ASSERT_NE(content, nullptr);
    manager->listPrefabs.push_back({content->Template(), true});
    object->SetActive(true);
  }
  void TearDown() override {
    EnviromentManager::room = saved_;
    VoyageBoss::TearDown();
  }
  NetShipV2* Fighter(float x) {
    NetShipV2* one = manager->GetMasterShip(0);
    one->InitMaster({x, 0, 100}, engine::Quat::Identity);
    return one;
  }
  struct Done : ScriptableEnviroment {
    int activated = 0;
    void Activate(double startTime) override {
      ScriptableEnviroment::Activate(startTime);
      ++activated;
    }
  };
  Room room;
  // The steps outlive the step manager, which the fixture's end destroys.
  AuroraBossEnv step;
  Done victory;
  PlayerShip* ship = nullptr;
  ShipManagerV2* manager = nullptr;
  EnviromentManager::Room* saved_ = nullptr;
};

TEST_F(BossVoyage, ReleasingThePoolsRemovesEveryShipWithoutAKillOnAnyPeer) {
  Fighter(0);
  Fighter(10);
  NetShipV2* killed = Fighter(20);
  killed->Ship()->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
  AuroraSpawner* spawner = MakeVoyageSpawner(nullptr, nullptr);
  spawner->bossPrefabId = 1;
  // The release takes a frame per pool; the boss's pool stays.
  engine::RoutineHandle release = spawner->StartRoutine(spawner->ReleaseShipPools());
  for (int frame = 0; frame < 5 && spawner->IsRunning(release); ++frame) engine::World::StepFixed();
  EXPECT_FALSE(spawner->IsRunning(release));
  EXPECT_EQ(manager->ActiveCount(), 0);
  auto sent = AuroraWire::ReadShips(manager->Serialize(), manager->Templates());
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->killed.size(), 1u) << "only the ship shot down before the release is a kill";
  EXPECT_EQ(sent->killed[0].id, 2);
  EXPECT_TRUE(sent->ships.empty());
  EXPECT_NE(manager->GetMasterShip(1), nullptr) << "the boss's pool is kept";
}

TEST_F(BossVoyage, AClientRemovesTheReleasedShipsAndTheDeadBossWithoutRewards) {
  // A client's view of the master's list: two ships and the boss, then a list without them.
  AuroraWire::ShipList list;
  list.ships.push_back({4, 0, 100, false, {0, 0, 0}, {}});
  list.ships.push_back({5, 0, 100, false, {5, 0, 0}, {}});
  list.ships.push_back({6, 1, 100, false, {0, 0, 60}, {0, 0, 0}});
  manager->Apply(list, 0);
  ASSERT_EQ(manager->ActiveCount(), 3);
  AuroraBossShip* replica = AuroraBossShip::Boss();
  ASSERT_NE(replica, nullptr);
  EXPECT_TRUE(replica->isImmortal);
  int credits = PlayerEconomy::Credits;
  manager->Apply(AuroraWire::ShipList{}, 0.1);
  EXPECT_EQ(manager->ActiveCount(), 0);
  EXPECT_EQ(manager->killsApplied, 0);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(PlayerEconomy::Credits, credits);
}

TEST_F(BossVoyage, TheStepWarpsTheBossInFollowsItsHullAndCompletesWhenItsLastModuleGoes) {
  step.bossPrefabId = 1;
  Fighter(0);
  engine::GameObject* object = engine::GameObject::Create("Voyage");
  object->SetActive(false);
  auto* steps = object->AddComponent<EnviromentManager>();
  steps->listEnviroments = {&step, &victory};
  object->SetActive(true);
  Hyperdrive* drive = ship->hyperdrive.Get();
  // The warp builds up after the release and the rest of the 1 s delay, flashes 1 s later and
  // the boss is there about 2 s after the start; the drive's own state never changes.
  float charged = -1, arrived = -1;
  AuroraBossShip* boss = nullptr;
  for (int i = 0; i < 200 && !boss; ++i) {
    engine::World::StepFixed();
    if (charged < 0 && drive->InBossWarp()) charged = engine::Time::time();
    boss = AuroraBossShip::Boss();
    if (boss) arrived = engine::Time::time();
  }
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(manager->ActiveCount(), 1) << "the fighter was released; the boss flies";
  EXPECT_NEAR(charged, 1, 0.1f);
  EXPECT_NEAR(arrived, 2, 0.1f);
  EXPECT_FALSE(drive->DriveOn());
  EXPECT_FALSE(drive->InHyper()) << "the boss's warp never puts the ship in the warp";
  ASSERT_EQ(boss->listModules.size(), 5u);
  EXPECT_FLOAT_EQ(boss->MaxHealth(), 4000);  // five modules of 800
  EXPECT_TRUE(VoyageProgress::shown);
  EXPECT_FLOAT_EQ(VoyageProgress::value, 1);
  // The shared ship rides the boss's point.
  engine::World::StepFixed(5);
  AuroraBossFly* flight = boss->GetComponent<AuroraBossFly>();
  EXPECT_LT(engine::Vec3::Distance(ship->transform()->position(), flight->PlayerTarget()->position()), 5.0f);

  // Modules go one by one; the bar follows the hull.
  struct Break {
    int module;
    float bar;
  };
  for (Break b : {Break{4, 0.8f}, Break{0, 0.6f}, Break{2, 0.4f}, Break{1, 0.2f}}) {
    BossModule* module = boss->listModules[static_cast<size_t>(b.module)].Get();
    boss->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, module->listColliders.front().Get());
    engine::World::StepFixed();
    EXPECT_NEAR(VoyageProgress::value, b.bar, 1e-4f) << "module " << b.module;
    EXPECT_EQ(victory.activated, 0);
  }
  BossModule* last = boss->listModules[3].Get();
  boss->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, last->listColliders.front().Get());
  engine::World::StepFixed(3);
  EXPECT_FALSE(boss->gameObject()->activeSelf());
  EXPECT_FALSE(VoyageProgress::shown);
  EXPECT_TRUE(step._fought);
  EXPECT_EQ(victory.activated, 1) << "the voyage moves on to the victory";
  auto sent = AuroraWire::ReadShips(manager->Serialize(), manager->Templates());
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->killed.empty()) << "the boss's end is no kill";
  EXPECT_EQ(deaths, 0);
}

// [SECTION] Real programs

// The boss fought by real games against the room server: the host clears the voyage to the
// boss and breaks two modules; a player who joins then hears those two announcements before its
// boss has come (they are kept until it does) and sees the fight end with the last module.
TEST(VoyageBossProcess, AJoinerDuringTheFightSeesTheModulesAlreadyBrokenAndTheEnd) {
  const std::string game = SPACETD_BINARY_DIR "/spacetd", server = SPACETD_BINARY_DIR "/spacetd-server";
  if (!std::filesystem::exists(game) || !std::filesystem::exists(server)) GTEST_SKIP() << "programs not built";
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("spacetd-boss-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  engine::nettest::ServerProcess rooms;
  ASSERT_TRUE(rooms.Start(server));
  std::string port = rooms.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 5000);
  ASSERT_FALSE(port.empty()) << rooms.Output();
  auto play = [&](const std::string& name, std::string script) {
    script = "mp realtime\nvoyage log\nmp connect 127.0.0.1 " + port + " " + name + "\nmp wait 10 connected\n" + script;
    std::string path = (dir / (name + ".txt")).string();
    std::ofstream(path) << script;
    auto run = std::make_unique<mptest::GameProcess>();
    EXPECT_TRUE(run->Start({game, "--headless", "--scene", "0", "--script", path, "--data-dir", (dir / name).string()}));
    return run;
  };
  const std::string join = "mp lobby\nmp wait 10 rooms\nmp join\nmp wait 10 room\n";
  auto host = play("Alpha", R"(mp create 4 4 1
mp wait 10 room
mp ready
mp wait 30 players 2
mp wait 20 ready
mp start
mp wait 20 scene 2
voyage wait 20 ship
mp wait 30 started
voyage clear 500 BossFight
voyage wait 120 boss 5
voyage hit ships 1000000
frames 2
voyage hit ships 1000000
voyage wait 10 boss 3
voyage print
mp wait 120 players 3
wait 45
voyage sweep 300
mp wait 60 results
voyage print
wait 2
)");
  auto guest = play("Bravo", join + R"(mp ready
mp wait 20 scene 2
voyage wait 20 ship
mp wait 900 results
voyage print
)");
  ASSERT_FALSE(host->WaitFor(std::regex("voyage: step \\d+ [^\\n]* boss 3/5"), 600000).empty()) << host->Output() << guest->Output();
  auto late = play("Charlie", join + R"(mp wait 20 scene 2
voyage wait 60 ship
voyage wait 60 boss 3
voyage print
mp wait 400 results
voyage print
)");
  EXPECT_EQ(host->Wait(600000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(30000), 0) << guest->Output();
  EXPECT_EQ(late->Wait(30000), 0) << late->Output();
  std::string lateOut = late->Output();
  // The two it joined after, then the rest, down to the last; and one victory.
  for (const char* line : {"boss module 0 destroyed", "boss module 1 destroyed", " destroyed, 0 left", "results: victory"})
    EXPECT_NE(lateOut.find(line), std::string::npos) << line << "\n" << lateOut;
  EXPECT_TRUE(std::regex_search(lateOut, std::regex("voyage: step \\d+ [^\\n]* boss [0-3]/5"))) << lateOut;
  for (const std::string& out : {host->Output(), guest->Output(), lateOut}) EXPECT_EQ(out.find("results: defeat"), std::string::npos) << out;
  if (rooms.Alive()) rooms.Terminate(3000);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace spacetd
