// LevelLibrary.
#include "rounds/LevelLibrary.h"

#include "enemies/ShipPrefab.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/Resources.h"
#include "rounds/LevelProfile.h"

namespace spacetd {

namespace {

// Why the ship at `path` cannot come, or "" when it can.
std::string ShipProblem(const std::string& field, const std::string& path) {
  try {
    if (engine::Resources::Load<ShipPrefab>(path)) return "";
    return field + " names the ship \"" + path + "\", which does not exist";
  } catch (const engine::AssetError& error) {
    return field + " names the ship \"" + path + "\", which cannot be read: " + error.what();
  }
}

// Why a loaded level cannot be played, or "" when it can.
std::string MissingShips(const LevelProfile& level) {
  for (size_t i = 0; i < level.listShips.size(); ++i)
    if (std::string problem = ShipProblem("listShips[" + std::to_string(i) + "]", level.listShips[i].prefab);
        !problem.empty())
      return problem;
  return level.bossPrefab.empty() ? "" : ShipProblem("bossPrefab", level.bossPrefab);
}

}  // namespace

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
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  LoadLevels();
}

void LevelLibrary::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

void LevelLibrary::LoadLevels() {
  if (!levelList.empty()) return;
  for (const std::string& path : engine::Resources::AssetPaths(folder_levels)) {
    LevelProfile* level = nullptr;
    try {
      level = engine::Resources::Load<LevelProfile>(path);
    } catch (const engine::AssetError& error) {
      engine::Log::Error("Level " + path + " refused: " + error.what());
      continue;
    }
    if (!level) continue;
    if (std::string problem = MissingShips(*level); !problem.empty()) {
      engine::Log::Error("Level " + path + " refused: " + problem);
      continue;
    }
    levelList.push_back(level);
  }
  if (levelList.empty()) engine::Log::Warning("No levels in the resource folder \"" + folder_levels + "\"");
}

LevelProfile* LevelLibrary::GetLevel(int levelIndex) const {
  if (levelIndex < 0 || levelIndex >= Count()) return nullptr;
  return levelList[static_cast<size_t>(levelIndex)];
}

}  // namespace spacetd
