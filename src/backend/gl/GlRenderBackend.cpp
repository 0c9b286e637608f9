// GlRenderBackend: cameras, passes, materials and the finished picture.
#include "backend/gl/GlRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>

#include "backend/gl/GlPassClock.h"
#include "backend/gl/GlShaderSources.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VolumetricLine.h"
#include "platform/ui/UIDrawList.h"

namespace backend {

using engine::Color;
using engine::EBlendMode;
using engine::Material;
using engine::Matrix4;
using engine::Vector3;
using engine::Vector4;

namespace {

// This sizes the three light arrays in ViewState and caps the loop in Collect. DrawMeshItems
// uploads up to this many entries, so the mesh shader's uniform arrays have to hold at least as
// many before the number is raised.
constexpr int kMaxLights = 8;
constexpr int kMaxLoggedErrors = 5;
// Transparent materials and anything queued after the alpha-tested geometry draw far to near.
constexpr int kFirstTransparentQueue = 2500;
// The texture unit of the shadow map in the surface program.
constexpr int kShadowUnit = 2;
// Round primitives whose bounding sphere's radius spans fewer pixels (of the view or the shadow
// map) than these draw with their coarser tessellations; casters under half a texel are left out.
constexpr float kMediumBelowPixels = 48.0f;
constexpr float kCoarseBelowPixels = 16.0f;
constexpr float kTinyBelowPixels = 5.0f;
constexpr float kSkipCasterBelowTexels = 0.5f;

// One struct of property ids spares the per-draw code from looking names up again. The ids are
// resolved when the struct is constructed, which happens inside Ids().
struct PropertyIds {
  int color = engine::Shader::PropertyToID("_Color");
  int mainColor = engine::Shader::PropertyToID("_MainColor");
  int mainTex = engine::Shader::PropertyToID("_MainTex");
  int emissionColor = engine::Shader::PropertyToID("_EmissionColor");
  int emissiveIntensity = engine::Shader::PropertyToID("_EmissiveIntensity");
  int emissive = engine::Shader::PropertyToID("_Emissive");
  int heatPower = engine::Shader::PropertyToID("_HeatPower");
  int heatColor = engine::Shader::PropertyToID("_HeatColor");
  int slice = engine::Shader::PropertyToID("_SliceAmount");
  int sliceColor = engine::Shader::PropertyToID("_SliceColor");
  int alpha = engine::Shader::PropertyToID("_Alpha");
  int damage = engine::Shader::PropertyToID("_DamageValue");
  int gloss = engine::Shader::PropertyToID("_Glossiness");
  int metal = engine::Shader::PropertyToID("_Metallic");
  int saber = engine::Shader::PropertyToID("_LightSaberFactor");
  int tint = engine::Shader::PropertyToID("_Tint");
  int exposure = engine::Shader::PropertyToID("_Exposure");
  int blend = engine::Shader::PropertyToID("_Blend");
  int fog = engine::Shader::PropertyToID("_Fog");
  int shaderTime = engine::Shader::PropertyToID("_ShaderTime");
  int secondTex = engine::Shader::PropertyToID("_SecondTex");
};

// The function-local static is built on the first call rather than at program start, so it does
// not depend on the order in which globals of other source files are initialised.
const PropertyIds& Ids() {
  static const PropertyIds ids;
  return ids;
}

// A value the material holds wins even when it is zero; the fallback applies just when the
// property is absent. ColorOr follows the same rule.
float FloatOr(const Material& m, int id, float fallback) { return m.HasProperty(id) ? m.GetFloat(id) : fallback; }
Color ColorOr(const Material& m, int id, const Color& fallback) { return m.HasProperty(id) ? m.GetColor(id) : fallback; }
Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// rfind with start position 0 can match at the very beginning alone, so the rest of the string is
// not searched.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Standard and the shaders content registers are lit; unlit, particle, line and sky shaders not.
bool IsLit(const std::string& shader) {
  // "Unlit" counts wherever it stands in the name, while the other three have to be prefixes.
  // "Custom/Unlit Glass" is therefore unlit, but "Custom/Lines/Wire" is lit.
  return shader.find("Unlit") == std::string::npos && !StartsWith(shader, "Particles/") && !StartsWith(shader, "Lines/") &&
         !StartsWith(shader, "Skybox/");
}

// CollectEffects uses this to choose shading mode 1, and DrawEffectItem then refuses to draw that
// mode as opaque.
bool IsGlow(const Material& m) { return StartsWith(m.shader(), "Lines/"); }

// The layer has to be in 0..31, because a shift beyond the width of int is undefined. With mask 5
// (binary 101), layer 2 tests 4 and is shown, layer 1 tests 2 and is not.
bool OnLayer(int mask, int layer) { return (mask & (1 << layer)) != 0; }

// The six planes of the view volume, from the combined matrix (pointing inwards).
struct Frustum {
  Vector4 planes[6];
  explicit Frustum(const Matrix4& m) {
    // The matrix is stored by columns, so a row is gathered by taking element i of each column.
    auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    // A clip-space point is inside when -w <= x <= w, and likewise for y and z. The left half of
    // that, x + w >= 0, is the dot product of the point with row 3 plus row 0, and the other five
    // follow the same pattern. The planes are not normalised, so the tests below have to allow for
    // the length of the normal.
    planes[0] = row(3) + row(0);
    planes[1] = row(3) - row(0);
    planes[2] = row(3) + row(1);
    planes[3] = row(3) - row(1);
    planes[4] = row(3) + row(2);
    planes[5] = row(3) - row(2);
  }
  bool Visible(const Vector3& centre, float radius) const {
    for (const Vector4& p : planes) {
      const Vector3 n(p);
      // The left side is the distance to the plane times the normal's length, so the radius is
      // scaled by that length too. With a normal of length 2 and radius 1, a value of -1.5 means
      // 0.75 outside and the sphere still counts as visible. A sphere outside near a corner may
      // pass, which costs a draw but loses nothing from the picture.
      if (glm::dot(n, centre) + p.w < -radius * glm::length(n)) return false;
    }
    return true;
  }
  bool Visible(const engine::Bounds& b) const {
    for (const Vector4& p : planes) {
      const Vector3 n(p);
      // This is how far the box extends along the normal, taken at its farthest corner. For normal
      // (1, 0, 0) and extents (2, 3, 4) it is 2. No square root is needed, because both sides of
      // the comparison carry the same unnormalised length.
      const float reach = std::abs(n.x) * b.extents.x + std::abs(n.y) * b.extents.y + std::abs(n.z) * b.extents.z;
      if (glm::dot(n, b.center) + p.w < -reach) return false;
    }
    return true;
  }
};

// The world-space bounding sphere of a mesh drawn with `matrix`.
void InstanceSphere(const engine::Mesh& mesh, const Matrix4& matrix, Vector3& centre, float& radius) {
  const engine::Bounds& local = mesh.bounds();
  centre = Vector3(matrix * Vector4(local.center, 1.0f));
  // The columns' lengths are the scales along the local axes, and the largest is used so that the
  // sphere still encloses an unevenly scaled mesh. Scales of 1, 3 and 1 with local extents of
  // length 1 give radius 3.
  const float scale = std::max({glm::length(Vector3(matrix[0])), glm::length(Vector3(matrix[1])), glm::length(Vector3(matrix[2]))});
  radius = glm::length(local.extents) * scale;
}

}  // namespace

namespace {
// The result runs from 0 (full detail) to 3 (coarsest), and a size exactly on a threshold takes
// the finer level. For example 60 pixels give 0, 20 give 1, 10 give 2 and 3 give 3. Callers index
// arrays of MeshLibrary::kDetailLevels entries with it, so that constant must be at least 4.
int DetailLevel(float pixels) {
  return pixels < kTinyBelowPixels ? 3 : pixels < kCoarseBelowPixels ? 2 : pixels < kMediumBelowPixels ? 1 : 0;
}
}  // namespace

// Which tessellation of a mesh to draw, from the radius of its bounding sphere on the picture.
std::shared_ptr<engine::Mesh> GlRenderBackend::DetailFor(const std::shared_ptr<engine::Mesh>& mesh, float pixels) {
  // The coarsest level the mesh has, up to the one its size asks for.
  for (int detail = DetailLevel(pixels); detail > 0; --detail)
    if (auto coarser = engine::MeshLibrary::Coarser(mesh, detail)) return coarser;
  // Reached when the size asks for full detail or the library has no coarser form. At 10 pixels
  // the loop tries level 2, then level 1, and then the mesh is drawn as it is.
  return mesh;
}

// One entry of a view's draw lists, either a mesh or a range of effect geometry. The material and
// matrix pointers are borrowed, so what they point at has to stay alive and unmoved until Render
// has drawn the lists. The mesh is held by shared ownership.
struct GlRenderBackend::Item {
  bool effect = false;
  std::shared_ptr<engine::Mesh> mesh;
  const Material* material = nullptr;
  Matrix4 matrix{1.0f};
  const Matrix4* matrices = nullptr;  // a queued instanced draw: its own list
  // This counts the entries behind `matrices`. Without such a list it stays 1, and DrawMeshItems
  // counts the run of merged items instead.
  int count = 1;
  bool mirrored = false;  // a negative scale turns the triangles' winding around
  bool receiveShadows = true;
  int queue = engine::RenderQueue::Geometry;
  int sortingOrder = 0;
  // The distance along the camera's forward axis, from depthOf. It orders the transparent list;
  // the opaque sort ignores it.
  float depth = 0.0f;
  // Effects: the range of the frame's effect geometry and how it shades.
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  // Passed to the effect shader as uMode: 1 for beams and for materials whose shader starts with
  // "Lines/", otherwise 2 for lines and trails and 0 for particles.
  int mode = 0;
  float saber = 0.8f;
};

// Everything gathered for one camera, living on Render's stack. Collect fills the items and
// lights, CollectEffects adds to the transparent list, DrawShadowMap fills the shadow values, and
// the drawing methods then read it. Nothing in it carries over to the next view.
struct GlRenderBackend::ViewState {
  const engine::RenderView* view = nullptr;
  Matrix4 viewProjection{1.0f};
  Vector3 cameraPosition{0.0f};
  engine::Matrix4 worldToCamera{1.0f};
  int lightCount = 0;
  Vector4 lightPos[kMaxLights];
  Vector4 lightColor[kMaxLights];
  Vector4 lightSpot[kMaxLights];
  // The shadow-casting light (an index into the lights above, -1 for none) and its map.
  const engine::Light* shadowLight = nullptr;
  int shadowIndex = -1;
  Matrix4 shadowMatrix{1.0f};
  float shadowTexel = 0.0f;
  float shadowBias = 0.0f;
  float shadowDistance = 0.0f;
  int shadowFilter = 1;
  std::vector<Item> opaque;
  std::vector<Item> transparent;
  // Scratch space for the matrices of one merged run. DrawMeshItems refills it for each such run
  // and uploads it straight away.
  std::vector<Matrix4> instances;
  // Pixels per world unit of radius at depth 1 (perspective) or anywhere (orthographic).
  float pixelScale = 1.0f;
  bool orthographic = false;
  // Instanced calls split by visibility and detail; items point into these lists.
  std::deque<std::vector<Matrix4>> lists;
  size_t listsUsed = 0;
  // Hands out the next unused list, emptied. Collect keeps pointers to several lists while it asks
  // for more, and that works because a deque growing at its end leaves its existing elements where
  // they are; a vector would move them.
  std::vector<Matrix4>& NewList() {
    if (listsUsed == lists.size()) lists.emplace_back();
    std::vector<Matrix4>& list = lists[listsUsed++];
    list.clear();
    return list;
  }
  // The radius in pixels of a sphere at that depth before the camera.
  float ScreenRadius(float depth, float radius) const {
    if (orthographic) return radius * pixelScale;
    // With a pixelScale of 540, a sphere of radius 1 spans 54 pixels at depth 10 (full detail) and
    // 27 at depth 20 (level 1). When the camera is inside the sphere or the sphere lies behind it,
    // the division would mean nothing, so a huge size selects full detail.
    return depth > radius ? radius * pixelScale / depth : 1e9f;
  }
};

// These stand in for renderers that have no material of their own. The glow material's shader name
// has to keep the "Lines/" prefix, since IsGlow decides by it. GL objects are left to Init.
GlRenderBackend::GlRenderBackend() {
  defaultMaterial_ = Material::Create("Standard", "Default");
  defaultParticleMaterial_ = Material::Create("Particles/Additive", "Default-Particle");
  defaultGlowMaterial_ = Material::Create("Lines/Glow", "Default-Line");
}

GlRenderBackend::~GlRenderBackend() {
  // The interface renderer was constructed with textures_ and fonts_, so it is destroyed first,
  // while both members still exist. The GL context has to be current for the deletions that
  // follow.
  interface_.reset();
  if (screenVao_) glDeleteVertexArrays(1, &screenVao_);
  if (effectVao_) glDeleteVertexArrays(1, &effectVao_);
  if (effectVbo_) glDeleteBuffers(1, &effectVbo_);
  if (effectEbo_) glDeleteBuffers(1, &effectEbo_);
  if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
  ReleaseMultisample();
  if (shadowMap_) glDeleteTextures(1, &shadowMap_);
  if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
  // A slot stays 0 when no sky has asked for that space yet.
  for (GLuint& cube : spaceCubes_)
    if (cube) glDeleteTextures(1, &cube);
}

bool GlRenderBackend::Init(std::string& error) {
  // Init needs a current GL context and stops at the first step that fails, leaving the reason in
  // `error`.
  if (!meshProgram_.Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error)) return false;
  if (!skyProgram_.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
  if (!spaceFaceProgram_.Build("space faces", shaders::kSkyVertex, shaders::kSpaceFaceFragment, error)) return false;
  if (!effectProgram_.Build("effects", shaders::kEffectVertex, shaders::kEffectFragment, error)) return false;
  if (!shadowProgram_.Build("shadows", shaders::kShadowVertex, shaders::kShadowFragment, error)) return false;
  // BeginFrame limits the quality level's sample count to this value.
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
  if (!bloomPass_.Init(error)) return false;
  interface_ = std::make_unique<GlUiRenderer>(textures_, fonts_);
  if (!interface_->Init(error)) return false;

  // This array object gets no attributes here: the sky and cube passes draw three vertices without
  // a buffer. A core profile still requires some vertex array to be bound for a draw.
  glGenVertexArrays(1, &screenVao_);
  glGenVertexArrays(1, &effectVao_);
  glGenBuffers(1, &effectVbo_);
  glGenBuffers(1, &effectEbo_);
  glBindVertexArray(effectVao_);
  glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
  // The element buffer binding is stored in the vertex array, so binding effectVao_ later brings
  // these indices with it. The GL_ARRAY_BUFFER binding is not stored; each glVertexAttribPointer
  // call below captures it instead, which is why the buffers are bound first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, effectEbo_);
  const GLsizei stride = sizeof(EffectVertex);
  glEnableVertexAttribArray(0);
  // Locations 0, 1 and 2 must agree with the inputs of the effect vertex shader. The offsets come
  // from offsetof, so reordering EffectVertex does not break them, but changing a field's
  // component count does.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, color)));
  // Unbinding keeps a later element buffer binding from replacing the one recorded in effectVao_.
  glBindVertexArray(0);
  // Sheets' sprites are in the sprite table from the start, so images can name them.
  textures_.LoadSheets();
  return true;
}

// [SECTION] Frame

void GlRenderBackend::BeginFrame(const engine::FrameInfo& frame) {
  PassClock::Get().Start();
  frame_ = frame;
  stats_ = {};
  // A minimised window may report a size of 0; a picture of at least 1 by 1 keeps the storage
  // calls below valid.
  const int width = std::max(frame.width, 1), height = std::max(frame.height, 1);
  // One depth and stencil buffer serves both pictures of the frame, so it is remade whenever the
  // size changes and then handed to Ensure below.
  if (!depthBuffer_ || width != depthWidth_ || height != depthHeight_) {
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    depthWidth_ = width;
    depthHeight_ = height;
  }
  // The two pictures that do not hold the last finished frame.
  current_ = finished_ == 0 ? 1 : 0;
  // The indices 0, 1 and 2 add up to 3, so subtracting the two taken ones leaves the third. With
  // finished_ at 0 the frame uses 1 and 2, at 1 it uses 0 and 2, at 2 it uses 0 and 1. Before the
  // first finished frame (-1), picture 2 is treated as taken and the frame uses 0 and 1.
  other_ = 3 - current_ - (finished_ < 0 ? 2 : finished_);
  scene_[current_].Ensure(width, height, GL_RGBA16F, depthBuffer_);
  scene_[other_].Ensure(width, height, GL_RGBA16F, depthBuffer_);
  stats_.qualityLevel = engine::QualitySettings::GetQualityLevel();
  const int samples = std::min(engine::QualitySettings::current().antiAliasing, maxSamples_);
  // Multisampling needs more than one sample and a driver that has not refused before. The flag
  // holds until ResolveMultisample clears it during the same frame.
  multisampling_ = samples > 1 && !msaaRefused_ && EnsureMultisample(width, height, samples);
  // Frees the multisampled buffers when the quality level turns the feature off. It does nothing
  // when there are none.
  if (!multisampling_) ReleaseMultisample();
  stats_.msaaSamples = multisampling_ ? msaaSamples_ : 0;
  // glClear obeys the scissor rectangle and the depth mask, so both are reset first; otherwise
  // part of the picture or its depth could keep old contents.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glDepthMask(GL_TRUE);
  // A multisampled frame fills the plain picture when it is resolved.
  BindDrawTarget();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The counter spreads the cost of Collect over 300 frames, which is about five seconds at 60
  // frames per second.
  if (++framesSinceCollect_ >= 300) {
    framesSinceCollect_ = 0;
    meshes_.Collect();
  }
  PassClock::Get().Mark("clear");
}

// The target depends on multisampling_, so the same call leads to the multisampled buffers before
// the resolve and to the plain picture after it. Render narrows the viewport to its own rectangle
// afterwards.
void GlRenderBackend::BindDrawTarget() {
  if (multisampling_) {
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
    glViewport(0, 0, msaaWidth_, msaaHeight_);
  } else {
    scene_[current_].Bind();
  }
}

// The multisampled picture (colour and depth) into the plain one; later drawing goes there.
void GlRenderBackend::ResolveMultisample() {
  // Bloom, the interface and EndFrame all call this; the first call in a frame does the work and
  // the later ones return here.
  if (!multisampling_) return;
  multisampling_ = false;
  const GlRenderTarget& target = scene_[current_];
  // The scissor test also clips blits, so a rectangle left enabled would cut the copy.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer());
  // Depth and stencil are copied as well, because cameras drawn after the resolve go on testing
  // against them. Resolving a multisampled source requires equal rectangle sizes, and a copy that
  // includes depth or stencil requires GL_NEAREST.
  glBlitFramebuffer(0, 0, msaaWidth_, msaaHeight_, 0, 0, target.width(), target.height(),
                    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderBackend::EnsureMultisample(int width, int height, int samples) {
  // The buffers are reused until the size or the sample count changes.
  if (msaaFramebuffer_ && width == msaaWidth_ && height == msaaHeight_ && samples == msaaSamples_) return true;
  ReleaseMultisample();
  glGenRenderbuffers(1, &msaaColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA16F, width, height);
  glGenRenderbuffers(1, &msaaDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
  // The depth and stencil format has to equal the one of depthBuffer_, since a blit between
  // different depth formats is an error.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &msaaFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    engine::Log::Warning("multisampling refused by the driver: drawing without it");
    // Remembering the refusal keeps BeginFrame from trying again, and from logging the warning, in
    // later frames.
    msaaRefused_ = true;
    ReleaseMultisample();
    return false;
  }
  // The dimensions are stored after the completeness check, so a failed attempt cannot satisfy the
  // reuse test at the top.
  msaaWidth_ = width;
  msaaHeight_ = height;
  msaaSamples_ = samples;
  return true;
}

void GlRenderBackend::ReleaseMultisample() {
  if (msaaFramebuffer_) glDeleteFramebuffers(1, &msaaFramebuffer_);
  if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
  if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
  // Zeroed names make a second release harmless and force EnsureMultisample to build anew.
  msaaFramebuffer_ = msaaColor_ = msaaDepth_ = 0;
  msaaWidth_ = msaaHeight_ = msaaSamples_ = 0;
}

void GlRenderBackend::DrawInterface() {
  // Cameras have run their bloom by now, so the interface is drawn over the resolved picture and
  // does not glow with the scene.
  ResolveMultisample();
  GlRenderTarget& target = scene_[current_];
  if (!target.framebuffer()) return;
  target.Bind();
  engine::UIDrawList list = engine::UIDrawList::Build();
  interface_->Draw(list, target.width(), target.height());
  stats_.interfaceBatches = static_cast<int>(interface_->batcher().batches.size());
  PassClock::Get().Mark("interface");
}

void GlRenderBackend::EndFrame() {
  ResolveMultisample();
  const GlRenderTarget& picture = scene_[current_];
  if (!picture.framebuffer()) return;
  // From here on the picture is protected: the next BeginFrame picks the other two, so
  // ReadFinished can still read it while a new frame is being drawn.
  finished_ = current_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, picture.width(), picture.height(), 0, 0, picture.width(), picture.height(), GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  hasFinished_ = true;
  PassClock::Get().Mark("present");
  PassClock::Get().EndFrame();
  // A driver error means something above is wrong; say so a few times, not every frame.
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    // The loop goes on after the limit is reached, because the pending errors still have to be
    // taken off or they would show up in a later frame's check. The limit counts across frames.
    if (errorsLogged_ >= kMaxLoggedErrors) continue;
    ++errorsLogged_;
    engine::Log::Error("OpenGL error " + std::to_string(error) + " in frame " + std::to_string(frame_.frameCount));
  }
}

bool GlRenderBackend::ReadFinished(PngImage& out) {
  // Fails until one frame has been finished.
  if (!hasFinished_ || finished_ < 0 || !scene_[finished_].framebuffer()) return false;
  const GlRenderTarget& finished = scene_[finished_];
  const int width = finished.width(), height = finished.height();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // The picture is floating point: reading it as bytes clamps it to 0..1 as the window shows it.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, finished.framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  out.width = width;
  out.height = height;
  out.rgba.resize(pixels.size());
  const size_t row = static_cast<size_t>(width) * 4;
  // GL returns the bottom row first and the image wants the top row first. With height 4, output
  // row 0 comes from row 3 and output row 3 from row 0.
  for (int y = 0; y < height; ++y) {
    uint8_t* to = &out.rgba[static_cast<size_t>(y) * row];
    std::copy_n(&pixels[static_cast<size_t>(height - 1 - y) * row], row, to);
    // Blending leaves arbitrary alpha in the picture, so bytes 3, 7, 11 and so on are set to 255
    // to make the saved image opaque.
    for (size_t x = 3; x < row; x += 4) to[x] = 255;
  }
  return true;
}

// Saves the last finished frame, not the one being drawn. A failed save is logged here; having no
// finished frame just returns false.
bool GlRenderBackend::Screenshot(const std::string& path) {
  PngImage image;
  if (!ReadFinished(image)) return false;
  std::string error;
  if (image.Save(path, error)) return true;
  engine::Log::Warning("screenshot " + path + ": " + error);
  return false;
}

// [SECTION] Cameras

void GlRenderBackend::Render(const engine::RenderView& view) {
  GlRenderTarget& target = scene_[current_];
  if (!target.framebuffer()) return;
  ++stats_.views;
  const int x = static_cast<int>(std::lround(view.pixelRect.x));
  const int y = static_cast<int>(std::lround(view.pixelRect.y));
  const int w = static_cast<int>(std::lround(view.pixelRect.width));
  const int h = static_cast<int>(std::lround(view.pixelRect.height));
  // The edges are rounded to whole pixels first, so a view 0.4 pixels wide becomes 0 and is
  // skipped. It has been counted in stats_.views by then.
  if (w <= 0 || h <= 0) return;

  ViewState state;
  state.view = &view;
  state.worldToCamera = view.worldToCamera;
  state.viewProjection = view.projection * view.worldToCamera;
  state.cameraPosition = view.position;
  // The last element of the matrix is 1 for an orthographic projection and 0 for a perspective
  // one.
  state.orthographic = view.projection[3][3] == 1.0f;
  // Normalised device coordinates span 2 units over h pixels, hence the half. An orthographic view
  // 10 units high has 0.2 here, so at h = 1000 one world unit covers 100 pixels.
  state.pixelScale = std::abs(view.projection[1][1]) * 0.5f * static_cast<float>(h);
  Collect(view, state);
  CollectEffects(view, state);
  PassClock::Get().Mark("collect");
  // Without opaque items no shadow map is drawn. Clearing the index as well makes DrawMeshItems
  // send -1 for the light instead of sampling a map left from another view.
  if (state.shadowLight && !state.opaque.empty()) {
    DrawShadowMap(view, state);
  } else {
    state.shadowLight = nullptr;
    state.shadowIndex = -1;
  }
  PassClock::Get().Mark("shadow");

  if (view.clearFlags == engine::ECameraClearFlags::Skybox && engine::RenderSettings::skybox) {
    // At blend 0 just the first space shows, at 1 just the second, and in between both are needed.
    // A cube that does not show is not built.
    const float blend = FloatOr(*engine::RenderSettings::skybox, Ids().blend, 0.0f);
    if (blend < 1.0f) EnsureSpaceCube(0);
    if (blend > 0.0f) EnsureSpaceCube(1);
  }

  // The shadow map and the space cubes are drawn into framebuffers of their own with their own
  // viewports, so the view's target has to be bound after them.
  BindDrawTarget();
  glViewport(x, y, w, h);
  // glClear ignores the viewport. The scissor rectangle keeps this camera's clear from wiping what
  // other cameras drew elsewhere in the picture.
  glScissor(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);

  const Color& bg = view.backgroundColor;
  switch (view.clearFlags) {
    case engine::ECameraClearFlags::Skybox:
      if (engine::RenderSettings::skybox) {
        // Colour is left uncleared because the sky is drawn over it without blending. With the
        // Skybox flag but no sky material, control falls through to the solid colour.
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        DrawSky(view, *engine::RenderSettings::skybox, state.viewProjection);
        break;
      }
      [[fallthrough]];
    case engine::ECameraClearFlags::SolidColor:
      glClearColor(bg.r, bg.g, bg.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      break;
    case engine::ECameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      break;
    // Colour and depth of the earlier cameras both stay, so this view is also hidden behind their
    // geometry.
    case engine::ECameraClearFlags::Nothing:
      break;
  }
  glDisable(GL_SCISSOR_TEST);
  PassClock::Get().Mark("sky");

  // DrawSky switches depth testing and culling off, so both are set up again before the meshes.
  // Clockwise triangles face front, and DrawMeshItems turns that around for mirrored items.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);

  // Opaque: by queue, then grouped by material and mesh so equal meshes draw as one instanced call.
  std::stable_sort(state.opaque.begin(), state.opaque.end(), [](const Item& a, const Item& b) {
    // The keys after the queue exist to put mergeable items side by side; the pointer order itself
    // means nothing. A new Item field that changes how an opaque mesh is drawn has to be added
    // both here and in the merge condition below.
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh.get() < b.mesh.get();
    if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
    return a.mirrored < b.mirrored;
  });
  SetBlend(EBlendMode::Opaque);
  // Items i to j - 1 become one instanced call: three crates with the same mesh and material
  // followed by a barrel give two calls. An item with its own matrix list stays alone. The queue
  // needs no check, as it comes from the material.
  for (size_t i = 0; i < state.opaque.size();) {
    size_t j = i + 1;
    while (j < state.opaque.size() && state.opaque[j].material == state.opaque[i].material &&
           state.opaque[j].mesh == state.opaque[i].mesh && state.opaque[j].mirrored == state.opaque[i].mirrored &&
           state.opaque[j].receiveShadows == state.opaque[i].receiveShadows && !state.opaque[j].matrices &&
           !state.opaque[i].matrices)
      ++j;
    DrawMeshItems(state.opaque, i, j, state);
    i = j;
  }
  PassClock::Get().Mark("opaque");

  // Transparent and effects: by queue, sorting order, then far to near.
  std::stable_sort(state.transparent.begin(), state.transparent.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    // Greater depth first, so nearer surfaces blend over farther ones. The sort is stable, so
    // equal items keep the order in which they were collected.
    return a.depth > b.depth;
  });
  // The view's whole effect geometry is uploaded once, and each effect item then draws its own
  // index range of it.
  if (!effects_.indices.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effects_.vertices.size() * sizeof(EffectVertex)),
                 effects_.vertices.data(), GL_STREAM_DRAW);
    // GL_ELEMENT_ARRAY_BUFFER refers to the bound vertex array's buffer, so effectVao_ has to be
    // bound before the indices are uploaded. Otherwise they would land in another mesh's index
    // buffer.
    glBindVertexArray(effectVao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(effects_.indices.size() * sizeof(uint32_t)),
                 effects_.indices.data(), GL_STREAM_DRAW);
  }
  for (size_t i = 0; i < state.transparent.size();) {
    const Item& item = state.transparent[i];
    if (item.effect) {
      DrawEffectItem(item, state);
      ++i;
      continue;
    }
    // Just neighbours merge, which preserves the sorted order: with items A A B A the result is
    // three calls, not two.
    size_t j = i + 1;
    while (j < state.transparent.size() && !state.transparent[j].effect && state.transparent[j].material == item.material &&
           state.transparent[j].mesh == item.mesh && state.transparent[j].mirrored == item.mirrored &&
           !state.transparent[j].matrices && !item.matrices)
      ++j;
    // Set again for each run, because an effect drawn in between may have changed the blending.
    SetBlend(item.material->blendMode());
    DrawMeshItems(state.transparent, i, j, state);
    i = j;
  }
  // Restores the state that bloom, the interface and the next camera start from. Depth writes in
  // particular were off after blended items.
  SetBlend(EBlendMode::Opaque);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  PassClock::Get().Mark("effects");

