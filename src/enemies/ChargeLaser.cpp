// ChargeLaser.
#include "enemies/ChargeLaser.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace spacetd {

// Awake creates the lines under the spinning object and stores a start corner for each, at the
// same index in both lists. FixedUpdate then raises progress_ from 0 to 1 while PlaceEnds
// stretches the lines toward the cross point. OnEnable resets the progress, so a reused object
// charges again with the same lines. A copy takes the designer data only and makes its own lines.
ChargeLaser::ChargeLaser(const ChargeLaser& other)
    : engine::Component(other),
      laserPrefab(other.laserPrefab),
      crossEffect(other.crossEffect),
      rotationObject(other.rotationObject),
      crossDistance(other.crossDistance),
      rectSize(other.rectSize),
      chargeTime(other.chargeTime),
      rotationSpeed(other.rotationSpeed),
      laserAmount(other.laserAmount) {}

void ChargeLaser::Awake() {
  // Progress per second: 2 seconds give 0.5. A charge time of 0 or less gives a rate so high that
  // the first step completes the charge.
  speed_ = chargeTime > 0 ? 1.0f / chargeTime : 1e9f;
  crossPos_ = {0, 0, crossDistance};
  if (engine::GameObject* cross = crossEffect.Get()) {
    cross->SetActive(false);
    cross->transform().SetLocalPosition(crossPos_);
  }
  engine::Transform* spinner = rotationObject.Get();
  engine::GameObject* source = laserPrefab.Get();
  if (!spinner || !source) return;
  // With rectSize 4 the first four lines start at (2, 2), (-2, 2), (2, -2) and (-2, -2).
  const float h = rectSize / 2;
  for (int i = 0; i < laserAmount; ++i) {
    engine::GameObject* line = engine::Instantiate(source, spinner, false);
    line->transform().SetLocalPosition({0, 0, 0});
    line->SetActive(true);
    auto* renderer = line->GetOrAddComponent<engine::LineRenderer>();
    renderer->useWorldSpace = false;
    renderer->SetPositionCount(2);
    // The corners of the square; more lines repeat them.
    listPos_.push_back({(i & 1) ? -h : h, (i & 2) ? -h : h, 0});
    listLines_.emplace_back(renderer);
  }
}

void ChargeLaser::PlaceEnds() {
  for (size_t i = 0; i < listLines_.size(); ++i)
    if (engine::LineRenderer* line = listLines_[i].Get()) {
      line->SetPosition(0, listPos_[i]);
      // At progress 0.5 a line from (2, 2, 0) to a cross point at (0, 0, 4) ends at (1, 1, 2).
      line->SetPosition(1, listPos_[i] + (crossPos_ - listPos_[i]) * progress_);
    }
}

void ChargeLaser::OnEnable() {
  progress_ = 0;
  PlaceEnds();
}

void ChargeLaser::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  if (engine::Transform* spinner = rotationObject.Get())
    spinner->SetLocalRotation(spinner->localRotation() * engine::Quat::AngleAxis(rotationSpeed * dt, {0, 0, 1}));
  if (progress_ < 1) {
    progress_ = std::min(1.0f, progress_ + dt * speed_);
    // Sums of float steps fall a hair short of 1 at the charge time itself.
    if (1.0f - progress_ < 1e-5f) progress_ = 1.0f;
    PlaceEnds();
    // The cross therefore lights up one physics step after the lines have met.
    return;
  }
  if (engine::GameObject* cross = crossEffect.Get(); cross && !cross->activeSelf()) cross->SetActive(true);
}

void ChargeLaser::OnDisable() {
  if (engine::GameObject* cross = crossEffect.Get()) cross->SetActive(false);
}

void ChargeLaser::OnDestroy() {
  for (auto& line : listLines_)
    if (engine::LineRenderer* renderer = line.Get()) engine::Destroy(renderer->gameObject());
  listLines_.clear();
}

}  // namespace spacetd
