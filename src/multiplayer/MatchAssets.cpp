// MatchAssets.
#include "multiplayer/MatchAssets.h"

#include "enemies/EnemyAssets.h"
#include "multiplayer/NetApproach.h"
#include "multiplayer/NetChargeEngines.h"
#include "multiplayer/NetFlockBehaviour.h"
#include "multiplayer/NetFlockChaseBehaviour.h"
#include "multiplayer/NetPingPong.h"
#include "multiplayer/NetRotateSide.h"
#include "platform/storage/AssetRegistry.h"

namespace spacetd {

// Registers the enemy assets and then six network behaviour classes under fixed string names.
void MatchAssets::Register() {
  EnemyAssets::Register();
  using engine::AssetRegistry;
  // The string, not the C++ type, is the key that animator controllers use, so renaming a class
  // must leave its string alone or controllers naming it no longer find it.
  AssetRegistry::Register<NetApproach>("NetApproach");
  AssetRegistry::Register<NetChargeEngines>("NetChargeEngines");
  AssetRegistry::Register<NetFlockBehaviour>("NetFlockBehaviour");
  AssetRegistry::Register<NetFlockChaseBehaviour>("NetFlockChaseBehaviour");
  AssetRegistry::Register<NetPingPong>("NetPingPong");
  AssetRegistry::Register<NetRotateSide>("NetRotateSide");
}

}  // namespace spacetd
