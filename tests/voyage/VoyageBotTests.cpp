// The crew bots of the co-op voyage on a small ship of their own: which seat they take (never one
// they were not given), how far they fire, where they lead a moving ship, how their line-of-fire
// checks give a hidden target up for another, their idle spell before a seat change, leaving a
// seat to a player, and buying their seat turret's levels.
#include <gtest/gtest.h>

#include <functional>

#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "core/ZWeaponProjectile.h"
#include "enemies/FlockShip.h"
#include "frontend/FrontendFixture.h"
#include "multiplayer/MatchStats.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "voyage/AuroraBot.h"
#include "voyage/NetShipPlayer.h"
#include "voyage/NetShipV2.h"
#include "voyage/PlayerShip.h"
#include "voyage/ShipManagerV2.h"
#include "voyage/TurretBotSettings.h"

namespace spacetd {
namespace {

using Status = IneBot::BotStatus;
constexpr int kBlockLayer = 10;

class VoyageBots : public test::FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    engine::Random::InitState(11);
    manager = engine::GameObject::Create("Ships")->AddComponent<ShipManagerV2>();
  }
  void TearDown() override {
    BotBossSource::Exists = nullptr;
    BotBossSource::Modules = nullptr;
    PlayerShip::OnBotRelease.Clear();
    FrontendTest::TearDown();
  }

  /// A ship at the origin whose seats all face +z from (4 * i, 0, 0); each seat hunts fighters.
  PlayerShip* MakeShip(int seats, std::vector<int> playerOnly = {}, float shotSpeed = 0) {
    engine::GameObject* root = engine::GameObject::Create("Ship");
    root->SetActive(false);
    auto* ship = root->AddComponent<PlayerShip>();
    for (int i = 0; i < seats; ++i) {
      engine::GameObject* spot = engine::GameObject::Create("Spot" + std::to_string(i), root);
      spot->transform().SetLocalPosition({4.0f * static_cast<float>(i), 0, 0});
      spot->AddComponent<TurretBotSettings>()->priorityTargets = {EOwner::Fighter};
      engine::GameObject* turret = engine::GameObject::Create("Turret", spot);
      if (shotSpeed > 0)
        turret->AddComponent<ZWeaponProjectile>()->velocity = shotSpeed;
      else
        turret->AddComponent<ZWeapon>();
      auto* upgrade = turret->AddComponent<UpgradeTurret>();
      for (UpgradeAttr* attribute : {&upgrade->damage, &upgrade->fireRate}) {
        attribute->isEnabled = true;
        attribute->maxLevel = 3;
        attribute->baseCost = 100;
        attribute->addCostPerLvl = 10;
      }
      ship->listSpots.push_back(&spot->transform());
    }
    ship->playerOnlySeats = std::move(playerOnly);
    root->SetActive(true);
    return ship;
  }

  /// An inert fighter at `position`, in the manager's live lists once active.
  NetShipV2* MakeFighter(const engine::Vector3& position, bool active = true) {
    engine::GameObject* object = engine::GameObject::Create("Fighter");
    object->SetActive(false);
    object->transform().SetPosition(position);
    auto* body = object->AddComponent<FlockShip>();
    body->shipType = EOwner::Fighter;
    body->SetEnabled(false);
    auto* net = object->AddComponent<NetShipV2>();
    net->IsMaster = true;
    net->_manager = manager;
    if (active) object->SetActive(true);
    return net;
  }

  AuroraBot* MakeBot(int index = 0, int maxRaycasts = 3) {
    engine::GameObject* object = engine::GameObject::Create("Bot");
    object->SetActive(false);
    auto* bot = object->AddComponent<AuroraBot>();
    bot->raycastLayer = 1u << kBlockLayer;
    bot->maxRaycasts = maxRaycasts;
    bot->Init(index, nullptr);
    return bot;
  }

