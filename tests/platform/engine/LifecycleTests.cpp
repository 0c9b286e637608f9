// Object lifecycle: wake, enable, start, update, disable and destroy in the order the game relies on.
#include <functional>

#include "EngineFixture.h"
#include "platform/engine/Prefabs.h"

namespace enginetest {

// Pins down when callbacks run and what happens to handles, poses and copies as objects are
// created, moved and destroyed. The table rows each run a small script and compare the joined
// trace with the expected order, while Holder supplies handles for the test of copying. The later
// tests cover which frame callbacks are called at all, and in what order. The last one lets
// objects disturb each other at random and compares two ways of finding the components to call.
class Holder : public Component {
  ENGINE_COMPONENT(Holder)
 public:
  Ref<Recorder> inside;
  Ref<GameObject> outside;
  Ref<Transform> part;
};

// Does what the fixture's MakeRecorder does, but as a free function, because the table's lambdas
// are not members of the fixture and cannot reach its protected one.
Recorder* MakeRecorderFree(const std::string& label, GameObject* parent = nullptr) {
  GameObject* go = parent ? GameObject::Create(label, parent) : GameObject::Create(label);
  return go->AddComponent<Recorder>(label);
}

struct LifecycleCase {
  const char* name;
  // Runs in a fresh world and may push markers such as "|" to divide the trace into stages.
  std::function<void()> act;
  // The whole trace joined by single spaces, so an extra or missing callback fails as well as a
  // wrong order.
  const char* expected;
};

class LifecycleTable : public EngineTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleTable, CallbackOrder) {
  GetParam().act();
  EXPECT_EQ(Joined(), GetParam().expected);
}

// The root is switched off before the recorder is added, so the recorder does not wake in the
// template and leaves nothing in the trace.
GameObject* InactiveTemplate() {
  return Prefabs::BuildTemplate([] {
    GameObject* root = GameObject::Create("T");
    root->SetActive(false);
    root->AddComponent<Recorder>("t");
    return root;
  });
}

