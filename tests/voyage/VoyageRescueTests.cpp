// The rescue: docks granted by distance and freedom, the dropship's shuttle along dock paths,
// the ship's dock set refusing undocking once the crew is in, the reward and the defeat, where the
// derelict and the parking point lie, and the rescue content of the voyage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "core/MatchHub.h"
#include "frontend/FrontendFixture.h"
#include "multiplayer/GameOverWindow.h"
#include "multiplayer/GameProcess.h"
#include "platform/net/ServerProcess.h"
#include "platform/engine/Time.h"
#include "platform/storage/Resources.h"
#include "voyage/AuroraSpawner.h"
#include "voyage/Docks.h"
#include "voyage/Dropship.h"
#include "voyage/FieldSteps.h"
#include "voyage/RescueEnv.h"
#include "voyage/RuzeRidivaSettings.h"
#include "voyage/ScriptableSpeech.h"
#include "voyage/VoyageContent.h"
#include "voyage/VoyageProgress.h"

namespace spacetd {
namespace {

using engine::Vector3;

constexpr float kStep = 0.02f;

float AngleBetween(const Vector3& a, const Vector3& b) {
  float c = engine::Vec3::Dot(a, b) / (engine::Vec3::Magnitude(a) * engine::Vec3::Magnitude(b));
  return std::acos(std::clamp(c, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

void ExpectNear(const Vector3& got, const Vector3& want, float tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

DockData Dock(const std::string& name, std::vector<Vector3> points) {
  DockData dock;
  dock.name = name;
  dock.points = std::move(points);
  return dock;
}

class RescueTest : public test::FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    engine::Time::SetFixedDeltaTime(kStep);
    VoyageProgress::Reset();
    MatchHub::ScoresMultiplier = 1;
    RescueFieldEnv::SavedCrew = 0;
    GameOverWindow::savedCrew = 0;
  }

  ShipDock* Carrier(const std::string& name, const Vector3& at, const engine::Quaternion& rotation, std::vector<DockData> docks,
                    float dockDistance = 20) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetPositionAndRotation(at, rotation);
    auto* set = object->AddComponent<ShipDock>();
    set->dockList = std::move(docks);
    set->dockDistance = dockDistance;
    set->Bind();
    return set;
  }

  /// A dropship leaving `from`'s dock `dock` for `to`, its flight entered.
  StateDropship& Dropship(ShipDock* from, int dock, ShipDock* to) {
    engine::GameObject* object = engine::GameObject::Create("Dropship");
    auto* docker = object->AddComponent<ShipDocker>();
    docker->SetStartPoint(&from->dockList[static_cast<size_t>(dock)]);
    docker->SetDestination(from, to);
    object->transform().SetPositionAndRotation(from->dockList[static_cast<size_t>(dock)].ExitPosition(),
                                              from->dockList[static_cast<size_t>(dock)].ExitRotation());
    flight_.Enter(*object);
    flight_.maxSpeed = 10;
    return flight_;
  }

  /// Steps the flight until `done` holds or `seconds` pass; false when time ran out.
  bool FlyUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      if (done()) return true;
      if (!flight_.self || !flight_.self->activeSelf()) return done();
      flight_.Step(kStep, Vector3(0, 0, 0));
    }
    return done();
  }

