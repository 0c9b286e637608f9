// EnemyAssets.
#include "enemies/EnemyAssets.h"

#include "core/TurretPrefab.h"
#include "enemies/ApproachBehaviour.h"
#include "enemies/ChargeEnginesBehaviour.h"
#include "enemies/ChaseBehaviour.h"
#include "enemies/FlockAlignPlayerShip.h"
#include "enemies/FlockAlignment.h"
#include "enemies/FlockAvoidance.h"
#include "enemies/FlockBehaviour.h"
#include "enemies/FlockChaseBehaviour.h"
#include "enemies/FlockCohesion.h"
#include "enemies/FlockComposite.h"
#include "enemies/FlockCrossPlayership.h"
#include "enemies/FlockFlyBackBehaviour.h"
#include "enemies/FlockFollowHead.h"
#include "enemies/FlockForcing.h"
#include "enemies/FlockFromPlayerShip.h"
#include "enemies/FlockRandomForward.h"
#include "enemies/FlockToPlayerShip.h"
#include "enemies/FlockUpAngle.h"
#include "enemies/FlyBackBehaviour.h"
#include "enemies/FlyPongBehaviour.h"
#include "enemies/FlySideBehaviour.h"
#include "enemies/HoldBehaviour.h"
#include "enemies/LaunchBays.h"
#include "enemies/RetireBehaviour.h"
#include "enemies/RotateSideBehaviour.h"
#include "enemies/SuicideBehaviour.h"
#include "enemies/WormBehavior.h"
#include "enemies/ZazuBehaviours.h"
#include "platform/storage/AssetRegistry.h"

namespace spacetd {

// Ties each behaviour state and flock profile class to a text name in the asset registry, and
// hands the turret code the function that builds launch bays. The bay builder is passed as a
// function because the turret code sits in a lower layer and should not include enemy headers.
// Each name equals the class name exactly, so whatever looks a class up must use the same
// spelling. A new class needs its header included above and its own line here.
void EnemyAssets::Register() {
  using engine::AssetRegistry;
  // The launch bays of the rocket turrets are built here, above the turrets' own layer.
  TurretPrefab::SetBayBuilder(BuildLaunchBays);
  // Behaviour states.
  AssetRegistry::Register<FlockBehaviour>("FlockBehaviour");
  // The type and the text are written separately and the compiler does not compare them. A copied
  // line with just one half changed would tie a name to the wrong class.
  AssetRegistry::Register<FlockChaseBehaviour>("FlockChaseBehaviour");
  AssetRegistry::Register<FlockFlyBackBehaviour>("FlockFlyBackBehaviour");
  AssetRegistry::Register<ApproachBehaviour>("ApproachBehaviour");
  AssetRegistry::Register<FlyPongBehaviour>("FlyPongBehaviour");
  AssetRegistry::Register<ChaseBehaviour>("ChaseBehaviour");
  AssetRegistry::Register<FlyBackBehaviour>("FlyBackBehaviour");
  AssetRegistry::Register<RetireBehaviour>("RetireBehaviour");
  AssetRegistry::Register<FlySideBehaviour>("FlySideBehaviour");
  AssetRegistry::Register<HoldBehaviour>("HoldBehaviour");
  AssetRegistry::Register<RotateSideBehaviour>("RotateSideBehaviour");
  AssetRegistry::Register<ChargeEnginesBehaviour>("ChargeEnginesBehaviour");
  AssetRegistry::Register<SuicideBehaviour>("SuicideBehaviour");
  // Spelled "Behavior", unlike the names around it; the text must keep this form for existing
  // lookups to match.
  AssetRegistry::Register<WormBehavior>("WormBehavior");
  AssetRegistry::Register<ZazuBossBehaviour>("ZazuBossBehaviour");
  AssetRegistry::Register<ZazuRandomBehaviour>("ZazuRandomBehaviour");
  AssetRegistry::Register<ZazuChargerBehaviour>("ZazuChargerBehaviour");
  // Flock steering profiles.
  AssetRegistry::Register<FlockAlignment>("FlockAlignment");
  // Profiles go through the same Register call as the states, with no group given, so keep names
  // distinct across both lists.
  AssetRegistry::Register<FlockAlignPlayerShip>("FlockAlignPlayerShip");
  AssetRegistry::Register<FlockAvoidance>("FlockAvoidance");
  AssetRegistry::Register<FlockCohesion>("FlockCohesion");
  AssetRegistry::Register<FlockComposite>("FlockComposite");
  // "Playership" has a small s here, while FlockAlignPlayerShip and its kin have a capital one.
  AssetRegistry::Register<FlockCrossPlayership>("FlockCrossPlayership");
  AssetRegistry::Register<FlockFollowHead>("FlockFollowHead");
  AssetRegistry::Register<FlockForcing>("FlockForcing");
  AssetRegistry::Register<FlockFromPlayerShip>("FlockFromPlayerShip");
  AssetRegistry::Register<FlockRandomForward>("FlockRandomForward");
  AssetRegistry::Register<FlockToPlayerShip>("FlockToPlayerShip");
  AssetRegistry::Register<FlockUpAngle>("FlockUpAngle");
}

}  // namespace spacetd
