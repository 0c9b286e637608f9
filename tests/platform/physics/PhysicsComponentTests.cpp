// Colliders and bodies on objects: queries report the struck object and its root, bodies move
// by the fixed step, and contacts and triggers reach the components on both sides.
#include <gtest/gtest.h>

#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/physics/Physics.h"

namespace {

using namespace engine;

// Builds small scenes in the shared World and checks what physics reports about them, through
// queries, callbacks and body velocities. The fixture resets that World before and after each
// test, because objects and colliders live in static state that would otherwise leak into the next
// test. Sphere() puts a collider on a new object; the tests then move transforms, advance time
// with World::StepFixed and read ray hits, overlaps, velocities or the entries a ContactLog has
// gathered.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { World::Reset(); }
  void TearDown() override { World::Reset(); }

  static SphereCollider* Sphere(const char* name, Vector3 at, float radius, int layer = 0, GameObject* parent = nullptr) {
    GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
    go->SetLayer(layer);
    // The position is a world position even under a parent: Hull, at z 20 below a ship at z 20, is
    // hit at 19 and not at 39.
    go->transform().SetPosition(at);
    auto* c = go->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    return c;
  }
};

TEST_F(PhysicsTest, NearestHitOnTheMaskAndTheStruckObjectsRoot) {
  GameObject* ship = GameObject::Create("Ship");
  ship->transform().SetPosition({0, 0, 20});
  Sphere("Hull", {0, 0, 20}, 1, 8, ship);
  Sphere("Near", {0, 0, 10}, 1, 3);
  Sphere("Far", {0, 0, 30}, 1, 8);

  RaycastResult hit;
  // The mask lets the ray pass Near on layer 3, so it meets Hull at 20 - 1 = 19. Far shares Hull's
  // layer but lies behind it.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1u << 8));
  EXPECT_EQ(hit.gameObject()->name, "Hull");
  EXPECT_EQ(hit.root()->gameObject(), ship);
  EXPECT_NEAR(hit.distance, 19, 1e-3);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.gameObject()->name, "Near");
  // Near's surface starts at z 9, so a ray of length 5 ends before it.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 5));
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsAndLeaveWithThem) {
  SphereCollider* s = Sphere("Mover", {0, 0, 10}, 1);
  RaycastResult hit;
  s->transform()->SetPosition({0, 0, 50});
  World::StepFixed(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 49, 1e-3);
  // No step runs after this: an inactive object's collider must be gone from queries at once.
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
}

TEST_F(PhysicsTest, OverlapListsEveryColliderTouchingTheSphere) {
  GameObject* ship = GameObject::Create("Ship");
  Sphere("A", {1, 0, 0}, 0.5f, 0, ship);
  Sphere("B", {-1, 0, 0}, 0.5f, 0, ship);
  Sphere("Outside", {5, 0, 0}, 0.5f);
  // A and B reach in to 0.5 from the origin and count; Outside gets no closer than 4.5.
  auto found = Physics::OverlapSphere({0, 0, 0}, 1);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->transform()->root()->gameObject(), ship);
  EXPECT_EQ(found[1]->transform()->root()->gameObject(), ship);
}

// Keeps enter and exit callbacks as text in the order they arrive, so that one comparison checks
// both content and order. Stays repeat with every step and are only counted.
class ContactLog : public Component {
  ENGINE_COMPONENT(ContactLog)
 public:
  std::vector<std::string> events;
  void OnCollisionEnter(const Collision& c) override { events.push_back("enter " + c.gameObject->name); }
  void OnCollisionExit(const Collision& c) override { events.push_back("exit " + c.gameObject->name); }
  void OnTriggerEnter(Collider& other) override { events.push_back("trigger enter " + other.gameObject()->name); }
  void OnTriggerStay(Collider&) override { ++stays; }
  void OnTriggerExit(Collider& other) override { events.push_back("trigger exit " + other.gameObject()->name); }
  int stays = 0;
};