  if (view.isMain && bloom_.enabled && bloom_.intensity > 0.0f) {
    // Bloom reads the plain picture, so the samples have to be resolved first. Cameras rendered
    // later in the frame then draw without multisampling.
    ResolveMultisample();
    PassClock::Get().Mark("resolve");
    const engine::QualityLevel& quality = engine::QualitySettings::current();
    const BloomChain chain{quality.bloomDownsample, std::clamp(quality.bloomLevels, 1, GlBloom::kMaxLevels)};
    bloomPass_.Apply(scene_[current_], scene_[other_], bloom_, chain, screenVao_);
    // The result lies in the other picture, so the two change roles and later drawing continues on
    // it. Both share one depth buffer, so the scene's depth stays available.
    std::swap(current_, other_);
    stats_.bloomApplied = true;
    stats_.bloomLevels = chain.levels;
  }
}

void GlRenderBackend::DrawSky(const engine::RenderView& view, const Material& sky, const Matrix4& viewProjection) {
  const PropertyIds& id = Ids();
  // The sky is drawn before the meshes and leaves depth untouched, so geometry at whatever
  // distance covers it.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  skyProgram_.Use();
  skyProgram_.Set("uInvViewProj", glm::inverse(viewProjection));
  skyProgram_.Set("uCameraPos", view.position);
  skyProgram_.Set("uTint", ColorOr(sky, id.tint, Color::white));
  skyProgram_.Set("uExposure", FloatOr(sky, id.exposure, 1.0f));
  skyProgram_.Set("uBlend", FloatOr(sky, id.blend, 0.0f));
  skyProgram_.Set("uHaze", Rgb(ColorOr(sky, id.fog, Color::black)));
  const float shaderTime = FloatOr(sky, id.shaderTime, 0.0f);
  // Zero, whether set or absent, means the sky follows the frame's clock; another value takes its
  // place.
  skyProgram_.Set("uTime", shaderTime != 0.0f ? shaderTime : frame_.time);
  const GLuint a = TextureOf(sky, id.mainTex);
  const GLuint b = TextureOf(sky, id.secondTex);
  skyProgram_.Set("uTexA", 0);
  skyProgram_.Set("uTexB", 1);
  skyProgram_.Set("uHasTexA", a ? 1 : 0);
  skyProgram_.Set("uHasTexB", b ? 1 : 0);
  // Units 0 and 1 hold the two flat textures and 3 and 4 the cubes, which leaves unit 2 to the
  // shadow map.
  skyProgram_.Set("uSpaceA", 3);
  skyProgram_.Set("uSpaceB", 4);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_CUBE_MAP, spaceCubes_[0]);
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_CUBE_MAP, spaceCubes_[1]);
  glActiveTexture(GL_TEXTURE1);
  // A white texture is bound when the material has none, so the sampler has something valid to
  // read; uHasTexA and uHasTexB tell the shader which case it is.
  glBindTexture(GL_TEXTURE_2D, b ? b : textures_.White());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, a ? a : textures_.White());
  glBindVertexArray(screenVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  stats_.skyDrawn = true;
}