INSTANTIATE_TEST_SUITE_P(
    Engine, LifecycleTable,
    ::testing::Values(
        LifecycleCase{"AddToActiveObjectWakesAndEnablesAtOnce",
                      [] {
                        MakeRecorderFree("a");
                        // Awake and OnEnable have run inside AddComponent by now; Start and Update
                        // wait for the frame.
                        Trace().push_back("|");
                        World::Frame(0.02);
                      },
                      "a.Awake a.OnEnable | a.Start a.Update"},
        LifecycleCase{"CopyOfInactiveTemplateWakesAtFirstActivation",
                      [] {
                        GameObject* copy = Instantiate(InactiveTemplate());
                        Trace().push_back(copy->activeSelf() ? "active" : "inactive");
                        // A frame passes over the inactive copy without waking it.
                        World::Frame(0.02);
                        Trace().push_back("|");
                        // The first activation wakes and enables; the second only enables, since
                        // Awake runs once. No frame follows, so Start does not appear.
                        copy->SetActive(true);
                        copy->SetActive(false);
                        copy->SetActive(true);
                      },
                      "inactive | t.Awake t.OnEnable t.OnDisable t.OnEnable"},
        LifecycleCase{"EnableAndDisableRunInsideSetActiveParentsFirst",
                      [] {
                        Recorder* p = MakeRecorderFree("p");
                        MakeRecorderFree("c", p->gameObject());
                        // Drops the callbacks from creating the two objects, as only the switching
                        // is of interest.
                        Trace().clear();
                        p->gameObject()->SetActive(false);
                        Trace().push_back("|");
                        p->gameObject()->SetActive(true);
                      },
                      "p.OnDisable c.OnDisable | p.OnEnable c.OnEnable"},
        LifecycleCase{"StartRunsOnceBeforeTheFirstUpdate",
                      [] {
                        Recorder* r = MakeRecorderFree("s");
                        Trace().clear();
                        // Switched off before any frame, so Start is still owed and the next frame
                        // adds nothing to the trace.
                        r->gameObject()->SetActive(false);
                        World::Frame(0.02);
                        Trace().push_back("|");
                        r->gameObject()->SetActive(true);
                        World::Frame(0.02);
                        // A second frame adds nothing: Start has run, and the recorder traces only
                        // its first Update.
                        World::Frame(0.02);
                      },
                      "s.OnDisable | s.OnEnable s.Start s.Update"},
        LifecycleCase{"DestroyWaitsForTheEndOfTheFrame",
                      [] {
                        Recorder* r = MakeRecorderFree("d");
                        // Uses up Start and the one traced Update, so that only the destruction is
                        // left to record.
                        World::Frame(0.02);
                        Trace().clear();
                        Destroy(r->gameObject());
                        // Destroy only marks the object, so it can still be reached here;
                        // OnDisable and OnDestroy come with the next frame.
                        Trace().push_back(r->gameObject() ? "alive" : "gone");
                        World::Frame(0.02);
                      },
                      "alive d.OnDisable d.OnDestroy"},
        LifecycleCase{"DisabledComponentIsNotEnabledWithItsObject",
                      [] {
                        Recorder* r = MakeRecorderFree("e");
                        r->SetEnabled(false);
                        // The component's own switch is off, so turning its object off and on
                        // calls nothing. Start also waits until the component is enabled again.
                        r->gameObject()->SetActive(false);
                        r->gameObject()->SetActive(true);
                        World::Frame(0.02);
                        Trace().push_back("|");
                        r->SetEnabled(true);
                        World::Frame(0.02);
                      },
                      "e.Awake e.OnEnable e.OnDisable | e.OnEnable e.Start e.Update"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, RefReadsNullOnceItsTargetIsDestroyed) {
  Recorder* r = MakeRecorder("x");
  // A Ref is a handle that is looked up when read, so it can turn null where a raw pointer would
  // dangle.
  Ref<Recorder> ref = r;
  Ref<GameObject> objectRef = r->gameObject();
  Destroy(r->gameObject());
  EXPECT_TRUE(ref);  // still there until the frame ends
  World::Frame(0.02);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(objectRef);
  // A new object reusing the slot does not revive the old handle.
  MakeRecorder("y");
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(EngineTest, CopyRemapsHandlesInsideTheTreeAndKeepsOutsideOnes) {
  GameObject* outside = GameObject::Create("Outside");
  GameObject* root = GameObject::Create("Root");
  Recorder* child = MakeRecorder("child", root);
  auto* holder = root->AddComponent<Holder>();
  // `inside` and `part` point into the tree being copied and `outside` does not; the copy must
  // treat the two kinds differently.
  holder->inside = child;
  holder->outside = outside;
  holder->part = child->transform();

  GameObject* copy = Instantiate(root, Vector3(1, 2, 3), Quat::Identity);
  auto* copiedHolder = copy->GetComponent<Holder>();
  ASSERT_NE(copiedHolder, nullptr);
  ASSERT_TRUE(copiedHolder->inside);
  EXPECT_NE(copiedHolder->inside.Get(), child);
  // The handle now leads to the copied child, whose parent is the copied root.
  EXPECT_EQ(copiedHolder->inside->gameObject()->parent(), copy);
  // A target outside the tree has no copy, so the handle still names the original.
  EXPECT_EQ(copiedHolder->outside.Get(), outside);
  EXPECT_EQ(copiedHolder->part.Get(), &copiedHolder->inside->gameObject()->transform());
  EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));
  EXPECT_EQ(copy->transform().childCount(), 1);
  // The copy's components are fresh: the source's flags are not carried over.
  EXPECT_TRUE(copiedHolder->IsAwake());
}

TEST_F(EngineTest, DestroyingAnObjectDestroysItsChildrenAndDetachesFromItsParent) {
  Recorder* parent = MakeRecorder("p");
  Recorder* child = MakeRecorder("c", parent->gameObject());
  Ref<Recorder> childRef = child;
  // Takes effect at once, so no frame is needed before the checks.
  DestroyImmediate(parent->gameObject());
  EXPECT_FALSE(childRef);
  EXPECT_EQ(World::ActiveScene()->GetRootGameObjects().size(), 0u);
}

TEST_F(EngineTest, ReparentingKeepsWorldPoseOrLocalPose) {
  GameObject* a = GameObject::Create("A");
  a->transform().SetPosition({10, 0, 0});
  a->transform().SetRotation(Quat::Euler(0, 90, 0));
  GameObject* b = GameObject::Create("B");
  b->transform().SetPosition({0, 0, 5});

  // With `true` the world pose stays and the local one is worked out anew, so B remains at (0, 0,
  // 5) though its parent stands at x = 10.
  b->transform().SetParent(&a->transform(), true);
  EXPECT_NEAR(glm::distance(b->transform().position(), Vector3(0, 0, 5)), 0, 1e-4);
  b->transform().SetParent(nullptr, true);
  // Without a parent, local and world position are the same, so this sets up a known local offset
  // for the next step.
  b->transform().SetLocalPosition({0, 0, 1});
  // With `false` the local pose stays and the object moves: (0, 0, 1) turned by 90 degrees becomes
  // (1, 0, 0), plus the parent's 10 makes 11.
  b->transform().SetParent(&a->transform(), false);
  // Local (0,0,1) under a parent turned 90 degrees about y is one unit to the parent's right.
  EXPECT_NEAR(glm::distance(b->transform().position(), Vector3(11, 0, 0)), 0, 1e-4);
  EXPECT_EQ(b->transform().GetSiblingIndex(), 0);
  EXPECT_EQ(a->transform().Find("B"), &b->transform());
}

TEST_F(EngineTest, ParentingUnderAnInactiveParentDisablesTheChild) {
  GameObject* inactive = GameObject::Create("Off");
  inactive->SetActive(false);
  Recorder* r = MakeRecorder("r");
  // Removes Awake and OnEnable from creation, so the one expected entry can only come from
  // SetParent.
  Trace().clear();
  r->transform()->SetParent(&inactive->transform());
  EXPECT_FALSE(r->gameObject()->activeInHierarchy());
  EXPECT_EQ(Joined(), "r.OnDisable");
}

TEST_F(EngineTest, ComponentsUpdateInCreationOrder) {
  std::vector<std::string> order;
  struct Named : Component {
    ENGINE_COMPONENT(Named)
   public:
    std::vector<std::string>* out = nullptr;
    std::string id;
    void Update() override { out->push_back(id); }
  };
  for (const char* id : {"1", "2", "3"}) {
    // AddComponent wakes the component before `out` is set; that does no harm because `out` is
    // first used in Update, during the frame.
    auto* n = GameObject::Create(id)->AddComponent<Named>();
    n->out = &order;
    n->id = id;
  }
  World::Frame(0.02);
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));
}

