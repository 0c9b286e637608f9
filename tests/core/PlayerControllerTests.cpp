// The scene hub: start-up, slot selection and mounting, loading a save into the scene, the
// inventory and the best round results.
#include <utility>

#include "CombatFixture.h"
#include "core/Notifier.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "leaderboards/DreamloScores.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/RoundStat.h"
#include "core/Station.h"
#include "core/StationSetup.h"
#include "core/CampaignState.h"
#include "core/PlayerState.h"
#include "core/RoundScores.h"
#include "core/TurretState.h"
#include "platform/storage/Resources.h"

namespace spacetd::test {
namespace {

// Starts a real PlayerController in a small scene of three slots, a station with three spots and a
// turret catalogue, and checks the selection, economy and inventory it leaves behind. The fixture
// builds the scene; a test then puts turrets into slots or hands a save to SaveSystem::loadState,
// and only after that starts the hub, which takes both in as its object becomes active. Results
// are mostly read from PlayerController's statics, so tests depend on the reset between runs.
// Slots are counted from 0 in code: index 1, the default selection, is the object named "Slot 2".
const engine::Vector3 kSpots[3] = {{5, 1, 0}, {0, 1, 5}, {-5, 1, 0}};

class HubTest : public CombatTest {
 protected:
  // The base set-up resets the world, so it has to run before any object is created here.
  void SetUp() override {
    CombatTest::SetUp();
    // The root is set before the catalogue is added, so that what the catalogue loads comes from
    // the source tree whatever the working directory is. The macro must be a string literal,
    // because the path is joined to it at compile time.
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    services = engine::GameObject::Create("Services");
    catalogue = services->AddComponent<TurretLibrary>();
    slots = engine::GameObject::Create("TurretSlots");
    for (int i = 0; i < 3; ++i) engine::GameObject::Create("Slot " + std::to_string(i + 1), slots);
    station = engine::GameObject::Create("Station");
    // Kept inactive until the spots are listed, so that Station does not start up with an
    // incomplete model below it.
    station->SetActive(false);
    auto* setup = engine::GameObject::Create("Model", station)->AddComponent<StationSetup>();
    for (const engine::Vector3& at : kSpots) {
      engine::GameObject* spot = engine::GameObject::Create("Spot", setup->gameObject());
      spot->transform().SetPosition(at);
      setup->listSpots.push_back(&spot->transform());
    }
    station->AddComponent<Station>();
    station->SetActive(true);
  }
  // The resource root is process-wide and the base class does not put it back, so it is cleared
  // here.
  void TearDown() override {
    engine::Resources::SetRoot("");
    CombatTest::TearDown();
  }

  // Puts a turret into a slot as if the scene had been saved with it, so it must run before
  // StartHub. The copy takes the catalogue name because Selected() compares object names. A failed
  // ASSERT leaves only this helper, not the calling test.
  void Place(int slot, const std::string& name) {
    UpgradeTurret* turret = catalogue->GetTurretByName(name);
    ASSERT_NE(turret, nullptr) << name;
    engine::GameObject* copy = engine::Instantiate(turret->gameObject(), slot_(slot), false);
    copy->name = name;
    copy->SetActive(true);
  }
  engine::Transform* slot_(int index) const { return slots->transform().GetChild(index); }

  // The object stays inactive while its references are filled in, because activation runs the
  // hub's start-up, including any load. With an empty `startTurret` the hub mounts nothing of its
  // own.
  PlayerController* StartHub(const std::string& startTurret = "") {
    engine::GameObject* object = engine::GameObject::Create("PlayerController");
    object->SetActive(false);
    object->AddComponent<DreamloScores>();
    auto* hub = object->AddComponent<PlayerController>();
    hub->station = station->GetComponent<Station>();
    hub->turretSlots = &slots->transform();
    hub->startTurret = startTurret;
    object->SetActive(true);
    return hub;
  }

  static std::string Selected() {
    UpgradeTurret* turret = PlayerController::currentTurret.Get();
    return turret ? turret->gameObject()->name : "none";
  }

