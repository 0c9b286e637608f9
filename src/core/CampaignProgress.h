// CampaignProgress: how far the first campaign has come and what its round has in flight,
// written by the campaign's spawner, its saves and the hub, read by the unlock filters, skins,
// scenery, carriers and enemy ships: the current and furthest level and round, the level's warp
// colour, and the counts of ships a round has launched but not yet lost. Which position a level
// name has is the level catalogue's to say: it registers its look-up while it is in the scene.
// The campaign's spawner holds these under the same names (WaveSpawner::levelIndex is this one).
#pragma once
#include <functional>
#include <mutex>
#include <string>

#include "platform/math/Color.h"

namespace spacetd {

class CampaignProgress {
 public:
  /// The protected key that marks a level completed is this prefix and the level's name.
  static constexpr const char* kCompletedKeyPrefix = "completed_";

  static inline int levelIndex = 0, roundIndex = 0;
  /// The furthest position reached.
  static inline int maxLevelIndex = 0, maxRoundIndex = 0;
  static inline engine::Color WarpColor = engine::Color::white;
  /// Ships launched by carriers and still flying, and cube parts still alive.
  static inline int shipsInProcess = 0;
  static inline int zorgsAmount = 0;

  static void IncShips();
  static void DecShips();
  static void IncZazu(int amount);
  static void DecZazu();

  /// The position of the level of that name in the catalogue; -1 when it is unknown or the
  /// scene has no catalogue.
  static int LevelIndexOf(const std::string& levelName);
  /// A level catalogue is in the scene.
  static bool HasLevelLookup() { return lookup_ != nullptr; }
  using LevelLookup = std::function<int(const std::string&)>;
  /// The catalogue's look-up; `owner` identifies who set it, so only it clears it.
  static void SetLevelLookup(const void* owner, LevelLookup lookup);
  static void ClearLevelLookup(const void* owner);

 protected:
  static inline std::mutex lockObj;
  static inline std::mutex lockZazu;

 private:
  static inline LevelLookup lookup_;
  static inline const void* lookupOwner_ = nullptr;
};

}  // namespace spacetd
