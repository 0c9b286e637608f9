// SpaceShip.
#include "enemies/SpaceShip.h"

#include "core/ActiveMode.h"
#include "core/BattleHub.h"
#include "core/Campaign2Hub.h"
#include "core/CampaignProgress.h"
#include "core/MatchHub.h"
#include "core/PlayerEconomy.h"
#include "enemies/BotTurret.h"
#include "enemies/BotWeapon.h"
#include "enemies/BountyProfile.h"
#include "platform/engine/Prefetch.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TrailRenderer.h"

namespace spacetd {

// Carries a pooled ship from activation through firing and steering to its kill. Awake gathers
// weapons, trails and body; each OnEnable then picks a target, applies the level and sets the
// starting motion before the base health is enabled. Weapon checks run on a cache of plain
// pointers, refilled whenever the count of destroyed weapons changes, and fall back to the
// handles. A kill updates the counters and pays by mode before this event, shared by all ships, is
// raised.
OnDeathHandler SpaceShip::OnDeath;

// An empty list, which a scene without aim points (or a match before its station is mounted)
// gives, picks nothing.
engine::Transform* SpaceShip::RandomEntry(const std::vector<engine::Ref<engine::Transform>>& list) {
  if (list.empty()) return nullptr;
  return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))].Get();
}

const std::vector<engine::Ref<engine::Transform>>& SpaceShip::ModeTargets() {
  // Static, so the reference returned when there is no hub stays valid.
  static const std::vector<engine::Ref<engine::Transform>> none;
  if (MatchHub::Instance()) return MatchHub::EnemyTargets;
  BattleHub* hub = BattleHub::FindHub();
  return hub ? hub->listEnemyTargets : none;
}

// [SECTION] Life cycle

SpaceShip::~SpaceShip() {
  // ChainChecks writes through this plain pointer, so it must not outlive the ship.
  if (lastChecked_ == this) lastChecked_ = nullptr;
}

void SpaceShip::Awake() {
  InitWeapons();
  // Copying a ship copies this list too, so it is emptied before it is filled.
  trails_.clear();
  for (engine::TrailRenderer* trail : GetComponentsInChildren<engine::TrailRenderer>()) trails_.push_back(trail);
  rb_ = GetComponent<engine::Rigidbody>();
}

void SpaceShip::OnEnable() {
  ++lifeCount_;
  PickTarget();
  TurretShoot = false;
  UpdateWithLvl();
  engine::Rigidbody* body = rb_.Get();
  if (speedAtStart) {
    NetSpeed = Speed;
    if (body) body->velocity = transform()->forward() * Speed;
  } else {
    NetSpeed = 0;
    if (body) body->velocity = engine::Vector3(0, 0, 0);
  }
  if (body) body->angularVelocity = engine::Vector3(0, 0, 0);
  // A reused ship may start far from where it last was; old trail points would draw a streak
  // between the two places.
  for (const auto& entry : trails_)
    if (engine::TrailRenderer* trail = entry.Get()) trail->Clear();
  IsShooting = false;
  // Comes after UpdateWithLvl, so maxHealth already holds this life's hull when the base runs.
  ZHealth::OnEnable();
}

void SpaceShip::PickTarget() {
  if (target) return;
  if (MatchHub::Instance()) {
    target = RandomEntry(MatchHub::EnemyTargets);
    return;
  }
  // The second campaign sets its ships' targets itself.
  if (Campaign2Hub::Instance()) return;
  if (BattleHub* hub = BattleHub::FindHub()) target = RandomEntry(hub->listEnemyTargets);
}

void SpaceShip::UpdateWithLvl() {
  // A hull given by SetHull also holds for later activations, since the flag stays set; the other
  // attributes keep following the level.
  if (!hullWasSet_) Hull = hull.GetCurrentValue(currentLevel);
  Speed = speed.GetCurrentValue(currentLevel);
  Damage = damage.GetCurrentValue(currentLevel);
  RocketDamage = rocketDamage.GetCurrentValue(currentLevel);
  Accuracy = accuracy.GetCurrentValue(currentLevel);
  maxHealth = Hull;
}

// [SECTION] Weapons