  StateDropship flight_;
};

// [SECTION] Docks

TEST_F(RescueTest, DocksAreGrantedByTheNearestEnterPointFreeOnesOnlyAndTheFirstOfEquals) {
  // Enter points (the outer ends) at 10 units left, right and above the carrier.
  std::vector<DockData> docks = {Dock("L", {{-4, 0, 0}, {-10, 0, 0}}), Dock("R", {{4, 0, 0}, {10, 0, 0}}),
                                 Dock("T", {{0, 4, 0}, {0, 10, 0}})};
  struct Case {
    const char* what;
    Vector3 from;
    std::vector<int> busy;
    const char* nearest;  // GetNearestDock, busy or not
    const char* granted;  // RequestDock, "" for none
  };
  const Case cases[] = {
      {"all three at 10 units: the first in the list", {0, 0, 0}, {}, "L", "L"},
      {"nearer the right one", {5, 0, 0}, {}, "R", "R"},
      {"above", {0, 20, 0}, {}, "T", "T"},
      {"the first is busy: the next of the equals", {0, 0, 0}, {0}, "L", "R"},
      {"the nearest is busy: the nearest free one", {5, 0, 0}, {1}, "R", "T"},
      {"all busy: nothing is granted", {0, 0, 0}, {0, 1, 2}, "L", ""},
  };
  for (const Case& c : cases) {
    ShipDock* carrier = Carrier("Carrier", {0, 0, 0}, engine::Quat::Identity, docks);
    for (int i : c.busy) carrier->dockList[static_cast<size_t>(i)].SetBusy();
    engine::GameObject* drop = engine::GameObject::Create("Drop");
    drop->transform().SetPosition(c.from);
    auto* docker = drop->AddComponent<ShipDocker>();
    DockData* nearest = carrier->GetNearestDock(c.from);
    ASSERT_NE(nearest, nullptr) << c.what;
    EXPECT_EQ(nearest->name, c.nearest) << c.what;
    DockData* granted = carrier->RequestDock(*docker);
    EXPECT_EQ(granted ? granted->name : std::string(), c.granted) << c.what;
  }
}

TEST_F(RescueTest, DockPointsFollowTheCarriersPlaceAndTurn) {
  // A carrier at (100, 0, 0) turned 90 degrees to the right: its local +z points along world +x,
  // its local -x along world +z.
  ShipDock* carrier = Carrier("Carrier", {100, 0, 0}, engine::Quat::Euler(0, 90, 0), {Dock("L", {{-4, 0, 0}, {-10, 0, 0}})}, 30);
  const DockData& dock = carrier->dockList[0];
  ExpectNear(dock.ExitPosition(), {100, 0, 4}, 1e-4f, "inner end");
  ExpectNear(dock.EnterPosition(), {100, 0, 10}, 1e-4f, "outer end");
  ExpectNear(dock.GetOutDirection(), {0, 0, 6}, 1e-4f, "out along the path");
  ExpectNear(dock.GetInDirection(), {0, 0, -6}, 1e-4f, "in against it");
  ExpectNear(dock.ExitRotation() * Vector3(0, 0, 1), {0, 0, 1}, 1e-4f, "leaving faces out");
  ExpectNear(dock.ExitRotation() * Vector3(0, 1, 0), {0, 1, 0}, 1e-4f, "with the carrier's up");
  // The waiting point: 30 units from the carrier towards the asking ship.
  ExpectNear(carrier->GetWaitPoint({100, 0, 200}), {100, 0, 30}, 1e-4f, "wait point");
  ExpectNear(carrier->GetWaitPoint({100, 40, 0}), {100, 30, 0}, 1e-4f, "wait point above");
}

// [SECTION] The shuttle

TEST_F(RescueTest, ATwoPointDockIsLeftByPointOneAndEnteredByPointOneThenZero) {
  // The shared ship at the origin; the derelict 60 ahead, turned to face it. Both docks have two
  // points: the inner end at the hull, the outer 5 units out towards the other ship.
  ShipDock* ship = Carrier("Ship", {0, 0, 0}, engine::Quat::Identity, {Dock("A", {{0, 0, 0}, {0, 0, 5}})});
  ShipDock* derelict = Carrier("Derelict", {0, 0, 60}, engine::Quat::Euler(0, 180, 0), {Dock("B", {{0, 0, 0}, {0, 0, 5}})});
  int docked = 0;
  derelict->OnDocked.Subscribe([&docked] { ++docked; });
  StateDropship& flight = Dropship(ship, 0, derelict);
  DockData& a = ship->dockList[0];
  DockData& b = derelict->dockList[0];
  EXPECT_TRUE(a.IsBusy) << "the dock left is held from the launch";
  EXPECT_EQ(flight.stateIndex, StateDropship::Leaving);
  EXPECT_EQ(flight.pointIndex, 1);

  // Leaving: point 1 (0, 0, 5) is the only one passed, then the dock is free.
  ASSERT_TRUE(FlyUntil([&] { return flight.stateIndex != StateDropship::Leaving; }, 20));
  EXPECT_EQ(flight.stateIndex, StateDropship::Cruising);
  EXPECT_LE(engine::Vec3::Magnitude(flight.body->position() - Vector3(0, 0, 5)), StateDropship::kReachDistance + 0.05f);
  EXPECT_FALSE(a.IsBusy);

  // Cruising to the waiting point 20 units before the derelict, (0, 0, 40); there it asks.
  ASSERT_TRUE(FlyUntil([&] { return flight.stateIndex != StateDropship::Cruising; }, 30));
  EXPECT_EQ(flight.stateIndex, StateDropship::Approaching);
  EXPECT_LE(engine::Vec3::Magnitude(flight.body->position() - Vector3(0, 0, 40)), StateDropship::kReachDistance + 0.05f);
  EXPECT_TRUE(b.IsBusy) << "the granted dock is held";
  EXPECT_EQ(flight.pointIndex, 1) << "in by the outer end, point 1 of two";

  // Approaching point 1 (0, 0, 55), then docking at point 0 (0, 0, 60).
  ASSERT_TRUE(FlyUntil([&] { return flight.stateIndex != StateDropship::Approaching; }, 30));
  EXPECT_EQ(flight.stateIndex, StateDropship::Docking);
  EXPECT_EQ(flight.pointIndex, 0);
  EXPECT_LE(engine::Vec3::Magnitude(flight.body->position() - Vector3(0, 0, 55)), StateDropship::kReachDistance + 0.05f);
  ASSERT_TRUE(FlyUntil([&] { return docked == 1; }, 30));
  EXPECT_LE(engine::Vec3::Magnitude(flight.body->position() - Vector3(0, 0, 60)), StateDropship::kReachDistance + 0.05f);
  EXPECT_EQ(flight.stateIndex, StateDropship::Waiting);

  // Three seconds docked, then back the other way out of the derelict's dock.
  EXPECT_FALSE(FlyUntil([&] { return flight.stateIndex == StateDropship::Leaving; }, 2.9f));
  ASSERT_TRUE(FlyUntil([&] { return flight.stateIndex == StateDropship::Leaving; }, 0.2f));
  EXPECT_EQ(flight.toDock.Get(), ship);
  EXPECT_EQ(flight.docker->FromDock(), derelict);
  EXPECT_EQ(flight.exitDock, &b);
  EXPECT_TRUE(b.IsBusy);
  EXPECT_EQ(flight.pointIndex, 1);
  ExpectNear(flight.body->position(), {0, 0, 60}, 1e-3f, "put at the dock's inner end");
  EXPECT_EQ(docked, 1) << "one docking, one report";
}

TEST_F(RescueTest, TheDropshipRidesAlongWithTheSharedShipsDisplacement) {
  // Standing still of its own (no top speed), it moves by the shared ship's step alone: ten
  // steps of (0.1, 0, -0.05) carry it (1, 0, -0.5) from the dock's inner end.
  ShipDock* ship = Carrier("Ship", {0, 0, 0}, engine::Quat::Identity, {Dock("A", {{0, 0, 0}, {0, 0, 5}, {0, 0, 9}})});
  ShipDock* derelict = Carrier("Derelict", {0, 0, 60}, engine::Quat::Euler(0, 180, 0), {Dock("B", {{0, 0, 0}, {0, 0, 5}})});
  StateDropship& flight = Dropship(ship, 0, derelict);
  flight.maxSpeed = 0;
  for (int i = 0; i < 10; ++i) flight.Step(kStep, {0.1f, 0, -0.05f});
  ExpectNear(flight.body->position(), {1, 0, -0.5f}, 1e-4f, "carried by the ship");
  EXPECT_EQ(flight.stateIndex, StateDropship::Leaving);
}

TEST_F(RescueTest, WithEveryDockBusyTheDropshipHoldsAtTheWaitingPointAndAsksEachSecond) {
  ShipDock* ship = Carrier("Ship", {0, 0, 0}, engine::Quat::Identity, {Dock("A", {{0, 0, 0}, {0, 0, 5}})});
  ShipDock* derelict = Carrier("Derelict", {0, 0, 60}, engine::Quat::Euler(0, 180, 0), {Dock("B", {{0, 0, 0}, {0, 0, 5}})});
  derelict->dockList[0].SetBusy();
  StateDropship& flight = Dropship(ship, 0, derelict);
  ASSERT_TRUE(FlyUntil([&] { return flight.stateIndex == StateDropship::Cruising; }, 20));
  // Ten seconds with the only dock taken: it stays out, near the point 20 before the derelict,
  // and asks whenever it is there, never twice within a second.
  std::vector<float> asked;
  float last = flight.requestTimer;
  for (int i = 0; i < static_cast<int>(10 / kStep); ++i) {
    flight.Step(kStep, {0, 0, 0});
    ASSERT_EQ(flight.stateIndex, StateDropship::Cruising) << "after " << i * kStep << " s";
    if (flight.requestTimer > last) asked.push_back(static_cast<float>(i) * kStep);
    last = flight.requestTimer;
  }
  EXPECT_LT(engine::Vec3::Magnitude(flight.body->position() - Vector3(0, 0, 40)), 6.0f);
  ASSERT_GE(asked.size(), 2u) << "it keeps asking";
  for (size_t i = 1; i < asked.size(); ++i) EXPECT_GE(asked[i] - asked[i - 1], 1.0f - kStep / 2) << "request " << i;
  // The dock comes free: a later request, made at the waiting point, takes it.
  derelict->dockList[0].SetFree();
  ASSERT_TRUE(FlyUntil([&] { return flight.stateIndex == StateDropship::Approaching; }, 10));
  EXPECT_LE(engine::Vec3::Magnitude(flight.body->position() - Vector3(0, 0, 40)), StateDropship::kReachDistance + 0.05f);
  EXPECT_TRUE(derelict->dockList[0].IsBusy);
}

TEST_F(RescueTest, ACarrierThatKeepsTheDropshipHidesItOnArrivalAndItsDocksAreFreed) {
  // Coming home to the shared ship, which refuses undocking: it docks, reports and is switched off.
  ShipDock* derelict = Carrier("Derelict", {0, 0, 60}, engine::Quat::Euler(0, 180, 0), {Dock("B", {{0, 0, 0}, {0, 0, 5}})});
  ShipDock* ship = Carrier("Ship", {0, 0, 0}, engine::Quat::Identity, {Dock("A", {{0, 0, 0}, {0, 0, 5}})});
  ship->checkExit = true;
  ship->SetAllowUndock(false);
  int docked = 0;
  ship->OnDocked.Subscribe([&docked] { ++docked; });
  StateDropship& flight = Dropship(derelict, 0, ship);
  ASSERT_TRUE(FlyUntil([&] { return !flight.self->activeSelf(); }, 60));
  EXPECT_EQ(docked, 1);
  EXPECT_EQ(flight.stateIndex, StateDropship::Docked) << "it stays docked";
  EXPECT_FALSE(ship->dockList[0].IsBusy) << "switching off frees the dock it holds";
  EXPECT_FALSE(derelict->dockList[0].IsBusy);
  EXPECT_EQ(flight.docker->EnterPoint, nullptr);
  EXPECT_EQ(flight.docker->ExitPoint, nullptr);
}

// [SECTION] The crew count

class RescueCount : public RescueTest {
 protected:
  RescueFieldEnv rescue;
  ShipDock* dock = nullptr;
  std::vector<engine::GameObject*> drops;

