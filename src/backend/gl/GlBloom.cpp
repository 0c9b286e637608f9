// GlBloom: bright pass at half or quarter size, blur down the chain, blur back up adding each level.
#include "backend/gl/GlBloom.h"

#include <algorithm>

#include "backend/gl/GlPassClock.h"
#include "backend/gl/GlShaderSources.h"

namespace backend {

namespace {
// Makes a glow by cutting out bright light at reduced size, shrinking it level by level, adding
// each level onto the next larger one and mixing the result with the scene. Init has to succeed
// before Apply draws with its programs. Apply leaves depth testing, depth writes, culling and
// blending off, so later passes must set what they need.
void DrawScreen(GLuint vao) {
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

engine::Vector2 Texel(const GlRenderTarget& target) {
  return {1.0f / static_cast<float>(target.width()), 1.0f / static_cast<float>(target.height())};
}
}  // namespace

bool GlBloom::Init(std::string& error) {
  return bright_.Build("bloom bright", shaders::kScreenVertex, shaders::kBrightFragment, error) &&
         down_.Build("bloom down", shaders::kScreenVertex, shaders::kDownFragment, error) &&
         up_.Build("bloom up", shaders::kScreenVertex, shaders::kUpFragment, error) &&
         composite_.Build("bloom composite", shaders::kScreenVertex, shaders::kCompositeFragment, error);
}

void GlBloom::Apply(const GlRenderTarget& scene, GlRenderTarget& output, const engine::BloomSettings& settings, const BloomChain& chain,
                    GLuint screenVao) {
  // Keeps the indices within levels_. With one level both loops below are skipped and the bright
  // picture alone is the glow.
  const int levels = std::clamp(chain.levels, 1, kMaxLevels);
  for (int i = 0; i < levels; ++i) {
    int width = 0, height = 0;
    // A 1920x1080 scene with downsample 2 and 5 levels gives 960x540, 480x270, 240x135, 120x67 and
    // 60x33. The half-float format keeps light brighter than 1.
    LevelSize(scene.width(), scene.height(), chain, i, width, height);
    levels_[static_cast<size_t>(i)].Ensure(width, height, GL_RGBA16F);
  }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);

  levels_[0].Bind();
  bright_.Use();
  bright_.Set("uTex", 0);
  bright_.Set("uTexel", Texel(scene));
  // The spread is 0.5 at half size and 1 at quarter size, as each target pixel then covers more of
  // the scene.
  bright_.Set("uSpread", std::max(chain.downsample, 2) * 0.25f);
  bright_.Set("uThreshold", std::max(settings.threshold, 0.0f));
  glBindTexture(GL_TEXTURE_2D, scene.texture());
  DrawScreen(screenVao);
  PassClock::Get().Mark("bloom-bright");

  down_.Use();
  down_.Set("uTex", 0);
  for (int i = 1; i < levels; ++i) {
    levels_[i].Bind();
    down_.Set("uTexel", Texel(levels_[i - 1]));
    glBindTexture(GL_TEXTURE_2D, levels_[i - 1].texture());
    DrawScreen(screenVao);
  }

  PassClock::Get().Mark("bloom-down");
  up_.Use();
  up_.Set("uTex", 0);
  up_.Set("uRadius", std::clamp(settings.blurAmount, 0.1f, 4.0f));
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  // Runs from the smallest level up, so each source already holds the sum of those below it when
  // it is added to its larger neighbour.
  for (int i = levels - 1; i > 0; --i) {
    levels_[i - 1].Bind();
    up_.Set("uTexel", Texel(levels_[i]));
    glBindTexture(GL_TEXTURE_2D, levels_[i].texture());
    DrawScreen(screenVao);
  }
  // The composite reads the scene as a texture, so it must overwrite the output, not add to it.
  glDisable(GL_BLEND);
  PassClock::Get().Mark("bloom-up");

  output.Bind();
  composite_.Use();
  composite_.Set("uScene", 0);
  composite_.Set("uBloom", 1);
  // Going back up, each level is added to the one above, so the first holds the sum of all.
  composite_.Set("uIntensity", std::max(settings.intensity, 0.0f) / static_cast<float>(levels));
  composite_.Set("uBloomColor", engine::Vector3(settings.color.r, settings.color.g, settings.color.b));
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, levels_[0].texture());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene.texture());
  DrawScreen(screenVao);
  PassClock::Get().Mark("bloom-composite");
}

}  // namespace backend