void SpaceShip::InitWeapons() {
  if (weaponsInitiated_) return;
  weaponsInitiated_ = true;
  armed_.filled = false;
  for (BotWeapon* weapon : GetComponentsInChildren<BotWeapon>(true))
    if (!dynamic_cast<BotTurret*>(weapon)) listWeapons_.push_back(weapon);
}

// With three weapons fits is false and count stays 0, so checks go through the handles. An empty
// handle still takes a slot, which keeps index i the same in the cache and in listWeapons_.
void SpaceShip::FillArmed(uint32_t destroyed) {
  armed_.filled = true;
  armed_.destroyed = destroyed;
  armed_.fits = listWeapons_.size() <= ArmedWeapons::kCapacity;
  armed_.count = 0;
  if (!armed_.fits) return;
  for (const auto& entry : listWeapons_) {
    BotWeapon* weapon = entry.Get();
    armed_.weapon[armed_.count] = weapon;
    armed_.place[armed_.count] = weapon ? weapon->transform() : nullptr;
    ++armed_.count;
  }
}

BotWeapon* SpaceShip::GetFirstWeapon() {
  InitWeapons();
  return listWeapons_.empty() ? nullptr : listWeapons_.front().Get();
}

// If ship A checks and then B, B stores its addresses in A's next_, and A's check in the following
// step prefetches B. A ship that checks twice in a row leaves no hint to itself.
void SpaceShip::ChainChecks() {
  const auto address = [](const void* object) { return reinterpret_cast<uintptr_t>(object); };
  if (lastChecked_ && lastChecked_ != this) {
    NextCheck& hint = lastChecked_->next_;
    hint.ship = address(&target);
    for (size_t i = 0; i < ArmedWeapons::kCapacity; ++i) {
      // Unused slots are zeroed so that the prefetch loop skips them instead of loading an older
      // address.
      hint.weapon[i] = i < armed_.count ? address(armed_.weapon[i]) : 0;
      hint.place[i] = i < armed_.count ? address(armed_.place[i]) : 0;
    }
  }
  lastChecked_ = this;
  // Prefetches do not fault, so a hint about a ship gone since is harmless.
  if (next_.ship) {
    // The next ship's target, weapon cache and hints, laid out as this ship's are.
    const uintptr_t bytes = address(&next_ + 1) - address(&target);
    // The span relies on target being declared before armed_ and next_; with target after next_
    // the unsigned subtraction would wrap.
    engine::PrefetchLines(next_.ship, bytes);
  }
  for (size_t i = 0; i < ArmedWeapons::kCapacity; ++i)
    if (next_.weapon[i]) BotWeapon::PrefetchCheck(next_.weapon[i], next_.place[i]);
}

void SpaceShip::CheckAndShoot() {
  const uint32_t destroyed = BotWeapon::Destroyed();
  // The counter covers the weapons of all ships, so one destroyed anywhere makes this ship refill
  // before it uses a plain pointer.
  if (!armed_.filled || armed_.destroyed != destroyed) FillArmed(destroyed);
  if (!armed_.fits) {
    CheckAndShootListed(0);
    return;
  }
  ChainChecks();
  // The weapons and their transforms are loaded together rather than one after the other.
  for (size_t i = 0; i < armed_.count; ++i)
    if (armed_.weapon[i])
      BotWeapon::PrefetchCheck(reinterpret_cast<uintptr_t>(armed_.weapon[i]), reinterpret_cast<uintptr_t>(armed_.place[i]));
  for (size_t i = 0; i < armed_.count; ++i) {
    // A shot that destroyed a weapon leaves the rest to the handles.
    if (BotWeapon::Destroyed() != destroyed) {
      // Resumes at i, so weapons already handled do not fire twice: if the shot of weapon 0
      // destroys one, the handles take over from weapon 1.
      CheckAndShootListed(i);
      return;
    }
    BotWeapon* weapon = armed_.weapon[i];
    if (weapon && weapon->ReadyToShoot()) weapon->Shoot();
  }
}

void SpaceShip::CheckAndShootListed(size_t first) {
  for (size_t i = first; i < listWeapons_.size(); ++i) {
    BotWeapon* weapon = listWeapons_[i].Get();
    if (weapon && weapon->ReadyToShoot()) weapon->Shoot();
  }
}