  static void Block(const engine::Vector3& at, const engine::Vector3& size) {
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->SetLayer(kBlockLayer);
    wall->transform().SetPosition(at);
    wall->AddComponent<engine::BoxCollider>()->SetSize(size);
    engine::Physics::SyncTransforms();
  }

  /// Steps until `done` holds; false after `seconds` of game time.
  static bool StepUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f) && !done(); ++i) engine::World::StepFixed();
    return done();
  }
  static void StepFor(float seconds) { engine::World::StepFixed(static_cast<int>(seconds / 0.02f)); }
  static bool Firing(AuroraBot* bot) { return bot->currentWeapon && bot->currentWeapon->IsShooting(); }

  ShipManagerV2* manager = nullptr;
};

// A full ship has no seat for a bot: it keeps switching (it used to drive seat 0), and takes the
// first bot seat that comes free.
TEST_F(VoyageBots, ABotOnAFullShipStaysSwitchingUntilABotSeatComesFree) {
  struct Case {
    const char* name;
    std::vector<int> playerOnly;
    bool seat1HeldByBot;
    int expectSeat;  // after 10 s; -1: still switching
  };
  const Case cases[] = {
      {"every seat held", {}, true, -1},
      {"the free seat is for players only", {1}, false, -1},
      {"one bot seat free", {}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun();
    manager = nullptr;
    PlayerShip* ship = MakeShip(2, c.playerOnly);
    ASSERT_TRUE(ship->AssignPlayer(0, 5));
    if (c.seat1HeldByBot) {
      ASSERT_TRUE(ship->AssignBot(1, 1));
    }
    AuroraBot* bot = MakeBot(0);
    StepFor(10);
    EXPECT_EQ(bot->spotId, c.expectSeat);
    EXPECT_EQ(ship->SeatOfActor(5), 0) << "the player's seat stays the player's";
    if (c.expectSeat < 0) {
      EXPECT_EQ(bot->Status(), Status::Switching);
      EXPECT_FALSE(bot->HoldsSeat());
      EXPECT_EQ(ship->SeatOfBot(0), -1);
    } else {
      EXPECT_EQ(ship->SeatOfBot(0), c.expectSeat);
    }
    if (c.seat1HeldByBot) {
      ship->ReleaseBot(1);
      EXPECT_TRUE(StepUntil([&] { return bot->spotId == 1; }, 2.1f)) << "a freed seat is taken within the switch time";
      EXPECT_EQ(ship->SeatOfBot(0), 1);
    }
  }
}

// Ships within 250 units are fired at, farther ones only tracked; a boss module is fired at from
// any distance. The seat is at the origin facing +z, so every target lies in the fire cone.
TEST_F(VoyageBots, ABotFiresWithin250UnitsAndAtBossModulesFromAnyDistance) {
  struct Case {
    const char* name;
    float distance;
    bool module;
    bool fires;
  };
  const Case cases[] = {
      {"ship at 100", 100, false, true},   {"ship at 249", 249, false, true}, {"ship at 251", 251, false, false},
      {"ship at 600", 600, false, false},  {"module at 600", 600, true, true}, {"module at 2000", 2000, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun();
    manager = engine::GameObject::Create("Ships")->AddComponent<ShipManagerV2>();
    MakeShip(1);
    const engine::Vector3 at{0, 0, c.distance};
    engine::GameObject* module = engine::GameObject::Create("Module");
    module->transform().SetPosition(at);
    if (c.module) {
      BotBossSource::Exists = [] { return true; };
      BotBossSource::Modules = [module] { return std::vector<BotBossModule>{{nullptr, &module->transform(), 100}}; };
    } else {
      MakeFighter(at);
    }
    AuroraBot* bot = MakeBot();
    const Status wanted = c.module ? Status::Bossing : Status::Aiming;
    ASSERT_TRUE(StepUntil([&] { return bot->Status() == wanted; }, 8));
    StepFor(2);  // past the first line-of-fire check
    EXPECT_EQ(bot->Status(), wanted);
    EXPECT_EQ(Firing(bot), c.fires);
    // Tracked either way: the aim is on the target (a module within the 15-unit spread).
    EXPECT_LE(engine::Vec3::Magnitude(bot->aimPoint - at), c.module ? 15.001f : 0.001f);
    BotBossSource::Exists = nullptr;
    BotBossSource::Modules = nullptr;
  }
}

// Where a shot at 80 units a second from the origin meets a ship 100 ahead, worked by hand from
// |P + V t| = 80 t:
// - crossing at 30 sideways: 10000 + 900 t^2 = 6400 t^2, t = 100 / sqrt(5500) = 1.34840, so the
//   ship is met 40.452 to the side;
// - coming head-on at 20: 100 - 20 t = 80 t, t = 1, met at 80; receding at 20: t = 5/3, at 133.33;
// - climbing at 30 and closing at 40: (100 - 40 t)^2 + 900 t^2 = 6400 t^2, 3900 t^2 + 8000 t -
//   10000 = 0, t = (sqrt(220000000) - 8000) / 7800 = 0.87595, met at (0, 26.278, 64.962);
// - at rest, or receding faster than the shot (never met): the ship itself.
TEST(VoyageBotLead, TheLeadPointIsWhereTheShotMeetsTheShip) {
  struct Case {
    const char* name;
    engine::Vector3 velocity;
    engine::Vector3 expected;
  };
  const Case cases[] = {
      {"crossing", {30, 0, 0}, {40.452f, 0, 100}},
      {"head-on", {0, 0, -20}, {0, 0, 80}},
      {"receding", {0, 0, 20}, {0, 0, 133.333f}},
      {"climbing and closing", {0, 30, -40}, {0, 26.278f, 64.962f}},
      {"at rest", {0, 0, 0}, {0, 0, 100}},
      {"outrunning the shot", {0, 0, 100}, {0, 0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::Vector3 point = AuroraBot::LeadPoint({0, 0, 0}, 80, {0, 0, 100}, c.velocity);
    EXPECT_NEAR(point.x, c.expected.x, 0.01f);
    EXPECT_NEAR(point.y, c.expected.y, 0.01f);
    EXPECT_NEAR(point.z, c.expected.z, 0.01f);
  }
  // A shooter off the origin: the same crossing seen from (0, 0, -50) is 150 away,
  // 22500 + 900 t^2 = 6400 t^2, t = 150 / sqrt(5500) = 2.02260, 60.678 to the side.
  EXPECT_NEAR(AuroraBot::LeadPoint({0, 0, -50}, 80, {0, 0, 100}, {30, 0, 0}).x, 60.678f, 0.01f);
}

// A fighter that its flock moves by hand (no body velocity, its nose pointing elsewhere) crosses
// at 30 units a second from 30 to the left to straight ahead, 100 from the seat: there the bot
// leads it by what it has seen, 40.45 ahead of it (as worked above). A ship that jumps is not
// led by the jump.
TEST_F(VoyageBots, ABotLeadsAShipMovedByHandByTheMovementItSees) {
  MakeShip(1, {}, 80);
  NetShipV2* fighter = MakeFighter({-30, 0, 100});
  fighter->transform()->SetRotation(engine::Quat::AngleAxis(180, engine::Vec3::Up));
  AuroraBot* bot = MakeBot();
  ASSERT_TRUE(StepUntil([&] { return bot->Status() == Status::Aiming; }, 8));
  const float step = engine::Time::fixedDeltaTime();
  auto fly = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / step + 0.5f); ++i) {
      fighter->transform()->SetPosition(fighter->transform()->position() + engine::Vector3(30 * step, 0, 0));
      engine::World::StepFixed();
    }
  };
  fly(1);
  const engine::Vector3 at = fighter->transform()->position();
  EXPECT_NEAR(bot->aimPoint.x - at.x, 40.452f, 0.2f);
  EXPECT_NEAR(bot->aimPoint.y, 0, 0.01f);
  EXPECT_NEAR(bot->aimPoint.z, 100, 0.01f);
  // A jump back to the left is no flight: the aim returns to the ship, then leads it again.
  fighter->transform()->SetPosition({-30, 0, 100});
  engine::World::StepFixed();
  EXPECT_NEAR(bot->aimPoint.x, -30, 0.01f);
  fly(1);
  EXPECT_NEAR(bot->aimPoint.x - fighter->transform()->position().x, 40.452f, 0.2f);
}

// A target behind a wall: each blocked check keeps the trigger released, and the check after the
// last allowed one gives the target up for another (or, with none, goes idle).
TEST_F(VoyageBots, BlockedRayChecksKeepTheTriggerReleasedAndThenRetarget) {
  struct Case {
    const char* name;
    int maxRaycasts;
    bool another;
  };
  const Case cases[] = {
      {"three allowed, another target", 3, true},
      {"three allowed, no other target", 3, false},
      {"one allowed, another target", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun();
    manager = engine::GameObject::Create("Ships")->AddComponent<ShipManagerV2>();
    MakeShip(1);
    NetShipV2* hidden = MakeFighter({0, 0, 50});
    AuroraBot* bot = MakeBot(0, c.maxRaycasts);
    ASSERT_TRUE(StepUntil([&] { return bot->Status() == Status::Aiming; }, 8));
    engine::World::StepFixed();  // the aim moves from the idle look-around onto the target
    ASSERT_EQ(bot->targetShipV2.Get(), hidden);
    ASSERT_LE(engine::Vec3::Magnitude(bot->aimPoint - engine::Vector3(0, 0, 50)), 0.001f);
    // The wall covers the line to (0, 0, 50) but not the one to (0, 15, 100): at z = 10 that
    // line is 1.5 high, the wall reaches 1.
    Block({0, 0, 10}, {2, 2, 1});
    NetShipV2* clear = c.another ? MakeFighter({0, 15, 100}) : nullptr;
    for (int check = 1; check <= c.maxRaycasts; ++check) {
      SCOPED_TRACE(check);
      EXPECT_FALSE(bot->CheckSeeTarget());
      EXPECT_EQ(bot->targetShipV2.Get(), hidden) << "still the hidden one";
    }
    EXPECT_FALSE(bot->CheckSeeTarget()) << "the check past the limit fires no shot either";
    if (c.another) {
      EXPECT_EQ(bot->targetShipV2.Get(), clear);
      EXPECT_EQ(bot->Status(), Status::Aiming);
      StepFor(1.5f);  // the next check sees the new target
      EXPECT_EQ(bot->targetShipV2.Get(), clear) << "the new target is the one aimed at from then on";
      EXPECT_LE(engine::Vec3::Magnitude(bot->aimPoint - engine::Vector3(0, 15, 100)), 0.001f);
      EXPECT_TRUE(Firing(bot));
      EXPECT_EQ(bot->raycastCounter, 0);
    } else {
      EXPECT_EQ(bot->Status(), Status::Idle);
      EXPECT_EQ(bot->TargetTransform.Get(), nullptr);
      EXPECT_FALSE(Firing(bot));
    }
  }
}

// A boss module behind the ship's own hull: three blocked checks keep the trigger released, and
// the fourth takes another module, never the hidden one again (or, with none, another seat). The
// aim stays within a small module rather than 15 units around it.
TEST_F(VoyageBots, AModuleBehindTheHullSendsTheBotToAnotherModule) {
  for (bool another : {true, false}) {
    SCOPED_TRACE(another ? "another module" : "no other module");
    NewRun();
    manager = engine::GameObject::Create("Ships")->AddComponent<ShipManagerV2>();
    MakeShip(1);
    engine::GameObject* hidden = engine::GameObject::Create("Hidden");
    hidden->transform().SetPosition({0, 0, 100});
    engine::GameObject* clear = engine::GameObject::Create("Clear");
    clear->transform().SetPosition({0, 15, 100});
    bool offerClear = false;
    BotBossSource::Exists = [] { return true; };
    // Both 2 units thick: aim points stay within 1 of their middles.
    BotBossSource::Modules = [&] {
      std::vector<BotBossModule> live{{nullptr, &hidden->transform(), 100, 1}};
      if (offerClear) live.push_back({nullptr, &clear->transform(), 100, 1});
      return live;
    };
    AuroraBot* bot = MakeBot();
    ASSERT_TRUE(StepUntil([&] { return bot->Status() == Status::Bossing; }, 8));
    engine::World::StepFixed();
    ASSERT_EQ(bot->targetModule.transform.Get(), &hidden->transform());
    EXPECT_LE(engine::Vec3::Magnitude(bot->aimPoint - engine::Vector3(0, 0, 100)), 1.001f);
    // At z = 10 the line to within 1 of (0, 0, 100) is within 0.1 of the axis; the wall reaches
    // 1, and the line to (0, 15, 100) is 1.4 or more high there.
    Block({0, 0, 10}, {2, 2, 1});
    offerClear = another;
    for (int check = 1; check <= 3; ++check) {
      SCOPED_TRACE(check);
      EXPECT_FALSE(bot->CheckSeeBoss());
      EXPECT_EQ(bot->targetModule.transform.Get(), &hidden->transform()) << "still the hidden one";
    }
    EXPECT_FALSE(bot->CheckSeeBoss());
    if (another) {
      EXPECT_EQ(bot->targetModule.transform.Get(), &clear->transform());
      EXPECT_EQ(bot->Status(), Status::Bossing);
      StepFor(1.5f);
      EXPECT_EQ(bot->targetModule.transform.Get(), &clear->transform());
      EXPECT_LE(engine::Vec3::Magnitude(bot->aimPoint - engine::Vector3(0, 15, 100)), 1.001f);
      EXPECT_TRUE(Firing(bot)) << "the new module is in the clear";
    } else {
      EXPECT_EQ(bot->Status(), Status::Switching);
      EXPECT_FALSE(Firing(bot));
    }
  }
}

// With nothing to shoot and no boss, a bot sits 10 to 20 s (plus at most one scan of 2 s) in its
// seat and then moves to the other free seat.
TEST_F(VoyageBots, AnIdleBotChangesSeatAfterTenToTwentySeconds) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    NewRun();
    engine::Random::InitState(seed);
    manager = engine::GameObject::Create("Ships")->AddComponent<ShipManagerV2>();
    MakeShip(2);
    AuroraBot* bot = MakeBot();
    ASSERT_TRUE(StepUntil([&] { return bot->HoldsSeat(); }, 3));
    const int first = bot->spotId;
    const float seated = engine::Time::time();
    ASSERT_TRUE(StepUntil([&] { return bot->Status() == Status::Switching; }, 25));
    const float idle = engine::Time::time() - seated;
    EXPECT_GE(idle, 10.0f);
    EXPECT_LE(idle, 22.05f);
    // It keeps its seat while it waits 1 to 2 s (half the switch time to all of it); its own seat
    // is not free, so it takes the other.
    StepFor(0.98f);
    EXPECT_EQ(bot->spotId, first);
    ASSERT_TRUE(StepUntil([&] { return bot->spotId == 1 - first; }, 1.1f));
    EXPECT_EQ(bot->Status(), Status::Idle);
  }
}