  void Launch(int dropships) {
    dock = Carrier("Ship", {0, 0, 0}, engine::Quat::Identity, {Dock("A", {{0, 0, 0}, {0, 0, 5}})});
    dock->checkExit = true;
    rescue.ListenToDocks(dock);
    for (int i = 0; i < dropships; ++i) {
      drops.push_back(engine::GameObject::Create("Dropship " + std::to_string(i)));
      rescue.listDrops.push_back(drops.back());
    }
  }
};

TEST_F(RescueCount, UndockingIsRefusedAt200SavedWithOneDropshipAnd190WithTwo) {
  // 200 aboard, 10 a docking. With two dropships out the last load of the second fills the count,
  // so the ship holds the first back one load early.
  struct Case {
    int dropships;
    int dockings;
    int saved;
    bool allowed;
  };
  const Case cases[] = {
      {1, 1, 10, true}, {1, 19, 190, true}, {1, 20, 200, false},
      {2, 1, 10, true}, {2, 18, 180, true}, {2, 19, 190, false},
  };
  for (const Case& c : cases) {
    RescueFieldEnv step;
    ShipDock* set = Carrier("Ship", {0, 0, 0}, engine::Quat::Identity, {Dock("A", {{0, 0, 0}, {0, 0, 5}})});
    step.ListenToDocks(set);
    for (int i = 0; i < c.dropships; ++i) step.listDrops.push_back(engine::GameObject::Create("Dropship"));
    for (int i = 0; i < c.dockings; ++i) set->Docked();
    SCOPED_TRACE(std::to_string(c.dropships) + " dropships, " + std::to_string(c.dockings) + " dockings");
    EXPECT_EQ(step.ActiveDropships(), c.dropships);
    EXPECT_EQ(step.savedCrew, c.saved);
    EXPECT_EQ(set->AllowUndock(), c.allowed);
    EXPECT_FLOAT_EQ(VoyageProgress::value, static_cast<float>(c.saved) / 200.0f);
    step.StopListening();
  }
}

TEST_F(RescueCount, TheSecondDropshipsLastLoadFillsTheCountAndLaterDockingsAreNotCounted) {
  Launch(2);
  for (int i = 0; i < 19; ++i) dock->Docked();
  ASSERT_FALSE(dock->AllowUndock());
  drops[0]->SetActive(false);  // the one that brought the 190th stays docked, out of sight
  EXPECT_EQ(rescue.ActiveDropships(), 1);
  dock->Docked();
  EXPECT_EQ(rescue.savedCrew, 200);
  EXPECT_FALSE(dock->AllowUndock());
  // The routine stops listening at its end: a docking after that brings nobody.
  rescue.StopListening();
  dock->Docked();
  EXPECT_EQ(rescue.savedCrew, 200);
}

TEST_F(RescueCount, TheRewardGrowsByTheShareSavedAndNobodySavedLosesTheMatch) {
  // The multiplier before the rescue (the spawner sets 2) times 1 + saved / 200.
  struct Case {
    int saved;
    float before;
    float after;
    bool carriesOn;
  };
  const Case cases[] = {
      {100, 1.0f, 1.5f, true}, {200, 1.0f, 2.0f, true}, {100, 2.0f, 3.0f, true}, {50, 2.0f, 2.5f, true}, {0, 2.0f, 2.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.saved) + " saved");
    engine::GameObject* mode = engine::GameObject::Create("Mode");
    auto* settings = mode->AddComponent<RuzeRidivaSettings>();
    RescueFieldEnv step;
    engine::GameObject* derelict = engine::GameObject::Create("Derelict");
    step.auroraTransform = &derelict->transform();
    MatchHub::ScoresMultiplier = c.before;
    RescueFieldEnv::ApplySavedCrew(0);  // as the step's start leaves it
    step.savedCrew = c.saved;
    EXPECT_EQ(step.FinishRescue(), c.carriesOn);
    EXPECT_FLOAT_EQ(MatchHub::ScoresMultiplier, c.after);
    EXPECT_EQ(RescueFieldEnv::SavedCrew, c.saved);
    EXPECT_EQ(GameOverWindow::savedCrew, c.saved);
    EXPECT_EQ(settings->endsStarted, c.carriesOn ? 0 : 1) << "a defeat only when nobody was saved";
    EXPECT_FALSE(step.IsCompleted) << "the routine completes the step only after flying away";
    engine::Destroy(mode);
  }
  EXPECT_FLOAT_EQ(RescueFieldEnv::RewardFactor(100, 200), 1.5f);
  EXPECT_FLOAT_EQ(RescueFieldEnv::RewardFactor(200, 200), 2.0f);
}

