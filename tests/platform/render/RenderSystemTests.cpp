// The registry, the frame hooks and what the backend is handed each frame.
#include "RenderFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/render/Animation.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ScreenCapture.h"

namespace rendertest {

// Runs world frames against a recording backend and checks what it receives, along with the static
// state that feeds it. Components join RenderRegistry while they are enabled and active, and
// cameras become the views handed over in a frame. Draws queued through Graphics last for one
// frame, so they have to be queued before World::Frame. Bloom and scene settings are static too
// and stay until RenderSystem::Reset.
TEST_F(RenderTest, RenderersAreListedOnlyWhileEnabledAndActive) {
  auto* renderer = GameObject::Create("Ship")->AddComponent<MeshRenderer>();
  // Held by reference, so the later checks see the list change without asking for it again.
  const auto& listed = RenderRegistry::All<MeshRenderer>();
  EXPECT_TRUE(RenderRegistry::Contains(renderer));
  renderer->SetEnabled(false);
  EXPECT_FALSE(RenderRegistry::Contains(renderer));
  renderer->SetEnabled(true);
  renderer->gameObject()->SetActive(false);
  EXPECT_TRUE(listed.empty());
  renderer->gameObject()->SetActive(true);
  EXPECT_EQ(listed.size(), 1u);

  GameObject* copy = Instantiate(renderer->gameObject());
  EXPECT_EQ(listed.size(), 2u) << "a live copy is listed on its own";
  Destroy(copy);
  // Destroy is given a frame to take effect before the list is read; after DestroyImmediate it is
  // read straight away.
  World::Frame(0.02);
  EXPECT_EQ(listed.size(), 1u);
  DestroyImmediate(renderer);
  EXPECT_TRUE(listed.empty());
}

TEST_F(RenderTest, TemplatesAndTheirInactiveCopiesAreNeverListed) {
  GameObject* templateRoot = Prefabs::BuildTemplate([] {
    GameObject* root = GameObject::Create("Spark");
    root->AddComponent<ParticleSystem>();
    root->AddComponent<Light>();
    return root;
  });
  EXPECT_TRUE(RenderRegistry::All<ParticleSystem>().empty());
  // Switched off before copying so that the copy starts inactive as well.
  templateRoot->SetActive(false);
  GameObject* copy = Instantiate(templateRoot);
  EXPECT_TRUE(RenderRegistry::All<ParticleSystem>().empty());
  copy->SetActive(true);
  // Exactly one: the active copy is listed, and the template holding the same components is not.
  EXPECT_EQ(RenderRegistry::All<ParticleSystem>().size(), 1u);
  EXPECT_EQ(RenderRegistry::All<Light>().size(), 1u);
}

// Records what the queue held while the frame was drawn.
class RecordingBackend : public NullRenderBackend {
 public:
  // The queue has to be measured in here, because it is already empty when World::Frame returns.
  // The base call keeps the usual record of views.
  void Render(const RenderView& view) override {
    NullRenderBackend::Render(view);
    queuedWhileDrawing = Graphics::queued().size();
  }
  size_t queuedWhileDrawing = 0;
};

TEST_F(RenderTest, EachFrameTheBackendDrawsEveryCameraByDepthThenEndsTheFrame) {
  // Created first but given the greater depth, so that creation order alone could not put the main
  // camera first.
  auto* overlay = GameObject::Create("Overlay")->AddComponent<Camera>();
  overlay->depth = 5;
  auto* main = GameObject::Create("Main")->AddComponent<Camera>();
  main->gameObject()->SetTag("MainCamera");
  main->depth = -1;
  main->transform()->SetPosition({0, 10, 0});
  World::Frame(0.02);
  World::Frame(0.02);
  EXPECT_EQ(backend->framesBegun, 2);
  EXPECT_EQ(backend->framesEnded, 2);
  // Two cameras over two frames still leave two views: the backend holds those of the latest
  // frame, while its frame counters add up.
  ASSERT_EQ(backend->views.size(), 2u);
  EXPECT_EQ(backend->views[0].camera, main);
  EXPECT_TRUE(backend->views[0].isMain);
  EXPECT_FALSE(backend->views[1].isMain);
  ExpectNear(backend->views[0].position, {0, 10, 0}, 0.0f);
  EXPECT_EQ(backend->lastFrame.width, 800);
  EXPECT_EQ(backend->lastFrame.frameCount, Time::frameCount());
}

TEST_F(RenderTest, InstancedDrawsAreSeenByTheFrameThatQueuedThemAndThenDropped) {
  auto recording = std::make_shared<RecordingBackend>();
  RenderSystem::SetBackend(recording);
  // Rendering happens once per camera view. With no camera, Render would not run and the recorded
  // size would stay 0.
  GameObject::Create("Camera")->AddComponent<Camera>();
  const auto mesh = MeshLibrary::Get("Cube");
  const auto material = Material::Create();
  // Ten matrices in one call make one queue entry, so together with the DrawMesh below the frame
  // sees 2, not 11.
  ASSERT_TRUE(Graphics::DrawMeshInstanced(mesh, material, std::vector<Matrix4>(10, Mat4::Identity)));
  ASSERT_TRUE(Graphics::DrawMesh(mesh, Mat4::Identity, material));
  World::Frame(0.02);
  EXPECT_EQ(recording->queuedWhileDrawing, 2u);
  EXPECT_TRUE(Graphics::queued().empty());
  World::Frame(0.02);
  EXPECT_EQ(recording->queuedWhileDrawing, 0u);
}

TEST_F(RenderTest, InstancedDrawRefusesWhatOneCallCannotTake) {
  const auto mesh = MeshLibrary::Get("Cube");
  const auto material = Material::Create();
  const std::vector<Matrix4> many(Graphics::kMaxInstancesPerCall + 1, Mat4::Identity);
  // A count of 1 keeps the oversized list within the limit, so the missing mesh is the only ground
  // for refusal; the next call does the same for the material.
  EXPECT_FALSE(Graphics::DrawMeshInstanced(nullptr, material, many, 1));
  EXPECT_FALSE(Graphics::DrawMeshInstanced(mesh, nullptr, many, 1));
  EXPECT_FALSE(Graphics::DrawMeshInstanced(mesh, material, {}));
  // Without a count the whole list is taken, which is one matrix too many.
  EXPECT_FALSE(Graphics::DrawMeshInstanced(mesh, material, many));
  EXPECT_TRUE(Graphics::queued().empty());
  // The same list passes once the count stops at the limit, and the last matrix is left out of the
  // queued entry.
  EXPECT_TRUE(Graphics::DrawMeshInstanced(mesh, material, many, Graphics::kMaxInstancesPerCall));
  EXPECT_EQ(Graphics::queued().back().matrices.size(), static_cast<size_t>(Graphics::kMaxInstancesPerCall));
  Graphics::supportsInstancing = false;
  // Three instances are well within the limit, so the refusal comes from the switch alone.
  EXPECT_FALSE(Graphics::DrawMeshInstanced(mesh, material, many, 3));
}

TEST_F(RenderTest, BloomAndSceneSettingsReachTheBackendAndResetRestoresThem) {
  PostEffects::bloom = {true, 0.25f, 0.7f, Color::white, 1.0f};
  World::Frame(0.02);
  EXPECT_EQ(backend->bloom, PostEffects::bloom);
  RenderSettings::skybox = Material::Create("Skybox/Space");
  RenderSettings::fog = true;
  // The test never sets this value; it comes with the material created for the skybox shader.
  EXPECT_FLOAT_EQ(RenderSettings::skybox->GetFloat("_Exposure"), 1.0f);
  // Has to follow the backend check, since it puts back the very settings that were handed over.
  RenderSystem::Reset();
  EXPECT_FALSE(PostEffects::bloom.enabled);
  EXPECT_FALSE(RenderSettings::skybox);
  EXPECT_FALSE(RenderSettings::fog);
}

TEST_F(RenderTest, ScreenshotWithoutAWindowFailsAndSaysSo) {
  LogCapture log;
  EXPECT_FALSE(ScreenCapture::CaptureScreenshot("/tmp/spacetd-shot.png"));
  EXPECT_TRUE(log.Contains("screenshot not taken (null backend): /tmp/spacetd-shot.png"));
}

TEST_F(RenderTest, WorldBoundsFollowTheTransform) {
  GameObject* go = GameObject::Create("Crate");
  go->AddComponent<MeshFilter>()->SetSharedMesh("Cube");
  auto* renderer = go->AddComponent<MeshRenderer>();
  go->transform().SetPosition({1, 2, 3});
  go->transform().SetLocalScale({2, 1, 1});
  // A quarter turn about y swaps the x and z extents: the 2 x 1 x 1 box measures 1 x 1 x 2 in the
  // world, and its centre stays at the object's position.
  go->transform().SetEulerAngles({0, 90, 0});
  const Bounds b = renderer->bounds();
  ExpectNear(b.center, {1, 2, 3}, 1e-5f);
  ExpectNear(b.size(), {1, 1, 2}, 1e-5f);
}

}  // namespace rendertest