  // Each pair describes one slot in order, as an enabled flag and a turret name; {false, ""} is an
  // empty slot. The list may be shorter than the number of slots. `turretIndex` is the selected
  // slot, counted from 0.
  static std::shared_ptr<PlayerState> Save(std::vector<std::pair<bool, std::string>> turrets, int turretIndex = 1) {
    auto state = std::make_shared<PlayerState>();
    state->nickName = "Tester";
    state->credits = 500;
    state->crystals = 7;
    state->scores = 1234;
    state->turretIndex = turretIndex;
    // The list is optional and starts out absent, so it has to be created before entries are
    // pushed.
    state->listTurrets.emplace();
    for (auto& [enabled, name] : turrets) {
      auto entry = std::make_shared<TurretState>();
      entry->isEnabled = enabled;
      entry->turretName = name;
      state->listTurrets->push_back(entry);
    }
    return state;
  }

  engine::GameObject* services = nullptr;
  TurretLibrary* catalogue = nullptr;
  engine::GameObject* slots = nullptr;
  engine::GameObject* station = nullptr;
};

TEST_F(HubTest, AFreshStartResetsTheEconomyAndSelectsTheStartTurretInSlotOne) {
  // Values a new run would not have, so that the checks below prove the hub itself resets them and
  // not just the fixture.
  PlayerController::Credits = 99;
  PlayerController::Scores = 5;
  PlayerController::GoldMultiplier = 2;
  PlayerController* hub = StartHub("Twin Blaster");
  EXPECT_EQ(PlayerController::Credits, 0);
  EXPECT_EQ(PlayerController::Crystals, 0);
  EXPECT_EQ(PlayerController::Scores, 0);
  EXPECT_EQ(PlayerController::GoldMultiplier, 1);
  EXPECT_EQ(PlayerController::currentIndex, 1);
  EXPECT_EQ(Selected(), "Twin Blaster");
  ZWeapon* weapon = hub->weapon.Get();
  ASSERT_NE(weapon, nullptr);
  EXPECT_EQ(LobbyManager::SelectedWeapon.Get(), weapon);
  EXPECT_FLOAT_EQ(PlayerController::AmmoSpeed, weapon->GetPredictSpeed());
  // Leads are computed from this transform, so it has to be the aim origin of the selected turret.
  EXPECT_EQ(PlayerController::ShooterTransform.Get(), hub->turretSystem->dummyBarrel.Get());
  // The leaderboard client on the hub is set up for the first campaign and asked for its table.
  DreamloScores* board = hub->Dreamlo.Get();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->isCampaign());
  EXPECT_EQ(board->difficultIndex(), 0);
  // Leaving Initial shows that the request was made; its outcome is not checked, so the test does
  // not depend on an answer.
  EXPECT_NE(board->tableStatus(), ERequestStatus::Initial);
}

TEST_F(HubTest, SlotsStandOnTheStationSpotsWithTheEnemyAimPointsBelowThem) {
  PlayerController* hub = StartHub();
  ASSERT_EQ(hub->listEnemyTargets.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(slot_(i)->position(), kSpots[i]);
    engine::Transform* target = hub->listEnemyTargets[static_cast<size_t>(i)].Get();
    EXPECT_EQ(target->gameObject()->name, "Target " + std::to_string(i + 1));
    // The slot at (5, 1, 0), for example, gets its aim point at (5, -2, 0).
    EXPECT_EQ(target->position(), kSpots[i] - engine::Vector3(0, 3, 0));
  }
}

TEST_F(HubTest, TurretsPlacedInTheSceneAreTakenButOnlyTheSelectedOneTracks) {
  Place(0, "Scattergun");
  Place(1, "Ripper");
  StartHub();
  ASSERT_TRUE(PlayerController::turretArray[0]);
  EXPECT_EQ(Selected(), "Ripper");
  EXPECT_FALSE(PlayerController::turretArray[0]->TurretSystem()->enabled());
  EXPECT_TRUE(PlayerController::turretArray[1]->TurretSystem()->enabled());
}

// Slot 1 used to be required to hold a turret at start-up; without one the first slot that has
// a turret is selected, and with none the selection has no weapon but everything still works.
TEST_F(HubTest, StartingWithoutATurretInSlotOneLeavesAUsableSelection) {
  Place(2, "Scattergun");
  PlayerController* hub = StartHub();
  EXPECT_EQ(PlayerController::currentIndex, 2);
  EXPECT_EQ(Selected(), "Scattergun");
  hub->DoShoot(true);
  EXPECT_TRUE(hub->weapon->IsShooting());
}

TEST_F(HubTest, StartingWithNoTurretAtAllSelectsNothingSafelyUntilOneIsMounted) {
  PlayerController* hub = StartHub();
  EXPECT_EQ(PlayerController::currentIndex, 1);
  EXPECT_EQ(Selected(), "none");
  EXPECT_EQ(LobbyManager::SelectedWeapon.Get(), nullptr);
  EXPECT_EQ(PlayerController::AmmoSpeed, 0.0f);
  // The trigger state is kept even though there is no weapon to pass it to.
  hub->DoShoot(true);
  EXPECT_TRUE(PlayerController::IsShooting);
  hub->SwitchTurret();
  Steps(5);
  hub->MountTurret(1, catalogue->GetTurretByName("Twin Blaster"));
  EXPECT_EQ(Selected(), "Twin Blaster");
}

TEST_F(HubTest, SwitchingCyclesThroughOccupiedSlotsAndKeepsALoneSelection) {
  PlayerController* hub = StartHub("Twin Blaster");
  hub->SwitchTurret();
  EXPECT_EQ(PlayerController::currentIndex, 1);
  // Mounting also selects the slot, so the index moves from 1 to 0. The two switches then go 0 to
  // 1 and, past the empty slot 2, back to 0.
  hub->MountTurret(0, catalogue->GetTurretByName("Ripper"));
  EXPECT_EQ(PlayerController::currentIndex, 0);
  hub->SwitchTurret();
  EXPECT_EQ(Selected(), "Twin Blaster");
  hub->SwitchTurret();
  EXPECT_EQ(Selected(), "Ripper");
}

TEST_F(HubTest, MountingOverTheSelectedTurretStopsItsFireAndReplacesIt) {
  PlayerController* hub = StartHub("Twin Blaster");
  // A Ref turns false once its object is destroyed, where a raw pointer would be left dangling.
  engine::Ref<ZWeapon> old = hub->weapon.Get();
  hub->DoShoot(true);
  hub->MountTurret(1, catalogue->GetTurretByName("Scattergun"));
  EXPECT_FALSE(old->IsShooting());
  EXPECT_EQ(Selected(), "Scattergun");
  // Destruction waits for the frame, which is why the old weapon could still be asked above. A
  // frame of zero length carries it out without moving game time.
  engine::World::Frame(0.0);
  EXPECT_FALSE(old);
  hub->UnmountTurret(1);
  EXPECT_EQ(LobbyManager::SelectedWeapon.Get(), nullptr);
  EXPECT_FALSE(PlayerController::turretArray[1]);
}

// A speed of 0 marks a weapon without a lead speed: 0 stays 0 when 90 is offered, while 80 becomes
// 90.
TEST_F(HubTest, TheLeadSpeedChangesOnlyForAWeaponThatHasOne) {
  PlayerController::AmmoSpeed = 0;
  PlayerController::UpdateAmmoSpeed(90);
  EXPECT_EQ(PlayerController::AmmoSpeed, 0.0f);
  PlayerController::AmmoSpeed = 80;
  PlayerController::UpdateAmmoSpeed(90);
  EXPECT_EQ(PlayerController::AmmoSpeed, 90.0f);
}

TEST_F(HubTest, ASecondHubDestroysItself) {
  PlayerController* first = StartHub();
  PlayerController* second = StartHub();
  // Taken before the frame, since `second` must not be used once its object is gone.
  engine::Ref<engine::GameObject> secondObject = second->gameObject();
  engine::World::Frame(0.0);
  EXPECT_EQ(PlayerController::instance(), first);
  EXPECT_FALSE(secondObject);
}

TEST_F(HubTest, LoadingASaveMountsItsTurretsAndTakesItsEconomy) {
  // The save wins over the start turret: slot 1 ends with the Scattergun, and the selection
  // follows the saved index 0.
  auto state = Save({{true, "Ripper"}, {true, "Scattergun"}, {false, ""}}, 0);
  state->listTurrets->at(0)->lvlDamage = 4;
  SaveSystem::loadState = state;
  StartHub("Twin Blaster");
  EXPECT_EQ(PlayerController::Credits, 500);
  EXPECT_EQ(PlayerController::Crystals, 7);
  EXPECT_EQ(PlayerController::Scores, 1234);
  EXPECT_EQ(PlayerController::NickName, "Tester");
  EXPECT_EQ(Selected(), "Ripper");
  EXPECT_EQ(PlayerController::turretArray[0]->damage.level, 4);
  EXPECT_EQ(PlayerController::turretArray[1]->gameObject()->name, "Scattergun");
  EXPECT_FALSE(PlayerController::turretArray[2]);
  EXPECT_EQ(SaveSystem::lastState, state);
}

// What a loaded game has already unlocked is not announced again, and its turrets become usable
// in the other modes.
TEST_F(HubTest, LoadingASaveCountsItsUnlockedTurretsAsAnnounced) {
  auto state = Save({{true, "Ripper"}}, 0);
  // Levels count from 0, so this save has reached the second one. The Crusher is therefore
  // expected as unlocked although the save mounts only the Ripper.
  state->maxLevel = 1;
  state->notifier = std::make_shared<Notifier>();
  engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
  SaveSystem::loadState = state;
  StartHub();
  EXPECT_TRUE(PlayerController::notifier->HasTag("turret_Ripper"));
  EXPECT_TRUE(PlayerController::notifier->HasTag("turret_Crusher"));
  EXPECT_FALSE(PlayerController::notifier->HasTag("turret_MAC"));  // the third level is not reached
  EXPECT_TRUE(engine::ProtectedPrefs::HasKey("turret_Crusher"));
  EXPECT_FALSE(PlayerController::notifier->GetNewTurrets().has_value());
  EXPECT_FALSE(state->notifier->HasTag("turret_Crusher"));  // the save's own record is left as it was
}

TEST_F(HubTest, AMissingTurretEmptiesItsSlotAndTheSelectionFallsBackToTheLastMounted) {
  // Slots 0 and 2 are mounted in that order and the saved index 1 finds nothing, so the selection
  // ends on 2. The start turret does not stay behind in slot 1.
  SaveSystem::loadState = Save({{true, "Ripper"}, {true, "Long Gone Gun"}, {true, "Scattergun"}}, 1);
  StartHub("Twin Blaster");
  EXPECT_FALSE(PlayerController::turretArray[1]);
  EXPECT_EQ(PlayerController::currentIndex, 2);
  EXPECT_EQ(Selected(), "Scattergun");
}

// A save none of whose turrets can be mounted used to leave nothing selected; the rest of the
// load runs and the selection stays usable, without a weapon.
TEST_F(HubTest, ALoadThatMountsNothingStillLoadsAndLeavesAUsableSelection) {
  SaveSystem::loadState = Save({{true, "Gone"}, {true, "Also Gone"}, {false, ""}}, 1);
  PlayerController* hub = StartHub("Twin Blaster");
  EXPECT_EQ(PlayerController::Credits, 500);
  EXPECT_EQ(Selected(), "none");
  EXPECT_EQ(PlayerController::currentIndex, 1);
  hub->DoShoot(true);
  hub->SwitchTurret();
  hub->MountTurret(2, catalogue->GetTurretByName("Ripper"));
  EXPECT_EQ(Selected(), "Ripper");
}

TEST_F(HubTest, ASaveTakenAfterALevelsLastRoundContinuesWithTheNextLevel) {
  struct Case {
    int level, round;
    bool finished;
    int maxLevel, maxRound;
    int expectLevel, expectRound, expectMaxLevel, expectMaxRound;
  };
  // The campaign's own levels decide where a level ends.
  engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
  // Rounds count from 0, so the final one is maxRounds - 1. The number is copied out because the
  // loop below resets the world and the library with it.
  const int last = LevelLibrary::GetInstance()->GetLevel(1)->maxRounds - 1;
  // Finishing the last round of level 1 leads to level 2, round 0, and raises the maximum with it.
  // Finishing round 1 of level 2 leads to round 2. An unfinished round is resumed as it is, and
  // the higher maximum of level 4 is kept.
  for (const Case& c : {Case{1, last, true, 1, last, 2, 0, 2, 0}, Case{2, 1, true, 2, 1, 2, 2, 2, 2},
                        Case{1, 1, false, 4, 0, 1, 1, 4, 0}}) {
    NewRun();
    // Each case needs a scene of its own, because a hub left from the case before would make the
    // new one destroy itself. The data folder is already set and is kept.
    SetUp();
    engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
    auto state = Save({{true, "Twin Blaster"}}, 0);
    state->level = c.level;
    state->round = c.round;
    state->roundFinished = c.finished;
    state->maxLevel = c.maxLevel;
    state->maxRound = c.maxRound;
    SaveSystem::loadState = state;
    StartHub();
    EXPECT_EQ(WaveSpawner::levelIndex, c.expectLevel);
    EXPECT_EQ(WaveSpawner::roundIndex, c.expectRound);
    EXPECT_EQ(WaveSpawner::maxLevelIndex, c.expectMaxLevel);
    EXPECT_EQ(WaveSpawner::maxRoundIndex, c.expectMaxRound);
  }
}

TEST_F(HubTest, ARoundsBestIsReplacedByAnEqualOrHigherScoreOnly) {
  // The last argument is the score that decides. The second result has 99 kills but scores 90
  // against 100 and is dropped; the third equals 100 and replaces the first.
  PlayerController::UpdateRoundScores(0, 2, RoundStat(10, 0.5f, 60, 100));
  PlayerController::UpdateRoundScores(0, 2, RoundStat(99, 0.9f, 30, 90));
  spacetd::RoundScores* best = PlayerController::GetRoundScores(0, 2);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->killed, 10);
  PlayerController::UpdateRoundScores(0, 2, RoundStat(12, 0.7f, 50, 100));
  // The record is overwritten in place, so the pointer fetched earlier shows the new values.
  EXPECT_EQ(best->killed, 12);
  EXPECT_FLOAT_EQ(best->time, 50);
  EXPECT_EQ(PlayerController::GetRoundScores(0, 3), nullptr);
  EXPECT_EQ(PlayerController::GetRoundScores(1, 2), nullptr);
}

TEST_F(HubTest, AddingATurretUnmountsTheOldEntryOfItsSlotAndKeepsIt) {
  PlayerController* hub = StartHub("Twin Blaster");
  hub->InitInventory();
  ASSERT_EQ(PlayerController::inventory->size(), 1u);
  // An inventory entry stores the slot index plus one, so slot 1 is written as 2 and 0 means not
  // mounted.
  EXPECT_EQ(PlayerController::inventory->at(0)->slotId, 2);
  hub->MountTurret(1, catalogue->GetTurretByName("Ripper"));
  // The turret is mounted first, because the new entry is made from what now stands in the slot.
  // The Twin Blaster's entry stays in the list with its slotId set to 0.
  hub->InventoryAddNew(1, PlayerController::turretArray[1].Get());
  ASSERT_EQ(PlayerController::inventory->size(), 2u);
  EXPECT_EQ(PlayerController::inventory->at(0)->slotId, 0);
  EXPECT_EQ(PlayerController::inventory->at(1)->turretName, "Ripper");
  EXPECT_EQ(PlayerController::inventory->at(1)->slotId, 2);
}

}  // namespace
}  // namespace spacetd::test