TEST_F(RescueCount, ASavedCrewCountFromAnotherPeerIsBounded) {
  const std::pair<int, int> cases[] = {{150, 150}, {0, 0}, {-7, 0}, {2000000000, 100000}};
  for (auto [sent, kept] : cases) {
    RescueFieldEnv::ApplySavedCrew(sent);
    EXPECT_EQ(RescueFieldEnv::SavedCrew, kept) << sent;
    EXPECT_EQ(GameOverWindow::savedCrew, kept) << sent;
  }
}

// [SECTION] Where things lie

TEST_F(RescueTest, TheDerelictLies500UnitsAheadWithinThirtyDegreesOfTheHeading) {
  const engine::Quaternion headings[] = {engine::Quat::Identity, engine::Quat::Euler(0, 90, 0), engine::Quat::Euler(-40, 200, 15)};
  const float fractions[] = {0, 0.25f, 0.5f, 1};
  for (const engine::Quaternion& heading : headings)
    for (float angle : fractions)
      for (float around : {0.0f, 0.3f, 0.77f}) {
        Vector3 forward = heading * Vector3(0, 0, 1);
        Vector3 direction = RescueFieldEnv::SpawnDirection(heading, 30, angle, around);
        EXPECT_NEAR(engine::Vec3::Magnitude(direction * 500.0f), 500.0f, 0.01f);
        // 0, 7.5, 15 and 30 degrees off the heading.
        EXPECT_NEAR(AngleBetween(direction, forward), 30 * angle, 0.05f) << angle << " " << around;
      }
}

