// GlRenderBackend: the OpenGL 3.3 core renderer behind IRenderBackend.
//
// Cameras draw into an off-screen floating-point picture (so emission brighter than white can
// bloom): sky, then opaque meshes batched into instanced draws by mesh and material, then
// transparent and additive meshes, lines, trails, beams and particles from far to near. After
// the main camera the bloom pass runs; later cameras and the interface draw over the result.
// EndFrame keeps the finished picture (screenshots read it) and copies it to the window.
//
// The current quality level (engine::QualitySettings) sets, frame by frame: multisampling of the
// cameras' picture (resolved before the bloom and the interface), the share of particles drawn,
// the bloom's picture chain, and the sun's shadow map (size, reach and filter). The first
// directional light whose shadows are not None casts shadows from opaque meshes, while
// QualitySettings::shadows is on.
//
// Built-in round primitives that cover few pixels (of the picture or of the shadow map) draw with
// the library's coarser tessellations, instanced calls are culled instance by instance, and
// casters under half a shadow-map texel are left out. With SPACETD_PASS_TIMES set, each pass's
// time (wall and processor) is logged every 60 frames.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "backend/gl/EffectGeometry.h"
#include "backend/gl/FontLibrary.h"
#include "backend/gl/GlBloom.h"
#include "backend/gl/GlMeshCache.h"
#include "backend/gl/GlProgram.h"
#include "backend/gl/GlRenderTarget.h"
#include "backend/gl/GlTextureLibrary.h"
#include "backend/gl/GlUiRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/RenderBackend.h"

namespace backend {

/// What one frame drew, for tests and the frame statistics.
struct RenderStats {
  int views = 0;
  int meshDraws = 0;      ///< draw calls of meshes (an instanced draw counts once)
  int meshInstances = 0;  ///< meshes drawn, instances included
  int effectDraws = 0;    ///< lines, trails, beams and particle systems drawn
  int particles = 0;       ///< particles drawn
  int particlesAlive = 0;  ///< particles of the systems drawn, drawn or not
  bool skyDrawn = false;
  bool bloomApplied = false;
  int bloomLevels = 0;
  int interfaceBatches = 0;
  int qualityLevel = 0;
  int msaaSamples = 0;     ///< samples per pixel of the cameras' picture (0: none)
  int shadowMapSize = 0;   ///< 0: no shadow map drawn
  int shadowCasters = 0;   ///< meshes drawn into the shadow map
  int triangles = 0;        ///< mesh triangles drawn by the cameras, instances included
  int shadowTriangles = 0;  ///< mesh triangles drawn into the shadow map
};

class GlRenderBackend : public engine::IRenderBackend {
 public:
  GlRenderBackend();
  ~GlRenderBackend() override;

  /// Builds the programs; false with `error` when the driver refuses one.
  bool Init(std::string& error);

  const char* Name() const override { return "gl"; }
  void BeginFrame(const engine::FrameInfo& frame) override;
  void SetBloom(const engine::BloomSettings& bloom) override { bloom_ = bloom; }
  void Render(const engine::RenderView& view) override;
  void EndFrame() override;
  bool Screenshot(const std::string& path) override;
  bool HasFinishedFrame() const override { return hasFinished_; }

  /// Draws the interface over what the cameras drew; the window host calls it between the
  /// cameras and EndFrame.
  void DrawInterface();
  /// The finished picture of the last frame, rows from the top (false before the first frame).
  bool ReadFinished(PngImage& out);

  const RenderStats& stats() const { return stats_; }
  FontLibrary& fonts() { return fonts_; }
  GlTextureLibrary& textures() { return textures_; }

 private:
  struct Item;
  struct ViewState;
  static std::shared_ptr<engine::Mesh> DetailFor(const std::shared_ptr<engine::Mesh>& mesh, float pixels);
  void DrawSky(const engine::RenderView& view, const engine::Material& sky, const engine::Matrix4& viewProjection);
  void EnsureSpaceCube(int which);
  void Collect(const engine::RenderView& view, ViewState& state);
  void CollectEffects(const engine::RenderView& view, ViewState& state);
  void DrawMeshItems(const std::vector<Item>& items, size_t first, size_t last, ViewState& state);
  void DrawEffectItem(const Item& item, ViewState& state);
  void BindMaterial(const engine::Material& material);
  // The picture the cameras draw into: the multisampled one while this frame multisamples.
  void BindDrawTarget();
  void ResolveMultisample();
  bool EnsureMultisample(int width, int height, int samples);
  void ReleaseMultisample();
  bool EnsureShadowMap(int size);
  void DrawShadowMap(const engine::RenderView& view, ViewState& state);
  void SetBlend(engine::EBlendMode mode);
  GLuint TextureOf(const engine::Material& material, int property);

  GlTextureLibrary textures_;
  FontLibrary fonts_;
  GlMeshCache meshes_;
  GlProgram meshProgram_, skyProgram_, spaceFaceProgram_, effectProgram_, shadowProgram_;
  GlBloom bloomPass_;
  std::unique_ptr<GlUiRenderer> interface_;
  // Three pictures: the frame draws into two (the bloom reads one and writes the other) while
  // the third keeps the last finished frame for screenshots, so it needs no copy of its own.
  GlRenderTarget scene_[3];
  int finished_ = -1;  // the picture holding the last finished frame
  GLuint depthBuffer_ = 0;
  int depthWidth_ = 0, depthHeight_ = 0;
  int current_ = 0, other_ = 1;
  GLuint screenVao_ = 0;
  GLuint effectVao_ = 0, effectVbo_ = 0, effectEbo_ = 0;
  EffectGeometry effects_;
  engine::FrameInfo frame_;
  engine::BloomSettings bloom_;
  std::shared_ptr<engine::Material> defaultMaterial_, defaultParticleMaterial_, defaultGlowMaterial_;
  RenderStats stats_;
  bool hasFinished_ = false;
  int64_t framesSinceCollect_ = 0;
  int errorsLogged_ = 0;
  // Multisampling: colour and depth renderbuffers of the same size as the picture.
  GLuint msaaFramebuffer_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  int msaaWidth_ = 0, msaaHeight_ = 0, msaaSamples_ = 0;
  int maxSamples_ = 0;
  bool multisampling_ = false;  // this frame's cameras draw into the multisampled picture
  bool msaaRefused_ = false;    // the driver refused it once: not asked again
  // The sun's shadow map.
  GLuint shadowFramebuffer_ = 0, shadowMap_ = 0;
  int shadowSize_ = 0;
  std::vector<engine::Matrix4> shadowInstances_;
  std::deque<std::vector<engine::Matrix4>> shadowLists_;
  // The sky's two spaces behind the stars, as cube maps (0: not drawn yet).
  GLuint spaceCubes_[2] = {0, 0};
};

}  // namespace backend
