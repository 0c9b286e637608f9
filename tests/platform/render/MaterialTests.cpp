// Materials: shared and per-renderer copies, property storage with shader defaults, JSON.
#include <nlohmann/json.hpp>

#include "RenderFixture.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace rendertest {

TEST_F(RenderTest, RendererMaterialIsAPrivateCopyMadeOnceWhileSharedMaterialStaysShared) {
  auto shared = Material::Create("Standard", "Hull");
  auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
  auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
  // Both renderers hold the same material object before either asks for its own.
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // The first call clones the shared material, puts the clone in the renderer's slot and returns
  // it, so writes through this pointer reach this renderer alone.
  std::shared_ptr<Material> own = a->material();
  own->SetFloat("_HeatPower", 0.75f);

  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own) << "the copy is made on the first call only";
  EXPECT_EQ(a->sharedMaterial(), own) << "the renderer now draws with its copy";
  EXPECT_EQ(b->sharedMaterial(), shared);
  // Nothing was written to the shared material, so it still reads the shader's default of 0.
  EXPECT_FLOAT_EQ(shared->GetFloat("_HeatPower"), 0.0f);
  EXPECT_FLOAT_EQ(own->GetFloat("_HeatPower"), 0.75f);
  EXPECT_EQ(own->name, "Hull (Instance)");

  // The copy was taken earlier and has no link back, so this change reaches b, which still holds
  // the shared object, but not a.
  shared->SetColor(Color::red);
  EXPECT_EQ(b->sharedMaterial()->color(), Color::red) << "changing the shared material changes its users";
  EXPECT_EQ(own->color(), Color::white);
}

TEST_F(RenderTest, CopiedRendererSharesTheOriginalsMaterialUntilItAsksForItsOwn) {
  auto* original = GameObject::Create("Turret")->AddComponent<MeshRenderer>();
  original->SetSharedMaterial(Material::Create());
  // The original now draws with its own copy, which is the material the clone will start from.
  std::shared_ptr<Material> originalCopy = original->material();

  GameObject* clone = Instantiate(original->gameObject());
  auto* copy = clone->GetComponent<MeshRenderer>();
  EXPECT_EQ(copy->sharedMaterial(), originalCopy);
  // Cloning the object also clones the renderer, but not its claim to a private material. The
  // first call on the clone must therefore copy again, or this write would change the original's
  // look.
  copy->material()->SetFloat("_HeatPower", 1.0f);
  EXPECT_NE(copy->sharedMaterial(), originalCopy);
  EXPECT_FLOAT_EQ(originalCopy->GetFloat("_HeatPower"), 0.0f) << "the copy must not write into the original's material";
}

