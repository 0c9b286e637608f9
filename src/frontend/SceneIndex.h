// The game's scenes by build index: what the menus load and the host starts. The scene builders
// that stand behind each index are registered by the scene table.
#pragma once

namespace spacetd {

constexpr int kMenuSceneIndex = 0;
constexpr int kBattleSceneIndex = 1;
constexpr int kMatchSceneIndex = 2;
constexpr int kCampaign2SceneIndex = 3;
constexpr int kDemoSceneIndex = 4;
constexpr int kEnemyDemoSceneIndex = 5;

}  // namespace spacetd
