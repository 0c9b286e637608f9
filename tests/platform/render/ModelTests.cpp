// Models from JSON: the sample models build trees of parts, errors change nothing.
#include <nlohmann/json.hpp>

#include "RenderFixture.h"
#include "platform/engine/Log.h"
#include "platform/render/Animation.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"

namespace rendertest {

// Builds models through ModelLibrary, then walks the resulting Transform trees to check objects,
// placement, materials and clips, and reads the log for refusals. CountParts says how many objects
// a definition should produce: one for each part plus, recursively, its children, so an empty list
// gives 0. The fixture clears the library and points it at the assets folder before each test, so
// a model registered in code has to be registered by the test that builds it. A LogCapture is
// created ahead of the call whose messages are examined.
int CountParts(const std::vector<ModelPart>& parts) {
  int n = 0;
  for (const ModelPart& p : parts) n += 1 + CountParts(p.children);
  return n;
}

TEST_F(RenderTest, EveryShippedModelBuildsOneObjectPerPart) {
  const std::vector<std::string> names = ModelLibrary::Names();
  ASSERT_GE(names.size(), 3u);
  for (const std::string& name : names) {
    LogCapture log;
    GameObject* model = ModelLibrary::Build(name);
    ASSERT_TRUE(model) << name << ": " << (log.Lines().empty() ? "" : log.Lines().back());
    EXPECT_EQ(model->name, name);
    const ModelDefinition* definition = ModelLibrary::Find(name);
    // The walk pops the root too, so the count starts one short: a model of 3 parts visits 4
    // objects and ends at 3, the figure CountParts gives.
    int objects = -1;  // not counting the root
    std::vector<GameObject*> stack{model};
    while (!stack.empty()) {
      GameObject* go = stack.back();
      stack.pop_back();
      ++objects;
      // A part without a mesh has no renderer and is only counted; one that has a renderer must
      // come with both a material and a mesh.
      if (auto* renderer = go->GetComponent<MeshRenderer>()) {
        EXPECT_TRUE(renderer->sharedMaterial()) << name << "/" << go->name;
        EXPECT_TRUE(renderer->mesh()) << name << "/" << go->name;
      }
      for (int i = 0; i < go->transform().childCount(); ++i) stack.push_back(go->transform().GetChild(i)->gameObject());
    }
    EXPECT_EQ(objects, CountParts(definition->parts)) << name;
  }
}

TEST_F(RenderTest, FighterPartsStandWhereTheFileSaysWithSharedMaterials) {
  GameObject* parent = GameObject::Create("Ships");
  // Moving the parent off the origin shows that the ship is placed relative to it: the body ends
  // up at world x = 10.
  parent->transform().SetPosition({10, 0, 0});
  GameObject* a = ModelLibrary::Build("Fighter", parent);
  GameObject* b = ModelLibrary::Build("Fighter", parent);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  Transform* tip = a->transform().Find("WingLeft/Tip");
  ASSERT_TRUE(tip);
  Transform* body = a->transform().Find("Body");
  // The quarter turn about x lays the capsule's long y axis along z. Without it the bounds checked
  // below would be 0.5 x 1.8 x 0.5.
  ExpectNear(body->localEulerAngles(), {90, 0, 0}, 1e-3f);
  EXPECT_EQ(body->gameObject()->GetComponent<MeshFilter>()->sharedMesh(), MeshLibrary::Get("Capsule"));
  // The body capsule lies along z once turned: 1.8 long, 0.5 wide.
  ExpectNear(body->gameObject()->GetComponent<MeshRenderer>()->bounds().size(), {0.5f, 0.5f, 1.8f}, 1e-3f);
  ExpectNear(body->position(), {10, 0, 0}, 1e-5f);

  auto* hullA = a->transform().Find("Body")->gameObject()->GetComponent<MeshRenderer>();
  auto* hullB = b->transform().Find("Body")->gameObject()->GetComponent<MeshRenderer>();
  EXPECT_EQ(hullA->sharedMaterial(), hullB->sharedMaterial());
  EXPECT_EQ(hullA->sharedMaterial()->name, "Hull");
  // material() gives ship a a material other than the one ship b uses. It is called after the
  // sharing checks so that it cannot influence them.
  EXPECT_NE(hullA->material(), hullB->sharedMaterial());
  EXPECT_FALSE(a->transform().Find("Exhaust")->gameObject()->GetComponent<MeshRenderer>()) << "parts without a mesh are empty nodes";
  EXPECT_EQ(a->transform().Find("Engine")->gameObject()->GetComponent<MeshRenderer>()->shadowCastingMode, EShadowCastingMode::Off);
}

TEST_F(RenderTest, ColourOnAPartMakesOneSharedVariantPerMaterialAndColour) {
  // A and B ask for the same material and colour, C gives a colour but no material, and D gives
  // neither, so the four parts cover a shared variant, a tinted default and the plain default.
  ASSERT_TRUE(ModelLibrary::Register("Pair", nlohmann::json::parse(R"({
    "materials": {"Paint": {"color": "#FFFFFF", "floats": {"_Glossiness": 0.9}}},
    "parts": [{"name": "A", "mesh": "Cube", "material": "Paint", "color": "#FF0000"},
              {"name": "B", "mesh": "Cube", "material": "Paint", "color": "#FF0000"},
              {"name": "C", "mesh": "Cube", "color": "#00FF00"},
              {"name": "D", "mesh": "Cube"}]})")));
  GameObject* model = ModelLibrary::Build("Pair");
  auto material = [&](const char* part) { return model->transform().Find(part)->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial(); };
  // Compares pointers: equal colours in two separate materials would not pass.
  EXPECT_EQ(material("A"), material("B"));
  EXPECT_EQ(material("A")->color(), Color::red);
  EXPECT_FLOAT_EQ(material("A")->GetFloat("_Glossiness"), 0.9f) << "a variant keeps the material's other values";
  EXPECT_EQ(material("C")->color(), Color::green);
  // D still being white shows that C's green went into a variant and not into the default material
  // itself.
  EXPECT_EQ(material("D")->color(), Color::white);
}

TEST_F(RenderTest, TurretRecoilClipPlaysOnTheBarrel) {
  GameObject* turret = ModelLibrary::Build("TurretBase");
  auto* animation = turret->GetComponent<Animation>();
  ASSERT_TRUE(animation);
  // Building the model must not start the clip; the recoil waits for Play.
  EXPECT_FALSE(animation->isPlaying());
  Transform* barrel = turret->transform().Find("Head/Barrel");
  ASSERT_TRUE(animation->Play("Recoil"));
  World::Frame(0.05);
  EXPECT_NEAR(barrel->localPosition().z, 0.1f, 1e-4f);
  // Six more frames bring the total to 0.35 s, by which time the clip has ended and the barrel is
  // back at z = 0.3, from 0.1 in mid-recoil.
  Run(0.3, 0.05);
  EXPECT_NEAR(barrel->localPosition().z, 0.3f, 1e-4f);
  EXPECT_FALSE(animation->isPlaying());
}

TEST_F(RenderTest, MalformedModelIsRefusedWithItsFaultAndKeepsWhatWasThere) {
  // A good model is registered first under the name that the broken ones reuse, so a refusal that
  // damaged the existing entry would show at the end.
  ASSERT_TRUE(ModelLibrary::Register("Thing", nlohmann::json::parse(R"({"parts": [{"name": "Old", "mesh": "Cube"}]})")));
  struct Case {
    const char* json;
    const char* mentions;
  };
  // The expected text has to lead to the fault: list positions count from 0 and nest, as in
  // parts[0].children[0].scale. In the "increase" case the key times run 1 then 0.
  const Case cases[] = {
      {R"({"parts": {}})", "parts must be a list"},
      {R"({"parts": [{"mesh": "Cube"}]})", "parts[0].name"},
      {R"({"parts": [{"name": "A", "mesh": "Dodecahedron"}]})", "no mesh named Dodecahedron"},
      {R"({"parts": [{"name": "A", "position": [1, 2]}]})", "parts[0].position"},
      {R"({"parts": [{"name": "A", "children": [{"name": "B", "scale": "big"}]}]})", "parts[0].children[0].scale"},
      {R"({"parts": [{"name": "A", "material": "Missing"}]})", "no material named Missing"},
      {R"({"materials": {"M": {"blend": "Glow"}}, "parts": []})", "material M"},
      {R"({"parts": [], "clips": [{"name": "C", "curves": [{"property": "localSize.x", "keys": [[0, 1]]}]}]})", "property"},
      {R"({"parts": [], "clips": [{"name": "C", "curves": [{"property": "localScale.x", "keys": [[1, 1], [0, 2]]}]}]})", "increase"},
      {R"({"parts": [], "defaultClip": "Nope"})", "defaultClip"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the message of one fault from satisfying the check for the
    // next.
    LogCapture log;
    EXPECT_FALSE(ModelLibrary::Register("Thing", nlohmann::json::parse(c.json))) << c.json;
    EXPECT_TRUE(log.Contains(c.mentions)) << c.json << " logged: " << (log.Lines().empty() ? "nothing" : log.Lines().back());
  }
  GameObject* kept = ModelLibrary::Build("Thing");
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->transform().Find("Old"));
}

TEST_F(RenderTest, UnknownModelBuildsNothing) {
  LogCapture log;
  // The object count is taken first because a null result alone would not reveal a half-built root
  // left in the world.
  const size_t before = World::Objects().size();
  EXPECT_EQ(ModelLibrary::Build("NoSuchShip"), nullptr);
  EXPECT_EQ(World::Objects().size(), before);
  EXPECT_TRUE(log.Contains("no model named NoSuchShip"));
}

TEST_F(RenderTest, HasAnswersWithoutReadingOrLogging) {
  LogCapture log;
  EXPECT_TRUE(ModelLibrary::Has("Fighter"));
  EXPECT_FALSE(ModelLibrary::Has("NoSuchShip"));
  // Read before Register, so the lines could only have come from the two Has calls. The unknown
  // name stays silent here, whereas Build logs it.
  EXPECT_TRUE(log.Lines().empty());
  ASSERT_TRUE(ModelLibrary::Register("InCode", nlohmann::json::parse(R"({"parts": []})")));
  EXPECT_TRUE(ModelLibrary::Has("InCode"));
}

}  // namespace rendertest