// The frame passes call only what a class declares, itself or through a base below Component;
// a name it overloads counts as declared.
TEST_F(EngineTest, OnlyThePerFrameCallbacksAClassDeclaresAreCalled) {
  struct Late : Component {
    ENGINE_COMPONENT(Late)
   public:
    std::vector<std::string>* out = nullptr;
    void LateUpdate() override { out->push_back("late " + gameObject()->name); }
  };
  struct LateChild : Late {
    // Declares no callback of its own; LateUpdate must be found through its base.
    ENGINE_COMPONENT(LateChild)
  };
  struct Overloaded : Component {
    ENGINE_COMPONENT(Overloaded)
   public:
    std::vector<std::string>* out = nullptr;
    void Update() override { out->push_back("update " + gameObject()->name); }
    // The overload makes the bare name Update ambiguous, and the class must still count as
    // declaring it.
    void Update(int) {}
  };
  // The mask of callbacks is known at compile time, so a wrong answer stops the build. Holder
  // declares none and gets 0.
  static_assert(FrameCallsOf<Holder>() == 0);
  static_assert(FrameCallsOf<Late>() == Component::kLateUpdateCall);
  static_assert(FrameCallsOf<LateChild>() == Component::kLateUpdateCall);
  static_assert((FrameCallsOf<Overloaded>() & Component::kUpdateCall) != 0);

  std::vector<std::string> out;
  GameObject::Create("quiet")->AddComponent<Holder>();
  GameObject::Create("a")->AddComponent<LateChild>()->out = &out;
  GameObject::Create("b")->AddComponent<Overloaded>()->out = &out;
  GameObject::Create("c")->AddComponent<Late>()->out = &out;
  World::Frame(0.02);
  // The Update pass finishes before the LateUpdate pass begins, so b comes before a although it
  // was created later; within a pass creation order holds.
  EXPECT_EQ(out, (std::vector<std::string>{"update b", "late a", "late c"}));
}

}  // namespace enginetest