// A player takes the bot's seat: the bot lets go at once and takes the other free seat after the
// switch time (2 s), not before.
TEST_F(VoyageBots, APlayerTakingTheBotsSeatSendsTheBotToAnotherAfterTheSwitchTime) {
  PlayerShip* ship = MakeShip(2);
  AuroraBot* bot = MakeBot();
  ASSERT_TRUE(StepUntil([&] { return bot->HoldsSeat(); }, 3));
  const int first = bot->spotId;
  ASSERT_TRUE(ship->AssignPlayer(first, 7));
  EXPECT_FALSE(bot->HoldsSeat());
  EXPECT_EQ(bot->Status(), Status::Switching);
  EXPECT_EQ(ship->SeatOfActor(7), first);
  StepFor(1.9f);
  EXPECT_FALSE(bot->HoldsSeat()) << "waits the switch time";
  ASSERT_TRUE(StepUntil([&] { return bot->HoldsSeat(); }, 0.3f));
  EXPECT_EQ(bot->spotId, 1 - first);
  EXPECT_EQ(ship->SeatOfActor(7), first);
}

// A bot's joined and left lines show its name in its colour, as the master sends it; the name
// is held to 24 characters, and anything not of that form is plain text (it used to show the
// colour tag as text, cut off).
TEST(VoyageBotFeed, TheFeedShowsABotsNameInItsColour) {
  const std::string longName(30, 'x');
  struct Case {
    const char* what;
    std::string sent;
    std::string shown;  // empty: the first 24 characters, escaped
  };
  const Case cases[] = {
      {"a bot", "Bot <color=#E8DBA1>Mirel</color>", "Bot <color=#E8DBA1>Mirel</color>"},
      {"no prefix", "<color=#a8b440>Quasarix</color>", "<color=#a8b440>Quasarix</color>"},
      {"a long name", "Bot <color=#E8DBA1>" + longName + "</color>", "Bot <color=#E8DBA1>" + std::string(24, 'x') + "</color>"},
      {"no colour", "<color=#GGGGGG>Mirel</color>", ""},
      {"a tag inside", "Bot <color=#E8DBA1><b>Mirel</b></color>", ""},
      {"other markup", "<size=80>Mirel</size>", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NetShipPlayer::FeedName(c.sent), c.shown.empty() ? EscapeRichText(c.sent.substr(0, 24)) : c.shown) << c.what;
}

// Two raisable attributes, each level costing 100 + 10 x (level + 1) credits: with 150 credits the
// bot buys one level (110), picks again and waits; 200 more buy the next pick (110 for the other
// attribute, 120 for the same one). At the top of both, the action is finished at once.
TEST_F(VoyageBots, TheSeatTurretActionBuysALevelPicksAgainAndWaitsForMoney) {
  PlayerShip* ship = MakeShip(1);
  AuroraBot* bot = MakeBot();
  ASSERT_TRUE(StepUntil([&] { return bot->HoldsSeat(); }, 3));
  UpgradeTurret* turret = ship->GetTurretData(0)->Upgrade.Get();
  ASSERT_NE(turret, nullptr);
  ActionShipTurUpgrade action;
  action.listAttrs.resize(10);
  action.Init(*bot);
  ASSERT_TRUE(action.selectedAttrIndex == 1 || action.selectedAttrIndex == 6) << action.selectedAttrIndex;
  auto levels = [&] { return turret->damage.level + turret->fireRate.level; };
  bot->Credits = 150;
  bot->Crystals = 0;
  EXPECT_FALSE(action.IsFinished());
  EXPECT_EQ(levels(), 1);
  EXPECT_EQ(bot->Credits, 40);
  const int next = action.selectedAttrIndex;
  const int nextLevel = turret->Attribute(next)->level;
  EXPECT_FALSE(action.IsFinished()) << "waits";
  EXPECT_EQ(bot->Credits, 40);
  EXPECT_EQ(levels(), 1);
  bot->Credits += 200;
  EXPECT_FALSE(action.IsFinished());
  EXPECT_EQ(levels(), 2);
  EXPECT_EQ(bot->Credits, 240 - (100 + 10 * (nextLevel + 1)));
  turret->damage.level = turret->fireRate.level = 3;
  EXPECT_TRUE(action.IsFinished()) << "nothing left to raise";
  ship->ReleaseBot(0);
  bot->ReleaseTurret();
  EXPECT_TRUE(action.IsFinished()) << "no seat, no turret";
}

}  // namespace
}  // namespace spacetd
