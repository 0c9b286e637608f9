// LevelLibrary: the scene's catalogue of first-campaign levels, loaded from the resource folder
// "Levels" in file-name order; the level index used everywhere is the position in this list.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "rounds/LevelProfile.h"

namespace spacetd {


class LevelLibrary : public engine::Component {
  ENGINE_COMPONENT(LevelLibrary)
 public:
  std::vector<LevelProfile*> levelList;
  std::string folder_levels = "Levels";

  /// The registered catalogue; when none is, the one in the scene, registered and loaded.
  static LevelLibrary* GetInstance();
  static LevelLibrary* Instance() { return instance_.Get(); }

  /// Fills the list once. A level that cannot be used (a malformed file, no ship setups, a
  /// setup costing no points, a ship or boss that does not exist) is refused with a log line
  /// naming it; it keeps its place as a level marked `refused` whose rounds cannot start.
  void LoadLevels();
  /// The level at the index, or null outside the list.
  LevelProfile* GetLevel(int levelIndex) const;
  int Count() const { return static_cast<int>(levelList.size()); }
  /// The position of the level of that name in the scene's catalogue; -1 when it is not there.
  static int IndexOf(const std::string& levelName);

  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<std::shared_ptr<LevelProfile>> refusedLevels_;
  static inline engine::Ref<LevelLibrary> instance_;
};

}  // namespace spacetd