namespace enginetest {

// Objects that switch each other on and off, disable, destroy and copy one another from inside
// their own callbacks, before and after themselves in creation order: the list of active
// components must call exactly what a walk over every component calls, in the same order.
class Churner : public Component {
  ENGINE_COMPONENT(Churner)
 public:
  std::vector<std::string>* out = nullptr;
  // Handles, because entries are destroyed during the run and must then read null. Copies are
  // appended and nothing is removed.
  std::vector<Ref<GameObject>>* others = nullptr;
  // One sequence shared by all churners, so a single call missing or out of order changes every
  // roll after it and the two logs drift apart.
  uint32_t* seed = nullptr;
  int id = 0;
  uint32_t Next() {
    *seed = *seed * 1664525u + 1013904223u;
    // Drops the low 8 bits, which repeat with short periods in a generator of this kind.
    return *seed >> 8;
  }
  void Act(const char* phase) {
    // Logged first, so the call is on record whatever it then does.
    out->push_back(std::string(phase) + std::to_string(id));
    // Of 16 values, 0 to 3 toggle the target, 4 flips its component, 5 copies it, 6 and 7 destroy
    // it now or later, and the rest do nothing.
    uint32_t roll = Next() % 16;
    GameObject* target = (*others)[Next() % others->size()].Get();
    // Both numbers have been drawn by now, so a call takes the same share of the sequence even
    // when it does nothing. An object never picks itself as target.
    if (!target || target == gameObject()) return;
    if (roll < 4) {
      target->SetActive(!target->activeSelf());
    } else if (roll == 4) {
      if (auto* c = target->GetComponent<Churner>()) c->SetEnabled(!c->enabled());
    } else if (roll == 5 && others->size() < 200) {
      GameObject* copy = Instantiate(target);
      // Gives the copy an id of its own, so its calls stand apart from its source's. With 120
      // entries in the list the first copy is 1120, and the growing list keeps later ids distinct.
      if (auto* c = copy->GetComponent<Churner>()) c->id = 1000 + static_cast<int>(others->size());
      others->push_back(copy);
    } else if (roll == 6) {
      DestroyImmediate(target);
    } else if (roll == 7) {
      Destroy(target);
    }
  }
  void FixedUpdate() override { Act("F"); }
  void Update() override { Act("U"); }
  void LateUpdate() override { Act("L"); }
};

TEST_F(EngineTest, TheActiveListCallsWhatAWalkOverEveryComponentCalls) {
  // Plays the same script from the same seed, either walking every component or using the active
  // list, and returns the log of calls.
  auto play = [](bool walkEverything) {
    World::Reset();
    World::SetWalkEveryComponent(walkEverything);
    std::vector<std::string> out;
    std::vector<Ref<GameObject>> others;
    uint32_t seed = 12345;
    for (int i = 0; i < 120; ++i) {
      GameObject* go = GameObject::Create("c" + std::to_string(i));
      auto* c = go->AddComponent<Churner>();
      c->out = &out;
      c->others = &others;
      c->seed = &seed;
      c->id = i;
      // Every third object starts inactive, so objects also join the active list for the first
      // time during the run.
      if (i % 3 == 0) go->SetActive(false);
      others.push_back(go);
    }
    for (int frame = 0; frame < 60; ++frame) World::Frame(frame % 2 ? 0.03 : 0.015);
    World::SetWalkEveryComponent(false);
    // The components point at this lambda's local log, list and seed, so they must be gone before
    // it returns.
    World::Reset();
    return out;
  };
  std::vector<std::string> walked = play(true);
  std::vector<std::string> listed = play(false);
  // Two empty logs would be equal too; this makes sure that plenty really happened.
  EXPECT_GT(walked.size(), 1000u);
  EXPECT_EQ(listed, walked);
}

}  // namespace enginetest