// The sky's space without its stars, one cube map per space, drawn the first time a sky shows it.
// The stars stay exact per pixel in the sky pass; the nebula is smooth enough for the cube's texels.
void GlRenderBackend::EnsureSpaceCube(int which) {
  GLuint& cube = spaceCubes_[which];
  // A cube is drawn once and kept until the backend is destroyed. `which` must be 0 or 1.
  if (cube) return;
  // At 8 bytes per texel, six faces of 512 by 512 take 12 MiB for each cube.
  constexpr int kFaceSize = 512;
  glGenTextures(1, &cube);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
  for (int face = 0; face < 6; ++face)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA16F, kFaceSize, kFaceSize, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  // The texture has no smaller levels, so the default mipmapped filter would leave it incomplete.
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  // Lets the linear filter read across the edges between faces; without it the seams of the cube
  // could show.
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  // Each face's texel (x, y in -1..1) as the direction the lookup takes it for, the columns being
  // what x, y and 1 multiply.
  const glm::mat3 faces[6] = {
      {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}},   // +x
      {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},   // -x
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},     // +y
      {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},   // -y
      {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},    // +z
      {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  // -z
  };
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, kFaceSize, kFaceSize);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  spaceFaceProgram_.Use();
  spaceFaceProgram_.Set("uSecond", which);
  glBindVertexArray(screenVao_);
  for (int face = 0; face < 6; ++face) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube, 0);
    // The matrix is passed untransposed because glm stores columns as GL expects. On the +x face
    // the texel (0.5, 0.25) becomes the direction (1, -0.25, -0.5).
    glUniformMatrix3fv(spaceFaceProgram_.Location("uFace"), 1, GL_FALSE, &faces[face][0][0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The framebuffer was a temporary way to draw into the faces; deleting it leaves the cube
  // texture intact.
  glDeleteFramebuffers(1, &framebuffer);
}

// [SECTION] Collecting

void GlRenderBackend::Collect(const engine::RenderView& view, ViewState& state) {
  const Frustum frustum(state.viewProjection);
  auto depthOf = [&state](const Vector3& point) { return engine::Mat4::MultiplyPoint3x4(state.worldToCamera, point).z; };
  auto add = [&](Item item) {
    // An opaque material with a queue of 2500 or more also goes to the transparent list. It is
    // sorted by depth there but still drawn with blending off.
    const bool transparent = item.material->blendMode() != EBlendMode::Opaque || item.queue >= kFirstTransparentQueue;
    (transparent ? state.transparent : state.opaque).push_back(std::move(item));
  };

  for (const engine::MeshRenderer* renderer : engine::RenderRegistry::All<engine::MeshRenderer>()) {
    if (!OnLayer(view.cullingMask, renderer->gameObject()->layer())) continue;
    const engine::MeshFilter* filter = renderer->GetComponent<engine::MeshFilter>();
    if (!filter || !filter->sharedMesh() || filter->sharedMesh()->triangles().empty()) continue;
    const engine::Bounds bounds = renderer->bounds();
    if (!frustum.Visible(bounds)) continue;
    const Matrix4 matrix = renderer->transform()->localToWorldMatrix();
    const auto& materials = renderer->sharedMaterials();
    // Each material draws the whole mesh once, so two materials give two items. A renderer without
    // materials still gets one pass with the default material, as does an empty slot.
    const size_t passes = std::max<size_t>(materials.size(), 1);
    const float depth = depthOf(bounds.center);
    const auto mesh = DetailFor(filter->sharedMesh(), state.ScreenRadius(depth, glm::length(bounds.extents)));
    for (size_t m = 0; m < passes; ++m) {
      Item item;
      item.mesh = mesh;
      item.material = m < materials.size() && materials[m] ? materials[m].get() : defaultMaterial_.get();
      item.matrix = matrix;
      // A negative determinant means an odd number of axes is flipped: scale (-1, 1, 1) is
      // mirrored, while (-1, -1, 1) is a plain rotation and is not.
      item.mirrored = glm::determinant(glm::mat3(matrix)) < 0.0f;
      item.receiveShadows = renderer->receiveShadows;
      item.queue = item.material->renderQueue();
      item.sortingOrder = renderer->sortingOrder;
      item.depth = depth;
      add(std::move(item));
    }
  }

  // Instanced calls: the instances in view, split by the tessellation their size on screen asks for.
  for (const engine::MeshDrawCall& call : engine::Graphics::queued()) {
    if (!OnLayer(view.cullingMask, call.layer) || !call.mesh || !call.material || call.matrices.empty()) continue;
    std::shared_ptr<engine::Mesh> meshes[engine::MeshLibrary::kDetailLevels];
    // A null entry marks a detail level the library does not have for this mesh. Level 0 is the
    // mesh itself and is present for each call that gets this far.
    std::vector<Matrix4>* lists[engine::MeshLibrary::kDetailLevels] = {};
    meshes[0] = call.mesh;
    lists[0] = &state.NewList();
    for (int d = 1; d < engine::MeshLibrary::kDetailLevels; ++d)
      if ((meshes[d] = engine::MeshLibrary::Coarser(call.mesh, d))) lists[d] = &state.NewList();
    for (const Matrix4& matrix : call.matrices) {
      Vector3 centre;
      float radius = 0.0f;
      InstanceSphere(*call.mesh, matrix, centre, radius);
      if (!frustum.Visible(centre, radius)) continue;
      // The loop below steps towards finer levels until it meets one that exists; it ends at level
      // 0 at the latest. If level 2 is asked for and just 0 and 1 exist, the instance goes to
      // level 1.
      int d = DetailLevel(state.ScreenRadius(depthOf(centre), radius));
      while (!lists[d]) --d;
      lists[d]->push_back(matrix);
    }
    auto queue = [&](const std::shared_ptr<engine::Mesh>& mesh, const std::vector<Matrix4>& list) {
      if (list.empty()) return;
      Item item;
      item.mesh = mesh;
      item.material = call.material.get();
      // The pointer stays valid because the list is complete by now and no further matrix is added
      // to it.
      item.matrices = list.data();
      item.count = static_cast<int>(list.size());
      // Winding and depth belong to the draw call, not to an instance, so the first visible
      // instance stands for the list. The matrices of one call therefore have to agree in the sign
      // of their determinant.
      item.mirrored = glm::determinant(glm::mat3(list.front())) < 0.0f;
      item.receiveShadows = call.receiveShadows;
      item.queue = item.material->renderQueue();
      item.depth = depthOf(Vector3(list.front()[3]));
      add(std::move(item));
    };
    for (int d = 0; d < engine::MeshLibrary::kDetailLevels; ++d)
      if (lists[d]) queue(meshes[d], *lists[d]);
  }

  // Lights: directional ones first, then the others, up to the shader's limit.
  state.lightCount = 0;
  const bool shadows = engine::QualitySettings::shadows && engine::QualitySettings::current().shadowResolution > 0;
  for (int pass = 0; pass < 2; ++pass)
    for (const engine::Light* light : engine::RenderRegistry::All<engine::Light>()) {
      // The break leaves the inner loop, and the second pass then stops at the same test. With 3
      // directional and 7 other lights, the 3 and the first 5 others are kept.
      if (state.lightCount >= kMaxLights) break;
      const bool directional = light->type == engine::ELightType::Directional;
      if (directional != (pass == 0)) continue;
      const int i = state.lightCount++;
      // The first directional light that casts shadows gets the single shadow map; further ones
      // light the scene without shadows.
      if (shadows && directional && !state.shadowLight && light->shadows != engine::ELightShadows::None) {
        state.shadowLight = light;
        state.shadowIndex = i;
      }
      const Color c = light->color * light->intensity;
      const Vector3 forward = light->transform()->forward();
      // The w component tells the kinds apart: 0 with the direction towards the light, 1 with the
      // light's position.
      state.lightPos[i] = directional ? Vector4(-forward, 0.0f) : Vector4(light->transform()->position(), 1.0f);
      state.lightColor[i] = Vector4(c.r, c.g, c.b, std::max(light->range, 1e-3f));
      // spotAngle is the full cone in degrees, so it is halved and turned into radians: 60 degrees
      // give the cosine of 30, about 0.866. Other lights store -2, which lies below what a cosine
      // can be.
      const float spotCos = std::cos(light->spotAngle * 0.5f * 3.14159265f / 180.0f);
      state.lightSpot[i] = Vector4(forward, light->type == engine::ELightType::Spot ? spotCos : -2.0f);
    }
}

void GlRenderBackend::CollectEffects(const engine::RenderView& view, ViewState& state) {
  // The geometry is built for one camera's position and axes, so it is made afresh for each view.
  effects_.Clear();
  EffectCamera camera;
  camera.position = view.position;
  if (view.camera) {
    camera.right = view.camera->transform()->right();
    camera.up = view.camera->transform()->up();
    camera.forward = view.camera->transform()->forward();
  }
  const Frustum frustum(state.viewProjection);
  auto depthOf = [&state](const Vector3& point) { return engine::Mat4::MultiplyPoint3x4(state.worldToCamera, point).z; };
  // Call this directly after the Add call whose geometry it describes: the item takes everything
  // appended since `first`. With first at 300 and 360 indices now present, it covers 60 indices
  // from 300 on. If nothing was appended, no item is made.
  auto push = [&](const Material* material, uint32_t first, int mode, float saber, int sortingOrder, const engine::Bounds& bounds) {
    const uint32_t count = effects_.indexCount() - first;
    if (count == 0) return;
    Item item;
    item.effect = true;
    item.material = material;
    item.firstIndex = first;
    item.indexCount = count;
    item.mode = mode;
    item.saber = saber;
    // Raises the queue to at least Transparent, so an effect whose material has a lower queue is
    // still sorted among the blended items.
    item.queue = std::max(material->renderQueue(), engine::RenderQueue::Transparent);
    item.sortingOrder = sortingOrder;
    item.depth = depthOf(bounds.center);
    state.transparent.push_back(item);
  };
  // Returns a bare pointer, so the renderer has to keep its material until the view is drawn.
  auto materialOf = [](const engine::Renderer& r, const std::shared_ptr<Material>& fallback) {
    const auto shared = r.sharedMaterial();
    return shared ? shared.get() : fallback.get();
  };

  for (const engine::LineRenderer* line : engine::RenderRegistry::All<engine::LineRenderer>()) {
    if (!OnLayer(view.cullingMask, line->gameObject()->layer()) || !frustum.Visible(line->bounds())) continue;
    const Material* material = materialOf(*line, defaultGlowMaterial_);
    const uint32_t first = effects_.indexCount();
    effects_.AddLine(*line, camera, !IsGlow(*material));
    push(material, first, IsGlow(*material) ? 1 : 2, FloatOr(*material, Ids().saber, 0.0f), line->sortingOrder, line->bounds());
  }
  for (const engine::TrailRenderer* trail : engine::RenderRegistry::All<engine::TrailRenderer>()) {
    if (!OnLayer(view.cullingMask, trail->gameObject()->layer()) || !frustum.Visible(trail->bounds())) continue;
    const Material* material = materialOf(*trail, defaultGlowMaterial_);
    const uint32_t first = effects_.indexCount();
    effects_.AddTrail(*trail, camera, !IsGlow(*material));
    push(material, first, IsGlow(*material) ? 1 : 2, FloatOr(*material, Ids().saber, 0.0f), trail->sortingOrder, trail->bounds());
  }
  for (const engine::VolumetricLine* beam : engine::RenderRegistry::All<engine::VolumetricLine>()) {
    if (!OnLayer(view.cullingMask, beam->gameObject()->layer()) || !frustum.Visible(beam->bounds())) continue;
    const Material* material = materialOf(*beam, defaultGlowMaterial_);
    const uint32_t first = effects_.indexCount();
    effects_.AddBeam(*beam, camera);
    // A beam is drawn in glow mode whatever its material, and takes the saber factor from the
    // component, not from the material.
    push(material, first, 1, beam->lightSaberFactor, beam->sortingOrder, beam->bounds());
  }
  const float particleShare = engine::QualitySettings::current().particleShare;
  for (const engine::ParticleSystem* system : engine::RenderRegistry::All<engine::ParticleSystem>()) {
    if (!system->renderer.enabled || system->particleCount() == 0) continue;
    if (!OnLayer(view.cullingMask, system->gameObject()->layer())) continue;
    const engine::Bounds bounds = system->bounds();
    if (!frustum.Visible(bounds)) continue;
    const Material* material = system->renderer.material ? system->renderer.material.get() : defaultParticleMaterial_.get();
    const uint32_t first = effects_.indexCount();
    // `particles` adds up what AddParticles reports, while `particlesAlive` counts the living
    // ones, so the two show the effect of the quality level's share.
    stats_.particles += effects_.AddParticles(*system, camera, material->blendMode() == EBlendMode::Transparent, particleShare);
    stats_.particlesAlive += system->particleCount();
    push(material, first, IsGlow(*material) ? 1 : 0, FloatOr(*material, Ids().saber, 0.0f), 0, bounds);
  }
}

// [SECTION] Drawing

void GlRenderBackend::SetBlend(EBlendMode mode) {
  // Blending and depth writes change together. Blended surfaces still test depth but do not write
  // it, otherwise a near one would hide whatever is drawn behind it later.
  switch (mode) {
    case EBlendMode::Opaque:
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      break;
    case EBlendMode::Transparent:
      glEnable(GL_BLEND);
      // Alpha is accumulated separately as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 =
      // 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      break;
    case EBlendMode::Additive:
      glEnable(GL_BLEND);
      // The factors 0 and 1 for alpha leave the picture's alpha as it was, so added light changes
      // colour alone.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      break;
  }
}

GLuint GlRenderBackend::TextureOf(const Material& material, int property) {
  // The material's own texture comes first, then the default its shader declares for the property.
  // A return of 0 means neither exists, and callers then bind white and clear the shader's texture
  // flag.
  const auto found = material.textures().find(property);
  if (found != material.textures().end() && !found->second.texture.empty()) return textures_.Find(found->second.texture);
  const engine::Shader* shader = engine::Shader::Find(material.shader());
  if (shader) {
    const auto fallback = shader->textureDefaults.find(property);
    if (fallback != shader->textureDefaults.end() && !fallback->second.empty()) return textures_.Find(fallback->second);
  }
  return 0;
}

void GlRenderBackend::BindMaterial(const Material& m) {
  const PropertyIds& id = Ids();
  GlProgram& p = meshProgram_;
  Color color = ColorOr(m, id.color, Color::white);
  // When a material has both colours they multiply; either one missing counts as white.
  if (m.HasProperty(id.mainColor)) color = color * m.GetColor(id.mainColor);
  p.Set("uColor", color);
  const GLuint texture = TextureOf(m, id.mainTex);
  p.Set("uHasTex", texture ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture ? texture : textures_.White());
  const auto slot = m.textures().find(id.mainTex);
  const engine::Vector2 scale = slot != m.textures().end() ? slot->second.scale : engine::Vector2(1.0f);
  const engine::Vector2 offset = slot != m.textures().end() ? slot->second.offset : engine::Vector2(0.0f);
  // Tiling goes in x and y, the offset in z and w. Without a slot this is (1, 1, 0, 0), which
  // leaves the coordinates unchanged.
  p.Set("uTexST", Vector4(scale, offset));
  const Color emission = ColorOr(m, id.emissionColor, Color::black) * FloatOr(m, id.emissiveIntensity, 1.0f);
  p.Set("uEmission", Rgb(emission));
  p.Set("uEmissive", FloatOr(m, id.emissive, 0.0f));
  p.Set("uHeatPower", FloatOr(m, id.heatPower, 0.0f));
  p.Set("uHeatColor", Rgb(ColorOr(m, id.heatColor, Color(1.0f, 0.35f, 0.05f))));
  p.Set("uSlice", FloatOr(m, id.slice, 0.0f));
  p.Set("uSliceColor", Rgb(ColorOr(m, id.sliceColor, Color(1.0f, 0.5f, 0.12f))));
  p.Set("uAlpha", FloatOr(m, id.alpha, 1.0f));
  p.Set("uDamage", FloatOr(m, id.damage, 0.0f));
  p.Set("uGloss", std::clamp(FloatOr(m, id.gloss, 0.5f), 0.0f, 1.0f));
  p.Set("uMetal", std::clamp(FloatOr(m, id.metal, 0.0f), 0.0f, 1.0f));
  p.Set("uLit", IsLit(m.shader()) ? 1 : 0);
  // Added light fades to nothing in fog; everything else fades to the fog's colour.
  const Color fog = engine::RenderSettings::fogColor;
  p.Set("uFogColor", m.blendMode() == EBlendMode::Additive ? Vector3(0.0f) : Rgb(fog));
}

namespace {
// The program has to be in use already, because glUniform calls act on the current program. Fog
// mode 0 means no fog; the three parameters are sent in every mode.
void SetViewUniforms(GlProgram& p, const Matrix4& viewProjection, const Vector3& camera) {
  p.Set("uViewProj", viewProjection);
  p.Set("uCameraPos", camera);
  const bool fog = engine::RenderSettings::fog;
  int mode = 0;
  if (fog) {
    switch (engine::RenderSettings::fogMode) {
      case engine::EFogMode::Linear: mode = 1; break;
      case engine::EFogMode::Exponential: mode = 2; break;
      case engine::EFogMode::ExponentialSquared: mode = 3; break;
    }
  }
  p.Set("uFogMode", mode);
  p.Set("uFogParams", Vector3(engine::RenderSettings::fogDensity, engine::RenderSettings::fogStartDistance,
                              engine::RenderSettings::fogEndDistance));
}
}  // namespace

// Draws items first to last - 1 as one instanced call. Mesh, material, winding and shadow setting
// are taken from the first item, so the caller must pass a run that shares them.
void GlRenderBackend::DrawMeshItems(const std::vector<Item>& items, size_t first, size_t last, ViewState& state) {
  const Item& head = items[first];
  const int indexCount = meshes_.Bind(head.mesh);
  if (indexCount == 0) return;
  meshProgram_.Use();
  SetViewUniforms(meshProgram_, state.viewProjection, state.cameraPosition);
  const Color ambient = engine::RenderSettings::ambientLight * engine::RenderSettings::ambientIntensity;
  meshProgram_.Set("uAmbient", Rgb(ambient));
  meshProgram_.Set("uLightCount", state.lightCount);
  if (state.lightCount > 0) {
    glUniform4fv(meshProgram_.Location("uLightPos"), state.lightCount, &state.lightPos[0].x);
    glUniform4fv(meshProgram_.Location("uLightColor"), state.lightCount, &state.lightColor[0].x);
    glUniform4fv(meshProgram_.Location("uLightSpot"), state.lightCount, &state.lightSpot[0].x);
  }
  meshProgram_.Set("uMainTex", 0);
  meshProgram_.Set("uShadowMap", kShadowUnit);
  // An index of -1 switches shadows off for this call, so the other shadow uniforms may keep their
  // old values.
  const bool shadowed = state.shadowIndex >= 0 && head.receiveShadows;
  meshProgram_.Set("uShadowLight", shadowed ? state.shadowIndex : -1);
  if (shadowed) {
    meshProgram_.Set("uShadowMatrix", state.shadowMatrix);
    meshProgram_.Set("uShadowTexel", engine::Vector2(state.shadowTexel));
    meshProgram_.Set("uShadowFilter", state.shadowFilter);
    meshProgram_.Set("uShadowBias", state.shadowBias);
    meshProgram_.Set("uShadowDistance", state.shadowDistance);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);
  }
  BindMaterial(*head.material);

  int count = 0;
  // An item with its own list forms a run by itself, so its matrices are used directly; otherwise
  // the run's matrices are gathered first.
  if (head.matrices) {
    meshes_.SetInstances(head.matrices, head.count);
    count = head.count;
  } else {
    state.instances.clear();
    for (size_t i = first; i < last; ++i) state.instances.push_back(items[i].matrix);
    meshes_.SetInstances(state.instances.data(), static_cast<int>(state.instances.size()));
    count = static_cast<int>(state.instances.size());
  }
  glFrontFace(head.mirrored ? GL_CCW : GL_CW);
  glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, count);
  // Put back at once, because the rest of the view relies on clockwise front faces.
  glFrontFace(GL_CW);
  ++stats_.meshDraws;
  stats_.meshInstances += count;
  // A mesh of 36 indices drawn 10 times adds 120 triangles.
  stats_.triangles += indexCount / 3 * count;
}

