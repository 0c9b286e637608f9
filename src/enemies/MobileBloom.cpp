// MobileBloom: the strength from the settings, the colour and threshold arithmetic, and the
// hand-over to the renderer.
#include "enemies/MobileBloom.h"

#include <cmath>

#include "core/PlayerSettings.h"
#include "platform/render/PostEffects.h"
#include "platform/render/Shader.h"

namespace spacetd {

// Turns gamma-space bloom settings into linear values and publishes them through the global
// post-effect state and an optional material. Waking takes the strength from the player settings
// and decides whether the component is enabled. While it is, late updates refresh the published
// values, and disabling clears the enabled flag. A cached static reference serves lookups until
// its object is destroyed.
engine::Ref<MobileBloom> MobileBloom::instance_;

namespace {
struct BloomIds {
  int blurAmount = engine::Shader::PropertyToID("_BlurAmount");
  int bloomColor = engine::Shader::PropertyToID("_BloomColor");
  int threshold = engine::Shader::PropertyToID("_Threshold");
};

const BloomIds& Ids() {
  static const BloomIds ids;
  return ids;
}
}  // namespace

MobileBloom* MobileBloom::Instance() {
  if (MobileBloom* cached = instance_.Get()) return cached;
  engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera");
  MobileBloom* found = camera ? camera->GetComponent<MobileBloom>() : nullptr;
  if (found) instance_ = found;
  return found;
}

float MobileBloom::GammaToLinear(float value) {
  if (value <= 0.04045f) return value / 12.92f;
  // For example, 0.7 becomes (0.755 / 1.055) to the power 2.4, about 0.448.
  return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

void MobileBloom::SetBloomValue(float value) {
  bloomAmount = value;
  SetEnabled(value != 0.0f);
  // Publishes a changed strength at once instead of at the next late update.
  if (isActiveAndEnabled()) Refresh();
}

void MobileBloom::Refresh() {
  const engine::Color c{GammaToLinear(bloomColor.r), GammaToLinear(bloomColor.g), GammaToLinear(bloomColor.b), bloomColor.a};
  l = c.r * lm.x + c.g * lm.y + c.b * lm.z;
  // Dividing by luminance leaves brightness to the strength: pure red has l = 0.2126, so its red
  // becomes about 4.7. Black would divide by zero and becomes white instead.
  color = l > 0.0f ? c / l : engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
  threshold = GammaToLinear(bloomThreshold);
  if (material) {
    material->SetFloat(Ids().blurAmount, blurAmount);
    material->SetColor(Ids().bloomColor, color * bloomAmount);
    material->SetFloat(Ids().threshold, threshold);
  }
  engine::PostEffects::bloom = {true, bloomAmount, threshold, color, blurAmount};
}

void MobileBloom::Awake() {
  bloomAmount = PlayerSettings::Bloom;
  SetEnabled(bloomAmount != 0.0f);
}

void MobileBloom::OnEnable() { Refresh(); }

void MobileBloom::LateUpdate() { Refresh(); }

void MobileBloom::OnDisable() { engine::PostEffects::bloom.enabled = false; }

void MobileBloom::OnDestroy() {
  // Another instance may be cached by then, and it must stay.
  if (instance_.Get() == this) instance_ = nullptr;
}

}  // namespace spacetd
