// Carriers: a crossing's launches (limit by level, timing, one hangar per crossing, the pool kept
// by the carrier), launched ships clear of collisions for a moment and counted in flight, and the
// fly-side state that alternates the crossings' sides.
#include <set>

#include "EnemyFixture.h"
#include "enemies/CarrierShip.h"
#include "enemies/FlySideBehaviour.h"
#include "enemies/RetireBehaviour.h"
#include "rounds/WaveSpawner.h"

namespace spacetd::test {
namespace {

// Runs a carrier through its crossings and watches the ships it launches. InitHangar opens a
// crossing, and CheckAndLaunchShip, called on every step with a side of -1 or 1, launches a ship
// when one is due. The ships stay in the carrier's pooledShips, while the static
// WaveSpawner::shipsInProcess counts those in flight. The last test leaves the side to an animator
// that moves between two states.
class CarrierTest : public EnemyTest {
 protected:
  /// A kinematic carrier at (0, 0, 150) launching plain ships from hangars 5 units to each side.
  CarrierShip* MakeCarrier() {
    CarrierShip* carrier = MakeShip<CarrierShip>("Carrier", {0, 0, 150}, true);
    carrier->shipLimit = {2, 0.5f};
    carrier->shipLaunchDelay = {4, 0};
    carrier->initLaunchDelay = 5;
    carrier->collisionDelay = 1;
    carrier->currentLevel = 3;
    SpaceShip* drone = MakeShip("Drone", {0, 0, 0}, true);
    carrier->hangarShipPrefab = drone->gameObject();
    // The hangars are children of the carrier, so the local offsets of -5 and 5 become launch
    // points at (-5, 0, 150) and (5, 0, 150).
    for (float side : {-5.0f, 5.0f}) {
      engine::GameObject* hangar = engine::GameObject::Create(side < 0 ? "Left" : "Right", carrier->gameObject());
      hangar->transform().SetLocalPosition({side, 0, 0});
      (side < 0 ? carrier->leftHangar : carrier->rightHangar) = &hangar->transform();
    }
    // Activated last, once level, limits, prefab and hangars are set: ShipLimit already has its
    // value before the first InitHangar.
    carrier->gameObject()->SetActive(true);
    return carrier;
  }
  // The pool also holds ships that have come back, which are inactive, and its references may be
  // empty, so both are filtered out.
  static std::vector<engine::GameObject*> Flying(const CarrierShip& carrier) {
    std::vector<engine::GameObject*> out;
    for (const auto& ship : carrier.pooledShips)
      if (engine::GameObject* object = ship.Get(); object && object->activeSelf()) out.push_back(object);
    return out;
  }
};

TEST_F(CarrierTest, ACrossingLaunchesItsLevelsLimitOnTheDelaysFromOneHangar) {
  CarrierShip* carrier = MakeCarrier();
  EXPECT_EQ(carrier->ShipLimit, 3);  // 2 + 0.5 x 3 = 3.5, truncated
  carrier->InitHangar();
  const float start = Now();
  std::vector<float> launches;
  // At 50 steps a second this is 30 s. Launches are due at 5, 9 and 13 s, so a fourth one at 17 s
  // would be caught.
  for (int step = 0; step < 30 * 50; ++step) {
    int before = carrier->shipsCounter;
    // A launch is recognised by the counter changing across this call, and its time is taken
    // before the world steps on.
    carrier->CheckAndLaunchShip(-1);
    if (carrier->shipsCounter != before) {
      launches.push_back(Now() - start);
      EXPECT_EQ(carrier->go->transform().position(), engine::Vector3(-5, 0, 150));
    }
    Steps(1);
  }
  ASSERT_EQ(launches.size(), 3u);
  for (size_t i = 0; i < launches.size(); ++i) EXPECT_NEAR(launches[i], 5.0f + 4.0f * static_cast<float>(i), 0.05f);
  EXPECT_EQ(WaveSpawner::shipsInProcess, 3);

  // The next crossing reuses the ship that came back and makes only what is missing.
  engine::GameObject* back = Flying(*carrier).front();
  back->SetActive(false);
  EXPECT_EQ(WaveSpawner::shipsInProcess, 2);
  // Opening a crossing starts the count afresh, so shipsCounter ends at 3 again, not 6. Two ships
  // are still out, so the pool grows from 3 to 5.
  carrier->InitHangar();
  for (int step = 0; step < 30 * 50; ++step) {
    carrier->CheckAndLaunchShip(1);
    Steps(1);
  }
  EXPECT_EQ(carrier->shipsCounter, 3);
  EXPECT_EQ(carrier->pooledShips.size(), 5u);  // one reused, two made
  EXPECT_TRUE(back->activeSelf());
  EXPECT_EQ(back->transform().position(), engine::Vector3(5, 0, 150));
}

TEST_F(CarrierTest, ALaunchedShipIgnoresCollisionsForItsDelayAndGoesWithItsCarrier) {
  CarrierShip* carrier = MakeCarrier();
  // Without a first delay the very first check launches, before any step has passed.
  carrier->initLaunchDelay = 0;
  carrier->InitHangar();
  carrier->CheckAndLaunchShip(1);
  engine::GameObject* launched = carrier->go.Get();
  ASSERT_NE(launched, nullptr);
  auto* body = launched->GetComponent<engine::Rigidbody>();
  EXPECT_FALSE(body->detectCollisions);
  // 40 steps are 0.8 s, short of the 1 s collisionDelay; the 15 after them bring it to 1.1 s.
  Steps(40);
  EXPECT_FALSE(body->detectCollisions);
  Steps(15);
  EXPECT_TRUE(body->detectCollisions);

  // The launched ships go with their carrier and count off as they go.
  engine::Ref<engine::GameObject> out = launched;
  // The ship is checked through the Ref, since the plain pointer would dangle once the ship is
  // destroyed.
  engine::DestroyImmediate(carrier->gameObject());
  Steps(1);
  EXPECT_FALSE(out.Get());
  EXPECT_EQ(WaveSpawner::shipsInProcess, 0);
}

TEST_F(CarrierTest, FlySideCrossingsAlternateFromARandomFirstSide) {
  std::set<int> firstSides;
  // Several seeds are needed because one run shows only one first side, and the final check wants
  // both.
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    NewRun();
    engine::Random::InitState(seed);
    CarrierShip* carrier = MakeShip<CarrierShip>("Carrier", {0, 0, 100});
    carrier->speed.value = 30;
    carrier->turningSpeed = 720;
    carrier->speedAtStart = false;
    carrier->GetComponent<engine::Rigidbody>()->drag = 1;
    auto side = std::make_unique<FlySideBehaviour>();
    side->widthDistance = 40;
    auto retire = std::make_unique<RetireBehaviour>();
    retire->maxDistance = 90;  // already beyond: straight back to the next crossing
    std::vector<StateSpec> states;
    states.push_back({"FlySide", "isFlyingSide", {}});
    states.back().handlers.push_back(std::move(side));
    states.push_back({"Retire", "isRetiring", {}});
    states.back().handlers.push_back(std::move(retire));
    auto controller = MakeController(std::move(states), {"isFlyingSide", "isRetiring"});
    // The parameter starts at 0, which is neither side, so the -1 or 1 read later must have been
    // written during the run.
    controller->parameters.push_back({"dirSwitch", engine::EParameterType::Int, 0});
    engine::Animator* animator = AddAnimator(*carrier, *controller);
    carrier->gameObject()->SetActive(true);

    std::vector<int> sides;
    bool wasSide = false;
    // Stops at the third crossing; the cap of 5000 steps, 100 s, keeps a carrier that never turns
    // back from hanging the test.
    for (int step = 0; step < 5000 && sides.size() < 3; ++step) {
      Steps(1);
      bool isSide = animator->IsInState("FlySide");
      // Only the step that enters the state is recorded, so a crossing lasting many steps adds one
      // entry, giving for example 1, -1, 1.
      if (isSide && !wasSide) sides.push_back(animator->GetInteger("dirSwitch"));
      wasSide = isSide;
    }
    ASSERT_EQ(sides.size(), 3u) << "seed " << seed;
    EXPECT_EQ(sides[1], -sides[0]);
    EXPECT_EQ(sides[2], sides[0]);
    firstSides.insert(sides[0]);
    // The world is cleared while this pass's controller is still in scope, so the animator using
    // it goes first.
    engine::World::Reset();
  }
  EXPECT_EQ(firstSides, (std::set<int>{-1, 1}));
}

}  // namespace
}  // namespace spacetd::test