TEST_F(RescueTest, TheParkingPointLies50BesideTheDerelictAnd20NearerTheShip) {
  struct Case {
    Vector3 ship, derelict;
    bool right;
    Vector3 point;
  };
  const Case cases[] = {
      // Coming along +z: right is +x.
      {{0, 0, 0}, {0, 0, 120}, true, {50, 0, 100}},
      {{0, 0, 0}, {0, 0, 120}, false, {-50, 0, 100}},
      // Coming along +x: right is -z.
      {{0, 0, 0}, {120, 0, 0}, true, {100, 0, -50}},
      {{10, 5, 10}, {10, 5, 130}, false, {-40, 5, 110}},
  };
  for (const Case& c : cases) {
    Vector3 point = RescueFieldEnv::ParkingPoint(c.ship, c.derelict, {0, 1, 0}, c.right, 50);
    ExpectNear(point, c.point, 1e-3f, c.right ? "right" : "left");
  }
}

// [SECTION] The content

TEST_F(RescueTest, TheVoyageRescuesAfterTheLastKillsWithItsDerelictDockedShipDropshipAndSpeeches) {
  VoyageContent::RegisterClasses();
  const auto* content = engine::Resources::TryLoad<VoyageContent>("Voyage/Content");
  ASSERT_NE(content, nullptr);
  int rescueAt = -1, waitAt = -1;
  const RescueFieldEnv* rescue = nullptr;
  for (size_t i = 0; i < content->steps.size(); ++i) {
    if (auto* r = dynamic_cast<const RescueFieldEnv*>(content->steps[i])) {
      rescue = r;
      rescueAt = static_cast<int>(i);
    }
    if (dynamic_cast<const WaitAllKills*>(content->steps[i])) waitAt = static_cast<int>(i);
  }
  ASSERT_NE(rescue, nullptr);
  EXPECT_EQ(rescueAt, waitAt + 1) << "the rescue follows the wait for kills";
  EXPECT_EQ(rescue->maxCrew % rescue->crewInDrop, 0) << "whole loads fill the derelict";
  ASSERT_FALSE(rescue->texts.empty());
  for (int lang = 0; lang < 4; ++lang) {
    const TurretLocalization& line = rescue->texts[0];
    EXPECT_FALSE((lang == 0 ? line.english : lang == 1 ? line.russian : lang == 2 ? line.deutch : line.italian).empty());
  }
  for (int index : {3, 4, 5, 6, 8}) {
    ASSERT_LT(static_cast<size_t>(index), content->speeches.size());
    const ScriptableSpeech* speech = content->speeches[static_cast<size_t>(index)];
    ASSERT_NE(speech, nullptr) << "speech " << index;
    for (const std::string* text : {&speech->texts.english, &speech->texts.russian, &speech->texts.deutch, &speech->texts.italian})
      EXPECT_FALSE(text->empty()) << "speech " << index;
  }
  EXPECT_GE(content->docks.size(), 2u) << "two dropships dock at once";
  ASSERT_GT(content->ships.size(), static_cast<size_t>(RescueFieldEnv::kWavePrefab));
  EXPECT_TRUE(content->ships[RescueFieldEnv::kDropshipPrefab].dropship);
  EXPECT_FALSE(content->ships[RescueFieldEnv::kWavePrefab].dropship);
  const auto* derelict = engine::Resources::TryLoad<DerelictShip>(rescue->auroraPrefab);
  ASSERT_NE(derelict, nullptr);
  EXPECT_GE(derelict->docks.size(), 2u);
  EXPECT_FALSE(derelict->wreckParts.empty());
  // The scripted wave's ships stay out of the regular draw until the rescue calls them.
  const auto* ships = engine::Resources::TryLoad<AuroraShipsProfile>("Voyage/ShipsProfile");
  ASSERT_NE(ships, nullptr);
  bool found = false;
  for (const AuroraShipSpawn& row : ships->shipList)
    if (row.prefabId == RescueFieldEnv::kWavePrefab) {
      found = true;
      EXPECT_TRUE(row.customOnOff);
    }
  EXPECT_TRUE(found);

  // The derelict as its network template builds it: docks and the wreck to leave; the wreck has neither.
  engine::GameObject* built = BuildDerelictObject(*derelict, rescue->auroraPrefab, false);
  built->SetActive(true);
  auto* docks = built->GetComponent<ShipDock>();
  ASSERT_NE(docks, nullptr);
  EXPECT_EQ(docks->dockList.size(), derelict->docks.size());
  EXPECT_EQ(docks->dockList[0].shipDock, docks);
  auto* create = built->GetComponent<CreateOnDestroy>();
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->prefab, rescue->auroraPrefab + ".Wreck");
  engine::GameObject* wreck = BuildDerelictObject(*derelict, rescue->auroraPrefab, true);
  EXPECT_EQ(wreck->GetComponent<ShipDock>(), nullptr);
  EXPECT_EQ(wreck->GetComponent<CreateOnDestroy>(), nullptr);
}

}  // namespace
}  // namespace spacetd

