// WarpRim.
#include "enemies/WarpRim.h"

#include <algorithm>

namespace spacetd {

// Scales the ring by a particle clock: with openAt 2 and cycle 3, time 1 gives 0.5, time 2 gives 1
// and time 2.5 gives 0.5. The full scale is measured only on the first enable, before it is
// zeroed; a later measurement could record zero.
float WarpRim::SizeAt(float time) const {
  if (time <= openAt) return openAt > 0 ? std::clamp(time / openAt, 0.0f, 1.0f) : 1.0f;
  const float closing = cycle - openAt;
  return closing > 0 ? std::clamp(1.0f - (time - openAt) / closing, 0.0f, 1.0f) : 0.0f;
}

void WarpRim::OnEnable() {
  if (!measured_) {
    fullScale_ = transform()->localScale();
    measured_ = true;
  }
  transform()->SetLocalScale(fullScale_ * 0.0f);
}

void WarpRim::LateUpdate() {
  const engine::ParticleSystem* ps = clock.Get();
  const float time = ps ? ps->time() : 0.0f;
  transform()->SetLocalScale(fullScale_ * SizeAt(time));
}

}  // namespace spacetd
