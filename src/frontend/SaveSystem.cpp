// SaveSystem: adding, trimming and deleting saves, each change written through to the file.
#include "frontend/SaveSystem.h"

#include <algorithm>

#include "frontend/SettingsFlat.h"
#include "platform/storage/DataFolder.h"

namespace spacetd {

PlayerStatePtr SaveSystem::lastState;
PlayerStatePtr SaveSystem::loadState;
PlayerStateList SaveSystem::listSaves;
std::vector<PlayerStatePtr> SaveSystem::listAutoSaves;
bool SaveSystem::initiated = false;

std::string SaveSystem::FilePath() { return engine::DataFolder::File(kFileName); }

void SaveSystem::Init() {
  if (initiated) return;
  initiated = true;
  RefreshList();
}

void SaveSystem::RefreshList() {
  listSaves = PlayerStateList::LoadFromFile(FilePath());
  listAutoSaves.clear();
  for (const PlayerStatePtr& state : listSaves.stateList) {
    if (state->autoSave) listAutoSaves.push_back(state);
  }
}

void SaveSystem::AddNewest(std::vector<PlayerStatePtr>& states, const PlayerStatePtr& state) {
  // Descending by the date text, which sorts as the time it names; a missing date goes last. Put in
  // front first, so that a save made in the same second as others comes before them.
  states.insert(states.begin(), state);
  std::stable_sort(states.begin(), states.end(),
                   [](const PlayerStatePtr& a, const PlayerStatePtr& b) { return a->dateTime > b->dateTime; });
}

void SaveSystem::TrimAutoSaves(const NullableString& nickName) {
  // The limit counts the earlier autosaves, so the nickname ends with one more than it.
  if (SettingsFlat::AutosaveLimit <= 0) return;
  int kept = 0;
  std::vector<PlayerStatePtr> surplus;
  for (const PlayerStatePtr& state : listAutoSaves) {
    if (state->nickName != nickName) continue;
    if (kept < SettingsFlat::AutosaveLimit) {
      ++kept;
    } else {
      surplus.push_back(state);
    }
  }
  auto isSurplus = [&surplus](const PlayerStatePtr& state) {
    return std::find(surplus.begin(), surplus.end(), state) != surplus.end();
  };
  std::erase_if(listSaves.stateList, isSurplus);
  std::erase_if(listAutoSaves, isSurplus);
}

bool SaveSystem::AutoSave(const std::string& saveName, bool roundFinished) {
  return AddAutoSave(PlayerState::CurrentState(), saveName, roundFinished);
}

bool SaveSystem::PlayerSave(const std::string& saveName) { return AddPlayerSave(PlayerState::CurrentState(), saveName); }

bool SaveSystem::AddAutoSave(const PlayerStatePtr& snapshot, const std::string& saveName, bool roundFinished) {
  Init();
  snapshot->name = saveName;
  snapshot->autoSave = true;
  snapshot->roundFinished = roundFinished;
  lastState = snapshot;
  TrimAutoSaves(snapshot->nickName);
  AddNewest(listAutoSaves, snapshot);
  AddNewest(listSaves.stateList, snapshot);
  return SaveToFile();
}

bool SaveSystem::AddPlayerSave(const PlayerStatePtr& snapshot, const std::string& saveName) {
  Init();
  snapshot->name = saveName;
  snapshot->autoSave = false;
  snapshot->roundFinished = false;
  lastState = snapshot;
  std::erase_if(listSaves.stateList,
                [&saveName](const PlayerStatePtr& state) { return !state->autoSave && state->name == saveName; });
  AddNewest(listSaves.stateList, snapshot);
  return SaveToFile();
}

bool SaveSystem::DeleteSave(const PlayerStatePtr& state) {
  Init();
  std::erase(listSaves.stateList, state);
  std::erase(listAutoSaves, state);
  return SaveToFile();
}

bool SaveSystem::ClearSaves() {
  listSaves.stateList.clear();
  listAutoSaves.clear();
  return SaveToFile();
}

template <class Predicate>
bool SaveSystem::RemoveWhere(Predicate predicate) {
  Init();
  // Both lists, so that a removed autosave can no longer count against the autosave limit.
  size_t removed = std::erase_if(listSaves.stateList, predicate);
  std::erase_if(listAutoSaves, predicate);
  return removed == 0 || SaveToFile();
}

bool SaveSystem::DeleteSurviveSaves() {
  return RemoveWhere([](const PlayerStatePtr& state) { return state->dynSpawner != nullptr; });
}

bool SaveSystem::DeleteByInitVersion(const std::string& version) {
  return RemoveWhere([&version](const PlayerStatePtr& state) { return state->firstVersion == version; });
}

bool SaveSystem::SaveToFile() { return listSaves.SaveToFile(FilePath()); }

void SaveSystem::Reset() {
  lastState = nullptr;
  loadState = nullptr;
  listSaves = {};
  listAutoSaves.clear();
  initiated = false;
}

}  // namespace spacetd
