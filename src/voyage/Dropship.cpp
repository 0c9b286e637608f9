// StateDropship.
#include "voyage/Dropship.h"

#include <algorithm>

#include "enemies/SpaceShip.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/math/Random.h"
#include "platform/storage/JsonReader.h"
#include "voyage/Docks.h"
#include "voyage/RescueEnv.h"

namespace spacetd {

namespace {
engine::Vector3 Unit(const engine::Vector3& v) {
  float length = engine::Vec3::Magnitude(v);
  return length > 1e-6f ? v / length : engine::Vector3(0, 0, 0);
}
}  // namespace

void StateDropship::Load(const engine::JsonReader& reader) {
  checkDelay = reader.Float("checkDelay", checkDelay);
  checkRadius = reader.Float("checkRadius", checkRadius);
  if (reader.Has("checkLayers")) {
    checkLayers = 0;
    for (int layer : reader.Ints("checkLayers")) {
      if (layer < 0 || layer > 31) reader.Fail("checkLayers", "names a layer outside 0-31");
      checkLayers |= 1u << layer;
    }
  }
  avoidMultiplier = reader.Float("avoidMultiplier", avoidMultiplier);
  targetMultiplier = reader.Float("targetMultiplier", targetMultiplier);
  moveTime = reader.Float("moveTime", moveTime);
  rotationTime = reader.Float("rotationTime", rotationTime);
  slowDistance = reader.Float("slowDistance", slowDistance);
  minSpeed = reader.Float("minSpeed", minSpeed);
  if (slowDistance <= 0) reader.Fail("slowDistance", "must be above 0");
}

// [SECTION] Entering

void StateDropship::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) { Enter(*animator.gameObject()); }

void StateDropship::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&) {
  Step(engine::Time::fixedDeltaTime(), RescueFieldEnv::ShipSpeed);
}

void StateDropship::Enter(engine::GameObject& object) {
  if (!bound) {
    bound = true;
    self = &object;
    body = &object.transform();
    ship = object.GetComponent<SpaceShip>();
    if (SpaceShip* s = ship.Get()) {
      maxSpeed = s->Speed > 0 ? s->Speed : s->speed.GetCurrentValue(s->currentLevel);
      MaxTurn = s->turningSpeed;
    }
    docker = object.GetComponent<ShipDocker>();
  }
  obstacleTimer = engine::Random::Value() * checkDelay;
  obstacles.clear();
  avoidance = engine::Vector3(0, 0, 0);
  enterDock = nullptr;
  ShipDocker* d = docker.Get();
  exitDock = d ? d->ExitPoint : nullptr;
  if (exitDock) exitDock->SetBusy();
  pointIndex = 1;
  toDock = d ? d->ToDock() : nullptr;
  stateIndex = Leaving;
  requestTimer = 0;
  forwardSpeed = engine::Vector3(0, 0, 0);
  forwardV = body->forward();
  upV = body->up();
}

// [SECTION] Movement

void StateDropship::MoveTowards(const engine::Vector3& wanted, float dt, const engine::Vector3& carrierStep) {
  forwardSpeed = forwardSpeed + (wanted - forwardSpeed) * (dt * moveTime);
  body->SetPosition(body->position() + forwardSpeed * dt + carrierStep);
}

void StateDropship::TurnTowards(const engine::Vector3& direction, const engine::Vector3& up, float dt) {
  forwardV = forwardV + (Unit(direction) - forwardV) * dt;
  upV = upV + (up - upV) * dt;
  if (engine::Vec3::SqrMagnitude(forwardV) > 1e-8f) body->SetRotation(engine::Quat::LookRotation(forwardV, upV));
}

engine::Vector3 StateDropship::SlowVelocity(const engine::Vector3& target) const {
  return Unit(target - body->position()) * (minSpeed * maxSpeed);
}

void StateDropship::Avoid(float dt) {
  obstacleTimer -= dt;
  if (obstacleTimer <= 0) {
    obstacleTimer = checkDelay;
    obstacles.clear();
    if (checkLayers != 0)
      for (engine::Collider* collider : engine::Physics::OverlapSphere(body->position(), checkRadius, checkLayers))
        if (collider && collider->gameObject() != self.Get()) obstacles.push_back(collider->transform());
  }
  engine::Vector3 sum(0, 0, 0);
  for (engine::Transform* obstacle : obstacles) sum = sum + (body->position() - obstacle->position());
  avoidance = Unit(sum) * avoidMultiplier;
}

