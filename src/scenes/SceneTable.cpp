// The build-index table of the game's scenes.
#include "scenes/SceneTable.h"

#include "enemies/EnemyAssets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "scenes/BattleScene.h"
#include "scenes/BulletJobsScene.h"
#include "scenes/Campaign2Scene.h"
#include "scenes/DemoScene.h"
#include "scenes/EnemyDemoScene.h"
#include "scenes/MatchScene.h"
#include "scenes/MenuScene.h"
#include "scenes/TopWindowBuilder.h"

namespace spacetd {

void RegisterScenes() {
  // The enemy side's asset classes and builders, before any scene loads its content (turret
  // templates take their launch bays from it).
  EnemyAssets::Register();
  engine::SceneManager::SetBuildTable({
      {"Scenes/Menu.scene", [] { BuildMenuScene(); }},
      {"Scenes/Battle.scene", [] { BuildBattleScene(); }},
      {"Scenes/Match.scene", [] { BuildMatchScene(); }},
      {"Scenes/Campaign2.scene", [] { BuildCampaign2Scene(); }},
      {"Scenes/Demo.scene", [] { BuildDemoScene(); }},
      {"Scenes/EnemyDemo.scene", [] { BuildEnemyDemoScene(); }},
      {"Scenes/Leaderboards.scene", [] { SetRunReporter(nullptr); BuildTopWindowScene(); }},
      {"Scenes/BulletJobs.scene", [] { BuildBulletJobsScene(); }},
  });
}

}  // namespace spacetd