// [SECTION] Played by real programs

namespace spacetd::mptest {
namespace {

const std::string kGame = SPACETD_BINARY_DIR "/spacetd";
const std::string kServer = SPACETD_BINARY_DIR "/spacetd-server";

// A host and a guest fly the voyage from the room server to the rescue; a third player joins
// while the dropships shuttle. The master sweeps the enemies away so that the crew's hull holds.
class RescueProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGame) || !std::filesystem::exists(kServer)) GTEST_SKIP() << "programs not built";
    dir_ = std::filesystem::temp_directory_path() / ("spacetd-rescue-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

  std::unique_ptr<GameProcess> Play(const std::string& name, std::string script) {
    for (size_t at; (at = script.find("PORT")) != std::string::npos;) script.replace(at, 4, port_);
    std::string path = (dir_ / (name + ".txt")).string();
    std::ofstream(path) << script;
    auto game = std::make_unique<GameProcess>();
    EXPECT_TRUE(game->Start({kGame, "--headless", "--scene", "0", "--script", path, "--data-dir", (dir_ / name).string()}));
    return game;
  }
  static std::string Connect(const std::string& nick) {
    return "mp realtime\nvoyage log\nmp connect 127.0.0.1 PORT " + nick + "\nmp wait 10 connected\n";
  }
  static constexpr const char* kJoin = "mp lobby\nmp wait 10 rooms\nmp join\nmp wait 10 room\n";
  static constexpr const char* kHostStart = R"(mp create 4 4 1
mp wait 10 room
mp ready
mp wait 30 players 2
mp wait 20 ready
mp start
mp wait 20 scene 2
voyage wait 20 ship
mp wait 30 started
rescue sweep 240 derelict
rescue print
)";
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  std::filesystem::path dir_;
  std::string port_;
  engine::nettest::ServerProcess server_;
};

