// WikiWindow: the wiki of enemy ships and cube enemies, in two tabs. Its entries unlock as the
// player's saves reach further into the campaign.
#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class MenuController;
class PlayerState;
class ScriptableWiki;
class WikiItem;

class WikiWindow : public engine::Component {
  ENGINE_COMPONENT(WikiWindow)
 public:
  /// Rounds per level when a finished last round moves on to the next level.
  static constexpr int kRoundsPerLevel = 20;

  engine::Ref<MenuController> menu;
  std::vector<ScriptableWiki*> listShips;
  std::vector<ScriptableWiki*> listZazu;
  engine::Ref<engine::Transform> content;
  /// An inactive entry template.
  engine::Ref<WikiItem> itemPrefab;
  std::vector<engine::Ref<WikiItem>> listPool;
  int maxLevel = 0;
  int maxRound = 0;

  void Awake() override;
  void OnEnable() override;
  void OpenShips();
  void OpenZazu();

  /// Where a save stands: after a finished round, the next round (round 19 finished is round 0
  /// of the next level).
  static std::pair<int, int> Position(const PlayerState& save);

 private:
  void Show(const std::vector<ScriptableWiki*>& entries);
};

}  // namespace spacetd
