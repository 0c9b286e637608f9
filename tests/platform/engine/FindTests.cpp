// Finding components by type after misses, and the active state components read from their owner.
#include "EngineFixture.h"

namespace enginetest {
namespace {

class Sought : public Component {
  ENGINE_COMPONENT(Sought)
};
class SoughtKind : public Sought {
  ENGINE_COMPONENT(SoughtKind)
};
class Elsewhere : public Component {
  ENGINE_COMPONENT(Elsewhere)
};

// A look-up that found nothing must still see what appears after it: a first instance of the
// class, a derived class never seen before, one coming back after the last was destroyed, an
// inactive one being activated. And it finds the first in creation order, as a plain walk does.
TEST_F(EngineTest, FindingAfterAMissSeesWhatAppearsLater) {
  GameObject::Create("other")->AddComponent<Elsewhere>();
  EXPECT_EQ(World::FindObjectOfType<Sought>(), nullptr);
  EXPECT_EQ(World::FindObjectOfType<Sought>(true), nullptr);
  EXPECT_TRUE(World::FindObjectsOfType<Sought>().empty());

  auto* kind = GameObject::Create("kind")->AddComponent<SoughtKind>();
  EXPECT_EQ(World::FindObjectOfType<Sought>(), kind);
  EXPECT_EQ(World::FindObjectOfType<SoughtKind>(), kind);
  EXPECT_EQ(World::FindObjectOfType<Elsewhere>()->gameObject()->name, "other");

  auto* plain = GameObject::Create("plain")->AddComponent<Sought>();
  EXPECT_EQ(World::FindObjectsOfType<Sought>(), (std::vector<Sought*>{kind, plain}));
  EXPECT_EQ(World::FindObjectsOfType<SoughtKind>(), std::vector<SoughtKind*>{kind});

  DestroyImmediate(kind->gameObject());
  DestroyImmediate(plain->gameObject());
  EXPECT_EQ(World::FindObjectOfType<Sought>(), nullptr);
  GameObject* back = GameObject::Create("back");
  back->SetActive(false);
  auto* again = back->AddComponent<Sought>();
  EXPECT_EQ(World::FindObjectOfType<Sought>(), nullptr);
  EXPECT_EQ(World::FindObjectOfType<Sought>(true), again);
  back->SetActive(true);
  EXPECT_EQ(World::FindObjectOfType<Sought>(), again);

  World::Reset();
  EXPECT_EQ(World::FindObjectOfType<Sought>(true), nullptr);
  auto* fresh = GameObject::Create("fresh")->AddComponent<Sought>();
  EXPECT_EQ(World::FindObjectOfType<Sought>(), fresh);
}

TEST_F(EngineTest, ComponentsFollowTheirOwnersActiveState) {
  GameObject* parent = GameObject::Create("parent");
  Recorder* child = MakeRecorder("child", parent);
  EXPECT_TRUE(child->isActiveAndEnabled());
  parent->SetActive(false);
  EXPECT_FALSE(child->isActiveAndEnabled());
  auto* late = child->gameObject()->AddComponent<Recorder>("late");
  EXPECT_FALSE(late->isActiveAndEnabled());
  GameObject* copy = Instantiate(parent);
  EXPECT_FALSE(copy->transform().GetChild(0)->gameObject()->GetComponent<Recorder>()->isActiveAndEnabled());
  parent->SetActive(true);
  EXPECT_TRUE(child->isActiveAndEnabled());
  EXPECT_TRUE(late->isActiveAndEnabled());
  copy->SetActive(true);
  EXPECT_TRUE(copy->transform().GetChild(0)->gameObject()->GetComponent<Recorder>()->isActiveAndEnabled());
  child->SetEnabled(false);
  EXPECT_FALSE(child->isActiveAndEnabled());
  Destroy(late);
  EXPECT_FALSE(late->isActiveAndEnabled());
}

}  // namespace
}  // namespace enginetest
