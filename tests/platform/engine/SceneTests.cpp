// Scenes by build index: loading now, asynchronously with activation held, refusals, persistence.
#include <stdexcept>

#include "EngineFixture.h"
#include "platform/engine/Prefabs.h"

namespace enginetest {

// Checks how scenes are built, swapped, refused and kept, by comparing the order of lifecycle
// calls. The builders create recorders that write their calls to one shared trace, which the tests
// read back as a single string. A test usually loads a scene, clears the trace so that only the
// step of interest remains, then loads again or runs a frame.
class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The position in the table is the build index: 0 is Menu, 1 is Battle, 2 is Broken. Tests
    // that load by number depend on this order. The last builder throws, to stand for a scene
    // whose data cannot be read.
    SceneManager::SetBuildTable({
        {"Scenes/Menu.scene", [] { MakeRecorder("menu"); }},
        {"Scenes/Battle.scene", [] { MakeRecorder("battle"); }},
        {"Scenes/Broken.scene", [] { throw std::runtime_error("Levels/Level01.json: rounds: expected an array"); }},
    });
  }
};

TEST_F(SceneTest, WholeSceneExistsBeforeAnythingWakes) {
  // Replaces the fixture's table, so index 0 means this scene here.
  SceneManager::SetBuildTable({{"Scenes/Two.scene", [] {
                                  MakeRecorder("a");
                                  Trace().push_back("built a");
                                  MakeRecorder("b");
                                }}});
  ASSERT_TRUE(SceneManager::LoadScene(0));
  World::Frame(0.02);
  // "built a" comes before "a.Awake", so waking waits for the builder to return. Awake and
  // OnEnable then run in pairs per object, while both Starts come in the frame, before the first
  // Update.
  EXPECT_EQ(Joined(), "built a a.Awake a.OnEnable b.Awake b.OnEnable a.Start b.Start a.Update b.Update");
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two");
}

TEST_F(SceneTest, LoadingReplacesTheSceneButKeepsPersistentObjects) {
  SceneManager::LoadScene(0);
  Recorder* keeper = MakeRecorder("keeper");
  DontDestroyOnLoad(keeper->gameObject());
  Trace().clear();
  SceneManager::LoadScene("Battle");
  // The old scene is torn down before the new one wakes, and the keeper has no entry because the
  // swap leaves it alone.
  EXPECT_EQ(Joined(), "menu.OnDisable menu.OnDestroy battle.Awake battle.OnEnable");
  EXPECT_NE(GameObject::Find("keeper"), nullptr);
  EXPECT_EQ(GameObject::Find("menu"), nullptr);
}

TEST_F(SceneTest, LoadAskedForInsideAFrameHappensAtItsEnd) {
  SceneManager::LoadScene(0);
  struct Loader : Component {
    ENGINE_COMPONENT(Loader)
   public:
    void Update() override {
      SceneManager::LoadScene(1);
      Trace().push_back("asked");
    }
  };
  // Sitting on the menu object, the loader goes away with the swap, so it asks only once.
  GameObject::Find("menu")->AddComponent<Loader>();
  Trace().clear();
  World::Frame(0.02);
  // The old scene finishes its update ("asked" comes before any teardown); the swap follows.
  EXPECT_EQ(Joined(), "menu.Start menu.Update asked menu.OnDisable menu.OnDestroy battle.Awake battle.OnEnable");
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Battle");
}

TEST_F(SceneTest, AsyncProgressStopsAtNineTenthsWhileActivationIsHeld) {
  SceneManager::LoadScene(0);
  auto op = SceneManager::LoadSceneAsync(1);
  op->allowSceneActivation = false;
  // Many more frames than one, to show that progress holds at 0.9 instead of creeping on.
  for (int i = 0; i < 10; ++i) World::Frame(0.02);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
  op->allowSceneActivation = true;
  World::Frame(0.02);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Battle");
}

TEST_F(SceneTest, RefusedBuildKeepsTheCurrentSceneAndSaysWhy) {
  SceneManager::LoadScene(0);
  Trace().clear();
  EXPECT_FALSE(SceneManager::LoadScene(2));
  EXPECT_NE(SceneManager::lastError().find("Levels/Level01.json: rounds"), std::string::npos);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
  EXPECT_NE(GameObject::Find("menu"), nullptr);
  // The empty trace proves that the menu was neither disabled nor destroyed: the builder's
  // exception came before any teardown.
  EXPECT_EQ(Joined(), "");
  // An index beyond the three entries is refused through the return value as well.
  EXPECT_FALSE(SceneManager::LoadScene(7));
}

TEST_F(SceneTest, TemplatesStayAsleepAndOutOfTheScene) {
  GameObject* t = Prefabs::BuildTemplate([] { return MakeRecorder("template")->gameObject(); });
  World::Frame(0.02);
  EXPECT_EQ(Joined(), "");
  EXPECT_TRUE(t->InTemplateSpace());
  EXPECT_EQ(GameObject::Find("template"), nullptr);
  GameObject* copy = Instantiate(t);
  EXPECT_FALSE(copy->InTemplateSpace());
  // These entries come from the copy, although they bear the template's name: the trace was still
  // empty after the frame above.
  EXPECT_EQ(Joined(), "template.Awake template.OnEnable");
}

}  // namespace enginetest