TEST_F(RescueProcessTest, ALateJoinerDuringTheRescueSeesTheDerelictTheDropshipsTheCrewCountAndTheWreck) {
  auto host = Play("host", Connect("Alpha") + kHostStart + R"(rescue sweep 120 dropships 2
rescue print
mp wait 120 players 3
rescue sweep 200 saved 1
rescue print
voyage sweep 200 2
mp wait 20 results
rescue print
mp print
wait 3
)");
  auto guest = Play("guest", Connect("Bravo") + kJoin + R"(mp ready
mp wait 20 scene 2
voyage wait 20 ship
rescue wait 240 dropships 2
rescue print
rescue wait 240 saved 1
rescue print
mp wait 250 results
mp print
)");
  ASSERT_FALSE(host->WaitFor(std::regex("rescue: swept to dropships 2"), 300000).empty()) << host->Output() << guest->Output();
  auto late = Play("late", Connect("Charlie") + kJoin + R"(mp wait 20 scene 2
voyage wait 20 ship
rescue wait 20 derelict
rescue wait 20 dropships 1
rescue wait 60 crew 1
rescue print
rescue wait 200 wreck
rescue print
rescue wait 30 saved 1
rescue print
mp wait 250 results
mp print
)");
  EXPECT_EQ(host->Wait(500000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(30000), 0) << guest->Output();
  EXPECT_EQ(late->Wait(30000), 0) << late->Output();
  std::string hostOut = host->Output(), guestOut = guest->Output(), lateOut = late->Output();
  if (std::getenv("SPACETD_VOYAGE_DUMP")) std::cout << "--- host\n" << hostOut << "--- guest\n" << guestOut << "--- late\n" << lateOut;

  // The joiner came in while both dropships flew: it saw the derelict, a dropship and a crew
  // count above 0 from the bar, then the wreck in the derelict's place, and the count the master sent.
  std::smatch during;
  ASSERT_TRUE(std::regex_search(lateOut, during, std::regex("rescue: on stage \\d+ crew (\\d+)/200 bar 1 derelict 1 wreck 0 dropships ([12])")))
      << lateOut;
  EXPECT_GT(std::stoi(during[1]), 0);
  EXPECT_EQ(std::stoi(during[1]) % 100, 0) << "whole loads of 100";
  EXPECT_TRUE(std::regex_search(lateOut, std::regex("rescue: \\w+ stage -?\\d+ crew \\d+/\\d+ bar \\d derelict 0 wreck 1 ")))
      << "the wreck, a room object, is there for the joiner\n" << lateOut;
  // Every crew member came home: 200 saved on every peer, and the master's multiplier doubled (2 to 4).
  for (const std::string* out : {&hostOut, &guestOut, &lateOut})
    EXPECT_TRUE(std::regex_search(*out, std::regex("derelict 0 wreck 1 dropships 0 saved 200 "))) << *out;
  EXPECT_NE(hostOut.find("saved 200 multiplier 4.00"), std::string::npos) << hostOut;
  EXPECT_NE(hostOut.find("the rescue saved 200 of 200"), std::string::npos) << hostOut;
  // The voyage goes on past the rescue to one victory.
  for (const std::string* out : {&hostOut, &guestOut, &lateOut}) EXPECT_EQ(Count(*out, "results: victory"), 2) << *out;
}

TEST_F(RescueProcessTest, ARescueThatSavesNobodyLosesTheVoyageAndGoesNoFurther) {
  // Each dropship is lost as it leaves, before it brings anybody home.
  auto host = Play("host", Connect("Alpha") + kHostStart + R"(rescue sweep 120 dropships 1
rescue lose
rescue sweep 120 stage 6
rescue lose
voyage print
rescue wait 20 over
voyage print
rescue print
voyage wait 20 results
wait 4
voyage print
mp print
)");
  auto guest = Play("guest", Connect("Bravo") + kJoin + R"(mp ready
mp wait 20 scene 2
voyage wait 20 ship
rescue wait 240 derelict
mp wait 300 results
voyage print
mp print
)");
  EXPECT_EQ(host->Wait(400000), 0) << host->Output();
  EXPECT_EQ(guest->Wait(30000), 0) << guest->Output();
  std::string hostOut = host->Output(), guestOut = guest->Output();
  EXPECT_NE(hostOut.find("the rescue saved nobody"), std::string::npos) << hostOut;
  // The rescue's step, as printed when the second dropship was lost.
  std::smatch rescueStep;
  ASSERT_TRUE(std::regex_search(hostOut, rescueStep, std::regex("dropships lost at frame \\d+\\n(?:[^\\n]*\\n)*?voyage: step (\\d+) "))) << hostOut;
  // The step index never passes the rescue's: the last prints still show it.
  std::smatch last;
  std::string tail = hostOut.substr(hostOut.rfind("voyage: step"));
  ASSERT_TRUE(std::regex_search(tail, last, std::regex("voyage: step (\\d+) ")));
  EXPECT_EQ(last[1], rescueStep[1]) << hostOut;
  for (const std::string* out : {&hostOut, &guestOut}) {
    EXPECT_EQ(Count(*out, "results: defeat"), 2) << *out;
    EXPECT_EQ(Count(*out, "results: victory"), 0) << *out;
  }
}

}  // namespace
}  // namespace spacetd::mptest
