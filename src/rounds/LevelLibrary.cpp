// LevelLibrary.
#include "rounds/LevelLibrary.h"

#include <algorithm>

#include "enemies/ShipPrefab.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/Resources.h"
#include "rounds/LevelProfile.h"
#include "rounds/RoundAssets.h"

namespace spacetd {

namespace {

// Why the ship at `path` cannot come, or "" when it can.
std::string ShipProblem(const std::string& field, const std::string& path) {
  try {
    // A null result means the ship is absent, while a thrown AssetError means it is present but
    // unreadable; the two get different messages.
    if (engine::Resources::Load<ShipPrefab>(path)) return "";
    return field + " names the ship \"" + path + "\", which does not exist";
  } catch (const engine::AssetError& error) {
    return field + " names the ship \"" + path + "\", which cannot be read: " + error.what();
  }
}

// Why a loaded level cannot be played, or "" when it can.
std::string MissingShips(const LevelProfile& level) {
  // Stops at the first ship with a problem, so the log names one per level even if several are
  // bad.
  for (size_t i = 0; i < level.listShips.size(); ++i)
    if (std::string problem = ShipProblem("listShips[" + std::to_string(i) + "]", level.listShips[i].prefab);
        !problem.empty())
      return problem;
  // An empty boss path means the level has no boss and is no error.
  return level.bossPrefab.empty() ? "" : ShipProblem("bossPrefab", level.bossPrefab);
}

}  // namespace

// Works before Awake has run by searching the scene, inactive objects included. Calling LoadLevels
// each time is cheap, as it returns at once when the list is filled.
LevelLibrary* LevelLibrary::GetInstance() {
  LevelLibrary* library = instance_.Get();
  if (!library) {
    library = engine::World::FindObjectOfType<LevelLibrary>(true);
    if (!library) return nullptr;
    instance_ = library;
  }
  library->LoadLevels();
  return library;
}

void LevelLibrary::Awake() {
  // A second catalogue removes itself before it can replace the level lookup. OnDestroy likewise
  // clears instance_ only when it points to this object.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  LoadLevels();
  CampaignProgress::SetLevelLookup(this, [](const std::string& levelName) { return IndexOf(levelName); });
}

void LevelLibrary::OnDestroy() {
  CampaignProgress::ClearLevelLookup(this);
  if (instance_.Get() == this) instance_ = nullptr;
}

int LevelLibrary::IndexOf(const std::string& levelName) {
  LevelLibrary* library = GetInstance();
  if (!library) return -1;
  // The first match wins if names repeat. A refused level is found under its file name.
  for (size_t i = 0; i < library->levelList.size(); ++i)
    if (library->levelList[i] && library->levelList[i]->name == levelName) return static_cast<int>(i);
  return -1;
}

void LevelLibrary::LoadLevels() {
  if (!levelList.empty()) return;
  RegisterRoundAssets();
  for (const std::string& path : engine::Resources::AssetPaths(folder_levels)) {
    LevelProfile* level = nullptr;
    std::string problem;
    try {
      level = engine::Resources::Load<LevelProfile>(path);
      if (!level) problem = "it cannot be read";
    } catch (const engine::AssetError& error) {
      problem = error.what();
    }
    // Ships are checked only for a level that loaded, so an earlier problem is kept and null is
    // never dereferenced.
    if (level && problem.empty()) problem = MissingShips(*level);
    if (problem.empty()) {
      levelList.push_back(level);
      continue;
    }
    engine::Log::Error("Level " + path + " refused: " + problem);
    // The level keeps its place, so the saved level indices of the ones after it still hold;
    // its rounds cannot be started.
    auto placeholder = std::make_shared<LevelProfile>();
    // "Levels/A" gives "A". Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    placeholder->name = path.substr(path.find_last_of('/') + 1);
    placeholder->localization.english = placeholder->name;
    // Keeps the round count of a level that loaded but lacks a ship, with at least 1; an
    // unreadable level counts as 1.
    placeholder->maxRounds = level ? std::max(1, level->maxRounds) : 1;
    placeholder->refused = true;
    // levelList holds plain pointers, so refusedLevels_ must own the placeholder to keep it alive.
    // Moving the shared pointer does not change the object's address.
    levelList.push_back(placeholder.get());
    refusedLevels_.push_back(std::move(placeholder));
  }
  if (levelList.empty()) engine::Log::Warning("No levels in the resource folder \"" + folder_levels + "\"");
}

LevelProfile* LevelLibrary::GetLevel(int levelIndex) const {
  if (levelIndex < 0 || levelIndex >= Count()) return nullptr;
  return levelList[static_cast<size_t>(levelIndex)];
}

}  // namespace spacetd
