// ShipDestruction.
#include "enemies/ShipDestruction.h"

#include "core/ZHealth.h"
#include "platform/math/Random.h"

namespace spacetd {

// Breaks parts off a ship as its health fraction falls. Awake subscribes to the health and sets
// the step, OnEnable makes the parts whole and sets the first threshold, and a health change below
// the threshold lowers it and starts Break for a random whole part. Break sets off the burst,
// hides the part and then smoulders with no end of its own.
engine::Vector3 DestructItem::RandomPoint(const engine::Transform& fallback) const {
  const engine::Transform* area = explosionArea.Get();
  if (!area) area = &fallback;
  // Each axis is within half a unit, so a world scale of 4 spreads points up to 2 units either
  // way.
  const engine::Vector3 u(engine::Random::Value() - 0.5f, engine::Random::Value() - 0.5f, engine::Random::Value() - 0.5f);
  return area->position() + u * area->lossyScale();
}

// The running state is not copied; Awake and OnEnable set it up for the copy.
ShipDestruction::ShipDestruction(const ShipDestruction& other)
    : engine::Component(other),
      health(other.health),
      minSize(other.minSize),
      maxSize(other.maxSize),
      minSize2(other.minSize2),
      maxSize2(other.maxSize2),
      minDelay(other.minDelay),
      maxDelay(other.maxDelay),
      items(other.items) {}

void ShipDestruction::Awake() {
  ZHealth* watched = health.Get();
  if (!watched) watched = GetComponent<ZHealth>();
  watched_ = watched;
  // The handler captures this, so it is registered under this as owner for OnDestroy to remove.
  if (watched) watched->OnHealthChanged.Subscribe([this](ZHealth*, float factor) { OnHealthChanged(factor); }, this);
  // Three parts give 0.25, so the thresholds are 0.75, 0.5 and 0.25.
  deltaHealth_ = 1.0f / static_cast<float>(items.size() + 1);
}

void ShipDestruction::OnDestroy() {
  if (ZHealth* watched = watched_.Get()) watched->OnHealthChanged.UnsubscribeOwner(this);
}

void ShipDestruction::OnEnable() {
  whole_.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].IsDestructed = false;
    if (engine::GameObject* part = items[i].objectToHide.Get()) part->SetActive(true);
    whole_.push_back(i);
  }
  maxRandom_ = static_cast<int>(items.size());
  minHealth_ = 1 - deltaHealth_;
}

void ShipDestruction::OnHealthChanged(float factor) {
  if (!gameObject()->activeInHierarchy() || factor >= minHealth_) return;
  minHealth_ -= deltaHealth_;
  // The steps are sums of a rounded fraction: after the last part the threshold may stay a hair
  // above zero, and the killing blow crosses it with nothing left to break.
  if (maxRandom_ <= 0) return;
  const int pick = engine::Random::Range(0, maxRandom_);
  const size_t index = whole_[static_cast<size_t>(pick)];
  // Erasing here and counting down below keep maxRandom_ equal to the size of whole_, so a part is
  // not picked twice.
  whole_.erase(whole_.begin() + pick);
  --maxRandom_;
  StartRoutine(Break(index));
}

engine::Routine ShipDestruction::Break(size_t index) {
  DestructItem& item = items[index];
  item.IsDestructed = true;
  for (int i = 0; i < item.amount; ++i) {
    item.pos = item.RandomPoint(*transform());
    ZBoozinga::ActivateBig(item.bigExplosion, item.pos, minSize, maxSize);
  }
  co_await engine::Wait::Seconds(item.hideDelay);
  if (engine::GameObject* part = item.objectToHide.Get()) part->SetActive(false);
  for (;;) {
    co_await engine::Wait::Seconds(engine::Random::Range(minDelay, maxDelay));
    DestructItem& smouldering = items[index];
    // The wait comes before this test, so a part without smouldering idles rather than spinning.
    if (smouldering.smallExplosion == ESmallExplosion::none) continue;
    smouldering.pos = smouldering.RandomPoint(*transform());
    ZBoozinga::ActivateSmall(smouldering.smallExplosion, smouldering.pos, minSize2, maxSize2);
  }
}

}  // namespace spacetd