void SpaceShip::ReloadAndShoot() {
  for (const auto& entry : listWeapons_)
    if (BotWeapon* weapon = entry.Get()) weapon->ReloadAndShoot();
}

// [SECTION] Targets and motion

engine::Transform* SpaceShip::AssignRandomTarget() {
  target = RandomEntry(MatchHub::AllSpots);
  return target.Get();
}

engine::Rigidbody* SpaceShip::rb() const { return rb_.Get(); }

void SpaceShip::MoveForward() {
  if (engine::Rigidbody* body = rb_.Get())
    body->AddForce(transform()->forward() * Speed, engine::EForceMode::Acceleration);
}

void SpaceShip::MoveSmooth(const engine::Vector3& dir) {
  engine::Vector3 forward = transform()->forward();
  // The push is along the nose, scaled by the absolute cosine of the angle to dir. At 60 degrees a
  // Speed of 20 gives 10, at 90 degrees nothing, and straight away from dir the full 20.
  speedFactor_ = engine::Mathf::Abs(engine::Vec3::Dot(forward, engine::Vec3::Normalized(dir)));
  if (engine::Rigidbody* body = rb_.Get())
    body->AddForce(forward * (Speed * speedFactor_), engine::EForceMode::Acceleration);
}

void SpaceShip::TurnToward(engine::Transform& body, const engine::Quaternion& wanted, float rate) {
  engine::Quaternion current = body.rotation();
  float angle = engine::Quat::Angle(current, wanted);
  // A zero angle would divide by zero below.
  if (angle == 0) {
    body.SetRotation(wanted);
    return;
  }
  // At 90 degrees per second and a 0.02 s step the reach is 1.8 degrees: 45 degrees away gives t =
  // 0.04, while 1 degree away is capped at 1 and lands on the wanted rotation.
  float t = engine::Mathf::Min(1.0f, rate * engine::Time::fixedDeltaTime() / angle);
  body.SetRotation(engine::Quat::SlerpUnclamped(current, wanted, t));
}

void SpaceShip::RotateToDirection(const engine::Quaternion& rotation) { TurnToward(*transform(), rotation, turningSpeed); }

void SpaceShip::RotateToDirection(const engine::Vector3& dir) { RotateToDirection(engine::Quat::LookRotation(dir)); }

void SpaceShip::RotateToPoint(const engine::Vector3& point) { RotateToDirection(point - transform()->position()); }

// [SECTION] Kills

void SpaceShip::PayReward(bool consultMatch) {
  if (!bountyProfile) return;
  // In a match the profile pays through its net call and no score is added here.
  if (consultMatch && MatchHub::Instance()) {
    bountyProfile->GivePleasureNet();
    return;
  }
  const SurvivalRewards* survival = ActiveMode::Survival();
  if (!survival) {
    bountyProfile->GivePleasure();
    PlayerEconomy::Scores += scores;
    PlayerEconomy::RoundScores += scores;
    return;
  }
  bountyProfile->GivePleasureDirect(survival->BountyMultiplier * static_cast<float>(PlayerEconomy::GoldMultiplier));
  float accuracyFactor = 1.0f + PlayerEconomy::Accuracy() / 2.0f;
  // With a multiplier of 2, 10 points and an accuracy of 0.5, the factor is 1.25 and 25 is added;
  // the cast drops any fraction. RoundScores is left alone in this mode.
  PlayerEconomy::Scores += static_cast<int>(survival->scoreMultiplier * static_cast<float>(scores) * accuracyFactor);
}

void SpaceShip::OnKilled(bool nuclear) {
  ZHealth::OnKilled(nuclear);
  ++PlayerEconomy::ShipsDestroyed;
  if (IsZazu) {
    CampaignProgress::DecZazu();
    // Cleared so that the ship, reused from its pool, is not subtracted from the campaign's count
    // again.
    IsZazu = false;
  }
  PayReward(true);
  // Raised last, so subscribers see the counters and scores with this kill included.
  if (OnDeath.HasSubscribers()) OnDeath.Invoke(shipType, LastDamageOwner());
}

void SpaceShip::FastDeath(float) {
  ++PlayerEconomy::ShipsDestroyed;
  PayReward(false);
}

}  // namespace spacetd