void GlRenderBackend::DrawEffectItem(const Item& item, ViewState& state) {
  const Material& m = *item.material;
  // Effect geometry has to show from whichever side it is seen. Culling is switched on again at
  // the end for the meshes that follow in the list.
  glDisable(GL_CULL_FACE);
  // An opaque material stays opaque unless the item glows (mode 1), in which case it is added. A
  // Transparent material keeps alpha blending, and what remains is additive.
  SetBlend(m.blendMode() == EBlendMode::Opaque && item.mode != 1 ? EBlendMode::Opaque
           : m.blendMode() == EBlendMode::Transparent           ? EBlendMode::Transparent
                                                                : EBlendMode::Additive);
  effectProgram_.Use();
  SetViewUniforms(effectProgram_, state.viewProjection, state.cameraPosition);
  effectProgram_.Set("uFogColor", m.blendMode() == EBlendMode::Transparent ? Rgb(engine::RenderSettings::fogColor) : Vector3(0.0f));
  effectProgram_.Set("uMode", item.mode);
  effectProgram_.Set("uTint", ColorOr(m, Ids().color, Color::white));
  effectProgram_.Set("uSaber", item.saber);
  const GLuint texture = TextureOf(m, Ids().mainTex);
  effectProgram_.Set("uHasTex", texture ? 1 : 0);
  effectProgram_.Set("uMainTex", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture ? texture : textures_.White());
  glBindVertexArray(effectVao_);
  // The last argument is a byte offset into the bound index buffer, not a pointer: index 300 lies
  // at byte 1200.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<size_t>(item.firstIndex) * sizeof(uint32_t)));
  glEnable(GL_CULL_FACE);
  ++stats_.effectDraws;
}

