// GlBloom: the bloom post pass. Bright parts of the picture are cut out above a threshold, blurred
// over a chain of ever smaller pictures and added back, tinted and scaled by the intensity.
#pragma once
#include <array>
#include <string>

#include "backend/gl/GlProgram.h"
#include "backend/gl/GlRenderTarget.h"
#include "platform/render/PostEffects.h"

namespace backend {

class GlBloom {
 public:
  static constexpr int kLevels = 5;

  bool Init(std::string& error);
  /// Reads `scene` and writes scene + bloom into `output` (same size).
  void Apply(const GlRenderTarget& scene, GlRenderTarget& output, const engine::BloomSettings& settings, GLuint screenVao);

 private:
  GlProgram bright_, down_, up_, composite_;
  std::array<GlRenderTarget, kLevels> levels_;
};

}  // namespace backend