TEST_F(PhysicsTest, TriggersEnterStayAndExitOnBothSides) {
  SphereCollider* zone = Sphere("Zone", {0, 0, 0}, 2);
  zone->SetTrigger(true);
  auto* zoneLog = zone->gameObject()->AddComponent<ContactLog>();
  SphereCollider* ship = Sphere("Ship", {0, 0, 10}, 0.5f);
  auto* body = ship->gameObject()->AddComponent<Rigidbody>();
  body->isKinematic = true;
  auto* shipLog = ship->gameObject()->AddComponent<ContactLog>();

  ship->transform()->SetPosition({0, 0, 1});
  // The ship at z 1 lies inside the zone of radius 2. The first step gives Enter and the other two
  // give Stay, hence the count of 2 below.
  World::StepFixed(3);
  ship->transform()->SetPosition({0, 0, 10});
  // The step that finds the ship outside gives Exit and no further Stay.
  World::StepFixed(1);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"trigger enter Ship", "trigger exit Ship"}));
  EXPECT_EQ(shipLog->events, (std::vector<std::string>{"trigger enter Zone", "trigger exit Zone"}));
  EXPECT_EQ(zoneLog->stays, 2);
}

TEST_F(PhysicsTest, MovingBodiesCollideAndArePushedApart) {
  SphereCollider* wall = Sphere("Wall", {0, 0, 5}, 1);
  auto* wallLog = wall->gameObject()->AddComponent<ContactLog>();
  SphereCollider* ball = Sphere("Ball", {0, 0, 0}, 1);
  auto* body = ball->gameObject()->AddComponent<Rigidbody>();
  body->velocity = {0, 0, 10};
  // The surfaces meet when the ball's centre reaches 5 - 1 - 1 = 3, which is where the limit of
  // 3.01 comes from.
  World::StepFixed(30);
  EXPECT_EQ(wallLog->events.front(), "enter Ball");
  EXPECT_LT(ball->transform()->position().z, 3.01f);  // never passes into the wall
  // Moving the ball back is not enough: its speed into the wall has to be taken away too.
  EXPECT_LE(body->velocity.z, 1e-3f);
}

TEST_F(PhysicsTest, DragPushAndExplosionRules) {
  auto* body = GameObject::Create("Body")->AddComponent<Rigidbody>();
  body->mass = 4;
  body->drag = 1;
  body->AddForce({0, 0, 10}, EForceMode::Acceleration);  // mass does not matter for a push
  World::StepFixed(1);
  float dt = Time::fixedDeltaTime();
  // The push adds 10 * dt whatever the mass, where a plain force would add 10 / 4 * dt. Drag 1
  // then divides the speed by 1 + 1 * dt.
  EXPECT_NEAR(body->velocity.z, 10 * dt / (1 + dt), 1e-5);

  body->velocity = {0, 0, 0};
  body->AddExplosionForce(100, {0, 0, -20}, 10, 0, EForceMode::Impulse);
  EXPECT_EQ(body->velocity, Vector3(0, 0, 0));  // beyond the radius: nothing
  body->AddExplosionForce(100, {0, 0, -5}, 10, 0, EForceMode::Impulse);
  EXPECT_GT(body->velocity.z, 0);
}

// The body a collider reports follows bodies added and destroyed and the collider's moves to
// other parents, and a copy reports its own.
TEST_F(PhysicsTest, TheAttachedBodyFollowsTheHierarchy) {
  GameObject* first = GameObject::Create("First");
  GameObject* second = GameObject::Create("Second");
  SphereCollider* part = Sphere("Part", {0, 0, 0}, 1, 0, first);
  EXPECT_EQ(part->attachedRigidbody(), nullptr);
  auto* body = first->AddComponent<Rigidbody>();
  EXPECT_EQ(part->attachedRigidbody(), body);
  // The lookup must change with the parent at once; no step or frame runs before the next line.
  part->transform()->SetParent(&second->transform());
  EXPECT_EQ(part->attachedRigidbody(), nullptr);
  auto* other = second->AddComponent<Rigidbody>();
  EXPECT_EQ(part->attachedRigidbody(), other);

  // The copied collider has to find the body copied with it, not the one on the original.
  GameObject* copy = Instantiate(second);
  auto* copiedPart = copy->transform().GetChild(0)->gameObject()->GetComponent<SphereCollider>();
  EXPECT_EQ(copiedPart->attachedRigidbody(), copy->GetComponent<Rigidbody>());
  // The body stops being reported as soon as it is destroyed, and the frame below must not bring
  // it back.
  Destroy(other);
  EXPECT_EQ(part->attachedRigidbody(), nullptr);
  World::Frame(0.02);
  EXPECT_EQ(part->attachedRigidbody(), nullptr);
  EXPECT_EQ(copiedPart->attachedRigidbody(), copy->GetComponent<Rigidbody>());
}

}  // namespace
