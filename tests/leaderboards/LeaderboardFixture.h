// Shared set-up of the leaderboard tests: a fresh run with its own data folder, a scores
// component on an active object, this device as "dev1" playing as "Ace", and a stand-in board
// service that the run's settings point at.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rounds/PlayerController.h"
#include "rounds/DynamicSpawner.h"
#include "leaderboards/DreamloScores.h"
#include "leaderboards/DreamloSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/ProtectedPrefs.h"
#include "platform/storage/Resources.h"
#include "rounds/WaveSpawner.h"
#include "support/FakeBoardServer.h"

namespace spacetd::test {

/// Every delivery of one event, in order; a null list is kept as none.
template <class T>
struct Deliveries {
  std::vector<std::optional<T>> got;
  void Add(const T* value) { got.push_back(value ? std::optional<T>(*value) : std::nullopt); }
  size_t size() const { return got.size(); }
};

class LeaderboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/spacetd-boards-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir_ = pattern;
    engine::DataFolder::SetRoot(dataDir_);
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    engine::World::Reset();
    engine::ProtectedPrefs::Reset();
    DreamloSettings::Reset();
    PlayerController::Player_ID = "dev1";
    PlayerController::NickName = "Ace";
    PlayerController::Scores = 0;
    WaveSpawner::levelIndex = 0;
    WaveSpawner::roundIndex = 0;
    DynamicSpawner::selectedProfile = nullptr;
    DynamicSpawner::profiles.clear();
    DynamicSpawner::lastUpdatedScore = 0;
    boards = std::make_unique<FakeBoardServer>();
    client = engine::GameObject::Create("Leaderboard")->AddComponent<DreamloScores>();
    client->OnScoresUpdated.Subscribe([this](const std::vector<DreamloPlayer>* list) { scores.Add(list); });
    client->OnRoundUpdated.Subscribe([this](const DreamloScore* score) { rounds.Add(score); });
    client->OnTableUpdated.Subscribe([this](const std::vector<DreamloScore>* table) { tables.Add(table); });
    client->OnScoresUpdated2.Subscribe([this](EGameModes mode, const std::vector<DreamloPlayer>* list) {
      modeEvents.push_back(mode);
      modeLists.Add(list);
    });
  }
  void TearDown() override {
    engine::World::Reset();
    boards.reset();
    engine::ProtectedPrefs::Reset();
    DreamloSettings::Reset();
    engine::Resources::SetRoot("");
    engine::DataFolder::SetRoot("");
    std::filesystem::remove_all(dataDir_);
  }

  /// Runs frames until every request has its answer (each has its time-out; the bound here is
  /// only for a request that never ends at all).
  static void Settle(double seconds = 60) {
    ASSERT_TRUE(FakeBoardServer::Settle([] { engine::World::Frame(0.02); }, seconds)) << "requests still in flight";
  }
  /// Plays the rest of the test without a board service.
  void GoOffline() {
    boards.reset();
    DreamloSettings::Set(DreamloSettings());
  }

  std::unique_ptr<FakeBoardServer> boards;
  DreamloScores* client = nullptr;
  Deliveries<std::vector<DreamloPlayer>> scores;
  Deliveries<DreamloScore> rounds;
  Deliveries<std::vector<DreamloScore>> tables;
  std::vector<EGameModes> modeEvents;
  Deliveries<std::vector<DreamloPlayer>> modeLists;

 private:
  std::string dataDir_;
};

}  // namespace spacetd::test
