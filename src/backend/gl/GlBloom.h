// GlBloom: the bloom post pass. Bright parts of the picture are cut out above a threshold, blurred
// over a chain of ever smaller pictures and added back, tinted and scaled by the intensity.
#pragma once
#include <array>
#include <string>

#include "backend/gl/GlProgram.h"
#include "backend/gl/GlRenderTarget.h"
#include "platform/render/PostEffects.h"

namespace backend {

/// The picture chain of one bloom: the first picture is the screen divided by `downsample` (2 or
/// 4), each of the `levels` further ones half the one before.
struct BloomChain {
  int downsample = 2;
  int levels = 5;
};

class GlBloom {
 public:
  static constexpr int kMaxLevels = 8;

  /// The chain's picture sizes for a screen (integer division, at least 1 pixel).
  static void LevelSize(int screenWidth, int screenHeight, const BloomChain& chain, int level, int& width, int& height) {
    const int downsample = chain.downsample > 1 ? chain.downsample : 1;
    width = screenWidth / downsample > 1 ? screenWidth / downsample : 1;
    height = screenHeight / downsample > 1 ? screenHeight / downsample : 1;
    for (int i = 0; i < level; ++i) {
      width = width / 2 > 1 ? width / 2 : 1;
      height = height / 2 > 1 ? height / 2 : 1;
    }
  }

  bool Init(std::string& error);
  /// Reads `scene` and writes scene + bloom into `output` (same size). The glow adds up to
  /// `settings.intensity` times the light above the threshold, however long the chain.
  void Apply(const GlRenderTarget& scene, GlRenderTarget& output, const engine::BloomSettings& settings, const BloomChain& chain,
             GLuint screenVao);

 private:
  GlProgram bright_, down_, up_, composite_;
  std::array<GlRenderTarget, kMaxLevels> levels_;
};

}  // namespace backend
