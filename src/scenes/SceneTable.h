// The game's scenes by build index, and what a headless run reports at its end.
#pragma once
#include <functional>
#include <ostream>

namespace spacetd {

constexpr int kMenuSceneIndex = 0;
constexpr int kBattleSceneIndex = 1;
constexpr int kMatchSceneIndex = 2;
constexpr int kCampaign2SceneIndex = 3;
constexpr int kDemoSceneIndex = 4;
constexpr int kEnemyDemoSceneIndex = 5;

/// Puts the scene table into the scene manager (idempotent).
void RegisterScenes();

/// A scene's builder may set what a headless run prints when it ends.
using RunReporter = std::function<void(std::ostream&)>;
void SetRunReporter(RunReporter reporter);
void ReportRun(std::ostream& out);

}  // namespace spacetd