TEST_F(RenderTest, MaterialReadsShaderDefaultsUntilSetAndSharesColourAndVectorStorage) {
  Material material("Standard");
  // A property counts as present when the shader declares a default for it, even if this material
  // never set it.
  EXPECT_TRUE(material.HasProperty("_HeatPower"));
  EXPECT_FALSE(material.HasProperty("_Unheard"));
  EXPECT_FLOAT_EQ(material.GetFloat("_Alpha"), 1.0f);
  EXPECT_EQ(material.color(), Color::white);
  // Reading an unknown property gives 0 instead of failing, so HasProperty is the way to tell it
  // from a real zero.
  EXPECT_FLOAT_EQ(material.GetFloat("_Unheard"), 0.0f);

  // Setting a value is enough to make the property exist on this material, whatever the shader
  // declares.
  material.SetFloat("_Unheard", 2.0f);
  EXPECT_TRUE(material.HasProperty("_Unheard"));
  // The same name gives the same id on every call here, and a value set by name can be read by id.
  const int id = Shader::PropertyToID("_Unheard");
  EXPECT_EQ(id, Shader::PropertyToID("_Unheard"));
  EXPECT_EQ(Shader::PropertyName(id), "_Unheard");
  EXPECT_FLOAT_EQ(material.GetFloat(id), 2.0f);

  material.SetColor("_EmissionColor", Color{0.1f, 0.2f, 0.3f, 0.4f});
  // A colour reads back as a vector with r, g, b, a in x, y, z, w.
  EXPECT_EQ(material.GetVector("_EmissionColor"), Vector4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_FLOAT_EQ(material.GetFloat("_EmissionColor"), 0.0f) << "floats and colours are separate";

  material.SetMainTextureScale({2.0f, 3.0f});
  EXPECT_EQ(material.mainTextureScale(), Vector2(2.0f, 3.0f));
  // A texture slot that was never set reads as scale 1 and, like the main texture below, offset 0,
  // which leaves its coordinates unchanged.
  EXPECT_EQ(material.GetTextureScale("_Other"), Vector2(1.0f, 1.0f));
  EXPECT_EQ(material.mainTextureOffset(), Vector2(0.0f, 0.0f));
}

TEST_F(RenderTest, RenderQueueFollowsTheBlendModeUnlessSet) {
  Material material("Standard");
  EXPECT_EQ(material.renderQueue(), RenderQueue::Geometry);
  // The shader's name decides the starting blend mode, with no call to SetBlendMode.
  EXPECT_EQ(Material("Particles/Additive").blendMode(), EBlendMode::Additive);
  material.SetBlendMode(EBlendMode::Transparent);
  EXPECT_EQ(material.renderQueue(), RenderQueue::Transparent);
  // An explicit queue takes over from the one derived from the blend mode.
  material.SetRenderQueue(3100);
  EXPECT_EQ(material.renderQueue(), 3100);
  material.EnableKeyword("_EMISSION");
  EXPECT_TRUE(material.IsKeywordEnabled("_EMISSION"));
  material.DisableKeyword("_EMISSION");
  EXPECT_TRUE(material.shaderKeywords().empty());
}

TEST_F(RenderTest, MaterialFromJsonReadsEveryKindOfValue) {
  const auto json = nlohmann::json::parse(R"({
    "shader": "Unlit", "color": "#FF000080", "blend": "Additive", "queue": 3500,
    "floats": {"_Alpha": 0.25}, "colors": {"_Tint": [0, 1, 0]}, "vectors": {"_Wind": [1, 2, 3, 4]},
    "textures": {"_MainTex": "Textures/Noise"}, "keywords": ["_FOG"]})");
  std::string error;
  auto material = Material::FromJson(json, "Glow", error);
  ASSERT_TRUE(material) << error;
  EXPECT_EQ(material->shader(), "Unlit");
  // The last two hex digits are the alpha: 80 is 128, so the value is 128 / 255, about 0.502.
  EXPECT_NEAR(material->color().a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(material->blendMode(), EBlendMode::Additive);
  // The explicit queue wins over the one the additive blend mode would give.
  EXPECT_EQ(material->renderQueue(), 3500);
  EXPECT_FLOAT_EQ(material->GetFloat("_Alpha"), 0.25f);
  // Three numbers are enough for a colour, and the alpha is filled in to match Color::green.
  EXPECT_EQ(material->GetColor("_Tint"), Color::green);
  EXPECT_EQ(material->GetVector("_Wind"), Vector4(1, 2, 3, 4));
  // The main texture is the entry stored under _MainTex.
  EXPECT_EQ(material->mainTexture(), "Textures/Noise");
  EXPECT_TRUE(material->IsKeywordEnabled("_FOG"));
}

TEST_F(RenderTest, MaterialFromJsonNamesTheBadEntry) {
  struct Case {
    const char* json;
    // Text that the error must contain; for nested values it is the dotted path to the entry.
    const char* mentions;
  };
  // Every text here is well-formed JSON, so parsing succeeds and the failure comes from FromJson.
  // A vector needs all four numbers, unlike a colour, and a queue must be whole.
  const Case cases[] = {
      {R"({"color": "red"})", "color"},
      {R"({"blend": "Multiply"})", "blend"},
      {R"({"floats": {"_Alpha": "half"}})", "floats._Alpha"},
      {R"({"vectors": {"_Wind": [1, 2, 3]}})", "vectors._Wind"},
      {R"({"queue": 1.5})", "queue"},
      {R"([1, 2])", "object"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case keeps an earlier message from satisfying the search below.
    std::string error;
    EXPECT_FALSE(Material::FromJson(nlohmann::json::parse(c.json), "M", error)) << c.json;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.json << " gave: " << error;
  }
}

}  // namespace rendertest
