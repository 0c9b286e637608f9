// MobileBloom: the cheap bloom of the main camera. Bright parts of the picture (above
// `bloomThreshold`, given in gamma space) are blurred at a fraction of the screen's size and added
// back, tinted by `bloomColor` and scaled by `bloomAmount`. The strength comes from the settings
// (PlayerSettings::Bloom) when the component is created; 0 switches it off, and a switched-off
// component costs nothing. The window backend draws the passes; the quality level picks how long
// their picture chain is.
#pragma once
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"

namespace spacetd {

class MobileBloom : public engine::Component {
  ENGINE_COMPONENT(MobileBloom)
 public:
  /// Passed on as "_BlurAmount": how far the blur reaches.
  float blurAmount = 1.0f;
  engine::Color bloomColor = engine::Color::white;
  /// Strength; 0 means off.
  float bloomAmount = 3.0f;
  /// Brightness threshold in gamma space.
  float bloomThreshold = 0.7f;
  /// Luminance weights of red, green and blue.
  engine::Vector3 lm{0.2126f, 0.7152f, 0.0722f};
  /// Optional: receives "_BlurAmount", "_BloomColor" and "_Threshold" each frame, for content
  /// that draws its own bloom passes.
  std::shared_ptr<engine::Material> material;

  /// Worked out each frame: the tint divided by its luminance, that luminance, and the
  /// threshold in linear space.
  engine::Color color = engine::Color::white;
  float l = 1.0f;
  float threshold = 0.0f;

  /// The cached instance; when none is cached (or it was destroyed), the bloom of the main
  /// camera, cached from then on. Null without a main camera or without a bloom on it.
  static MobileBloom* Instance();
  static MobileBloom* GetInstance() { return Instance(); }

  float BloomValue() const { return bloomAmount; }
  /// Sets the strength and switches the bloom on exactly when it is not 0.
  void SetBloomValue(float value);
  void SetBloom(float value) { SetBloomValue(value); }

  /// Works out `color`, `l` and `threshold` from the fields and hands the bloom to the renderer
  /// (and to `material` when there is one). Runs every frame while enabled.
  void Refresh();

  /// sRGB gamma to linear, as the colour and the threshold are converted.
  static float GammaToLinear(float value);

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  static engine::Ref<MobileBloom> instance_;
};

}  // namespace spacetd