bool StateDropship::Reached(const engine::Vector3& point) const {
  return engine::Vec3::SqrMagnitude(point - body->position()) <= kReachDistance * kReachDistance;
}

engine::Vector3 StateDropship::CarrierUp(ShipDock* carrier) const {
  return carrier ? carrier->transform()->up() : engine::Vector3(0, 1, 0);
}

// [SECTION] The shuttle

void StateDropship::Step(float dt, const engine::Vector3& carrierStep) {
  if (!body) return;
  ShipDocker* d = docker.Get();
  ShipDock* target = toDock.Get();
  switch (stateIndex) {
    case Leaving: {
      if (!exitDock) {
        stateIndex = Cruising;
        break;
      }
      engine::Vector3 point = exitDock->GetPosition(pointIndex);
      MoveTowards(SlowVelocity(point), dt, carrierStep);
      TurnTowards(exitDock->GetOutDirection(), CarrierUp(d ? d->FromDock() : nullptr), dt);
      if (Reached(point)) {
        ++pointIndex;
        if (!exitDock->HasNextPoint(pointIndex)) {
          if (d) d->FreeExitDock();
          else exitDock->SetFree();
          exitDock = nullptr;
          stateIndex = Cruising;
        }
      }
      break;
    }
    case Cruising: {
      if (!target) break;
      Avoid(dt);
      result = avoidance;
      TurnTowards(target->transform()->position() - body->position(), CarrierUp(target), dt);
      engine::Vector3 wait = target->GetWaitPoint(body->position());
      dir = wait - body->position();
      sqrDist = engine::Vec3::SqrMagnitude(dir);
      curSpeed = sqrDist > slowDistance * slowDistance
                     ? maxSpeed
                     : maxSpeed * std::max(minSpeed, sqrDist / (slowDistance * slowDistance));
      if (sqrDist > kReachDistance * kReachDistance) {
        result = result + Unit(dir) * targetMultiplier;
      } else {
        requestTimer -= dt;
        if (requestTimer <= 0) {
          requestTimer = kRequestInterval;
          if (d)
            if (DockData* granted = target->RequestDock(*d)) {
              d->SetEnterPoint(granted);
              enterDock = granted;
              pointIndex = granted->GetPointsCount() - 1;
              stateIndex = Approaching;
            }
        }
      }
      MoveTowards(Unit(result) * curSpeed, dt, carrierStep);
      break;
    }
    case Approaching: {
      if (!enterDock) {
        stateIndex = Cruising;
        break;
      }
      Avoid(dt);
      engine::Vector3 entry = enterDock->GetPosition(pointIndex);
      result = avoidance + Unit(entry - body->position()) * targetMultiplier;
      MoveTowards(Unit(result) * (minSpeed * maxSpeed), dt, carrierStep);
      TurnTowards(entry - body->position(), CarrierUp(target), dt);
      if (Reached(entry)) {
        --pointIndex;
        stateIndex = Docking;
      }
      break;
    }
    case Docking: {
      if (!enterDock) {
        stateIndex = Cruising;
        break;
      }
      engine::Vector3 point = enterDock->GetPosition(pointIndex);
      MoveTowards(SlowVelocity(point), dt, carrierStep);
      TurnTowards(enterDock->GetInDirection(), CarrierUp(target), dt);
      if (Reached(point)) {
        --pointIndex;
        if (pointIndex < 0) {
          targetTimer = kDockedWait;
          stateIndex = Docked;
        }
      }
      break;
    }
    case Docked: {
      if (target) target->Docked();
      if (target && target->CheckExit() && !target->AllowUndock()) {
        if (engine::GameObject* object = self.Get()) object->SetActive(false);
        break;
      }
      stateIndex = Waiting;
      break;
    }
    case Waiting: {
      // Docked: the dropship rides with its carrier.
      if (enterDock) body->SetPosition(enterDock->ExitPosition());
      targetTimer -= dt;
      if (targetTimer > 0) break;
      if (d) {
        d->SwapDocks();
        exitDock = d->ExitPoint;
        toDock = d->ToDock();
      } else {
        exitDock = enterDock;
        toDock = nullptr;
      }
      enterDock = nullptr;
      if (exitDock) {
        exitDock->SetBusy();
        body->SetPositionAndRotation(exitDock->ExitPosition(), exitDock->ExitRotation());
      }
      pointIndex = 1;
      forwardSpeed = engine::Vector3(0, 0, 0);
      forwardV = body->forward();
      upV = body->up();
      stateIndex = Leaving;
      break;
    }
    default: stateIndex = Leaving; break;
  }
}

}  // namespace spacetd
