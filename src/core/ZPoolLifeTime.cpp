// ZPoolLifeTime.
#include "core/ZPoolLifeTime.h"

namespace spacetd {

void ZPoolLifeTime::OnEnable() {
  if (lifeTime > 0) scheduled_ = Invoke([this] { Destroy(); }, lifeTime);
}

// A copy taken back early must not be ended by the schedule of its previous use.
void ZPoolLifeTime::OnDisable() { StopRoutine(scheduled_); }

void ZPoolLifeTime::Destroy() {
  if (removeParent && transform()->parent()) transform()->SetParent(nullptr, true);
  gameObject()->SetActive(false);
}

}  // namespace spacetd
