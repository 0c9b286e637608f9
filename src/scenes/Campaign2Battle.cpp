// The battle side of the second-campaign scene.
#include "scenes/Campaign2Battle.h"

#include <algorithm>
#include <cmath>

#include "campaign2/C2Profile.h"
#include "campaign2/EnemyGenerator.h"
#include "campaign2/ModuleController.h"
#include "campaign2/SmartShip.h"
#include "campaign2/SmartSpawner.h"
#include "campaign2/SmartStates.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

SmartSpawner* BuildCampaign2Battle(engine::GameObject& hub) {
  Campaign2Assets::Register();
  engine::GameObject* generatorObject = engine::GameObject::Create("EnemyGenerator");
  auto* generator = generatorObject->AddComponent<EnemyGenerator>();
  if (generator->InitInstance()) generator->Init();
  auto* director = hub.AddComponent<SmartSpawner>();
  // The adaptive tables: a ship kept healthy and a fast kill rate make new ships tougher; a
  // battered ship and a slow kill rate make them weaker.
  director->listHpAdjust = {{0.9f, 1.05f, 1.05f, 0}, {0.6f, 1.0f, 1.0f, 0}, {0.0f, 0.92f, 0.9f, 0}};
  director->listDpsAdjust = {{1.3f, 1.05f, 1.03f, 0}, {0.7f, 1.0f, 1.0f, 0}, {0.0f, 0.95f, 0.97f, 0}};
  return director;
}

void PrintCampaign2Battle(std::ostream& out) {
  SmartSpawner* director = SmartSpawner::Instance();
  if (!director) return;
  const C2Profile* chapter = director->campaign;
  out << "wave: " << director->waveCounter << " waves, spawned " << director->spawnedShips << ", live "
      << director->LiveCount() << ", points left " << (chapter ? std::lround(chapter->RoundPoints) : 0) << ", health factor "
      << std::lround(director->healthFactor * 1000) / 1000.0 << ", ease " << director->adjustLevel << "\n";
}

}  // namespace spacetd