// [SECTION] Shadows

bool GlRenderBackend::EnsureShadowMap(int size) {
  if (shadowMap_ && size == shadowSize_) return true;
  if (shadowMap_) glDeleteTextures(1, &shadowMap_);
  if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
  glGenTextures(1, &shadowMap_);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a lookup returns the result of the depth test instead of the depth, and
  // the linear filter blends neighbouring results into a softer edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  // The framebuffer has depth only, so colour output is declared absent; some GL versions
  // otherwise treat it as incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  shadowSize_ = size;
  return complete;
}

// The light looks along its forward axis at a sphere round the part of the view that gets
// shadows (up to the level's shadow distance); casters up to twice that far towards the light
// still cast. The sphere's centre moves in whole shadow-map texels, so shadows stand still
// while the camera turns.
void GlRenderBackend::DrawShadowMap(const engine::RenderView& view, ViewState& state) {
  const engine::QualityLevel& quality = engine::QualitySettings::current();
  const int size = std::clamp(quality.shadowResolution, 64, 8192);
  if (!EnsureShadowMap(size)) {
    state.shadowLight = nullptr;
    state.shadowIndex = -1;
    return;
  }

  // The view's slice up to the shadow distance, as a bounding sphere.
  const Matrix4 inverse = glm::inverse(state.viewProjection);
  // The camera looks along +z in its own space, which agrees with the positive depths used in
  // Collect.
  const Vector3 forward = glm::normalize(Vector3(glm::inverse(view.worldToCamera) * Vector4(0.0f, 0.0f, 1.0f, 0.0f)));
  Vector3 corners[8];
  for (int i = 0; i < 4; ++i) {
    // The two low bits of i choose the corner: 0 is left bottom, 1 right bottom, 2 left top and 3
    // right top.
    const float nx = (i & 1) ? 1.0f : -1.0f, ny = (i & 2) ? 1.0f : -1.0f;
    const Vector4 n = inverse * Vector4(nx, ny, -1.0f, 1.0f);
    const Vector4 f = inverse * Vector4(nx, ny, 1.0f, 1.0f);
    const Vector3 nearPoint = Vector3(n) / n.w, farPoint = Vector3(f) / f.w;
    const float nearDepth = glm::dot(nearPoint - view.position, forward);
    const float farDepth = glm::dot(farPoint - view.position, forward);
    // The fraction of the way from the near to the far plane at which the shadow distance is
    // reached. Near 0.3, far 1000 and distance 80 give 79.7 / 999.7, about 0.08. Clamping keeps
    // the slice inside the view when the distance is larger than the far plane.
    const float t = farDepth > nearDepth ? std::clamp((quality.shadowDistance - nearDepth) / (farDepth - nearDepth), 0.0f, 1.0f) : 1.0f;
    corners[i] = nearPoint;
    corners[i + 4] = nearPoint + (farPoint - nearPoint) * t;
  }
  Vector3 centre(0.0f);
  for (const Vector3& c : corners) centre += c / 8.0f;
  float radius = 0.0f;
  for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - centre));
  // Rounding up to a whole unit, such as 37.2 to 38, keeps small numeric changes in the corners
  // from altering the texel size, which would defeat the snapping below.
  radius = std::max(std::ceil(radius), 1.0f);

  const Vector3 f = glm::normalize(state.shadowLight->transform()->forward());
  // A light pointing almost straight up or down is nearly parallel to the y axis, and their cross
  // product would vanish; the x axis serves as reference then.
  const Vector3 reference = std::abs(f.y) < 0.99f ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f);
  const Vector3 r = glm::normalize(glm::cross(reference, f));
  const Vector3 u = glm::cross(f, r);
  // The world length one texel covers: radius 50 and size 2048 give about 0.0488. A centre at
  // 10.03 along an axis then snaps down to 205 texels, about 10.01.
  const float texel = 2.0f * radius / static_cast<float>(size);
  const float cr = std::floor(glm::dot(centre, r) / texel) * texel;
  const float cu = std::floor(glm::dot(centre, u) / texel) * texel;
  const float cf = glm::dot(centre, f);
  // Both are distances from the centre along the light's direction. Radius 50 and shadow distance
  // 80 give a box from -210 to 50; the long near side keeps casters between the light and the
  // view.
  const float zNear = -radius - 2.0f * std::max(quality.shadowDistance, radius), zFar = radius;
  const float k = 2.0f / (zFar - zNear);
  Matrix4 lightViewProj(0.0f);
  // Writes one row of the matrix, which takes an element from each of its four stored columns.
  auto row = [&lightViewProj](int i, const Vector3& axis, float scale, float offset) {
    lightViewProj[0][i] = axis.x * scale;
    lightViewProj[1][i] = axis.y * scale;
    lightViewProj[2][i] = axis.z * scale;
    lightViewProj[3][i] = offset;
  };
  row(0, r, 1.0f / radius, -cr / radius);
  row(1, u, 1.0f / radius, -cu / radius);
  // Maps the near end of the box to -1 and the far end to 1. At cf + zNear the terms cancel to -1,
  // and k times the box's length adds 2.
  row(2, f, k, -(cf + zNear) * k - 1.0f);
  lightViewProj[3][3] = 1.0f;

  // Opaque casters in the light's box, grouped by mesh.
  struct Caster {
    // A caster with a null `matrices` uses its own `matrix` and can merge with its neighbours;
    // otherwise it points at a list from shadowLists_ and is drawn alone.
    std::shared_ptr<engine::Mesh> mesh;
    const Matrix4* matrices;
    int count;
    Matrix4 matrix;
  };
  std::vector<Caster> casters;
  // Culling uses the light's box and the light's layer mask, not the camera's, because an object
  // outside the picture can still throw its shadow into it.
  const Frustum box(lightViewProj);
  const int mask = state.shadowLight->cullingMask;
  auto casts = [](const Material& m) { return m.blendMode() == EBlendMode::Opaque && m.renderQueue() < kFirstTransparentQueue; };
  for (const engine::MeshRenderer* renderer : engine::RenderRegistry::All<engine::MeshRenderer>()) {
    if (renderer->shadowCastingMode == engine::EShadowCastingMode::Off || !OnLayer(mask, renderer->gameObject()->layer())) continue;
    const engine::MeshFilter* filter = renderer->GetComponent<engine::MeshFilter>();
    if (!filter || !filter->sharedMesh() || filter->sharedMesh()->triangles().empty()) continue;
    const auto& materials = renderer->sharedMaterials();
    const Material* material = !materials.empty() && materials[0] ? materials[0].get() : defaultMaterial_.get();
    const engine::Bounds bounds = renderer->bounds();
    if (!casts(*material) || !box.Visible(bounds)) continue;
    // The same size measure as on screen, in shadow-map texels. A bounding radius of 0.02 at
    // 0.0488 per texel gives 0.41 and the caster is skipped.
    const float texels = glm::length(bounds.extents) / texel;
    if (texels < kSkipCasterBelowTexels) continue;
    casters.push_back({DetailFor(filter->sharedMesh(), texels), nullptr, 1, renderer->transform()->localToWorldMatrix()});
  }
  size_t listsUsed = 0;
  // The lists belong to the backend, so their memory is reused from view to view. Pointers to
  // earlier lists are held while new ones are taken, so the container must not move its elements
  // when it grows.
  auto newList = [this, &listsUsed]() -> std::vector<Matrix4>& {
    if (listsUsed == shadowLists_.size()) shadowLists_.emplace_back();
    std::vector<Matrix4>& list = shadowLists_[listsUsed++];
    list.clear();
    return list;
  };
  for (const engine::MeshDrawCall& call : engine::Graphics::queued()) {
    if (call.castShadows == engine::EShadowCastingMode::Off || !OnLayer(mask, call.layer) || !call.mesh || !call.material ||
        call.matrices.empty() || !casts(*call.material))
      continue;
    std::shared_ptr<engine::Mesh> meshes[engine::MeshLibrary::kDetailLevels];
    std::vector<Matrix4>* lists[engine::MeshLibrary::kDetailLevels] = {};
    meshes[0] = call.mesh;
    lists[0] = &newList();
    for (int d = 1; d < engine::MeshLibrary::kDetailLevels; ++d)
      if ((meshes[d] = engine::MeshLibrary::Coarser(call.mesh, d))) lists[d] = &newList();
    for (const Matrix4& matrix : call.matrices) {
      Vector3 centre;
      float radius = 0.0f;
      InstanceSphere(*call.mesh, matrix, centre, radius);
      const float texels = radius / texel;
      if (texels < kSkipCasterBelowTexels || !box.Visible(centre, radius)) continue;
      int d = DetailLevel(texels);
      while (!lists[d]) --d;
      lists[d]->push_back(matrix);
    }
    for (int d = 0; d < engine::MeshLibrary::kDetailLevels; ++d)
      if (lists[d] && !lists[d]->empty())
        casters.push_back({meshes[d], lists[d]->data(), static_cast<int>(lists[d]->size()), Matrix4(1.0f)});
  }
  // Puts casters with the same mesh next to each other, so the loop below can draw single ones as
  // one instanced call.
  std::stable_sort(casters.begin(), casters.end(), [](const Caster& a, const Caster& b) { return a.mesh.get() < b.mesh.get(); });

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glViewport(0, 0, size, size);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Depth writes have to be on for the clear as well as for the casters.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Both faces cast (thin and open meshes too); the slope offset keeps lit faces off themselves.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  shadowProgram_.Use();
  shadowProgram_.Set("uLightViewProj", lightViewProj);
  for (size_t i = 0; i < casters.size();) {
    size_t j = i + 1;
    while (j < casters.size() && casters[j].mesh == casters[i].mesh && !casters[j].matrices && !casters[i].matrices) ++j;
    const int indexCount = meshes_.Bind(casters[i].mesh);
    if (indexCount > 0) {
      int count = casters[i].count;
      if (casters[i].matrices) {
        meshes_.SetInstances(casters[i].matrices, count);
      } else {
        shadowInstances_.clear();
        for (size_t c = i; c < j; ++c) shadowInstances_.push_back(casters[c].matrix);
        count = static_cast<int>(shadowInstances_.size());
        meshes_.SetInstances(shadowInstances_.data(), count);
      }
      glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, count);
      stats_.shadowCasters += count;
      stats_.shadowTriangles += indexCount / 3 * count;
    }
    i = j;
  }
  // Left on, the offset would also shift the depth of the view's own meshes.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);

  // World to map coordinates (0..1 in x, y and depth).
  const Matrix4 toTexture(Vector4(0.5f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.5f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.5f, 0.0f),
                          Vector4(0.5f, 0.5f, 0.5f, 1.0f));
  // Clip coordinates run from -1 to 1, so they are halved and moved by 0.5: -1 becomes 0, 0
  // becomes 0.5 and 1 stays 1.
  state.shadowMatrix = toTexture * lightViewProj;
  // This is a texel's size in map coordinates, while the bias on the next line is its length in
  // the world.
  state.shadowTexel = 1.0f / static_cast<float>(size);
  state.shadowBias = texel;
  // A light with hard shadows gets filter 1 whatever the quality level; others take the level's
  // value, limited to 1..4.
  state.shadowFilter = state.shadowLight->shadows == engine::ELightShadows::Hard ? 1 : std::clamp(quality.shadowFilter, 1, 4);
  state.shadowDistance = std::max(quality.shadowDistance, 1.0f);
  stats_.shadowMapSize = size;
}

}  // namespace backend
