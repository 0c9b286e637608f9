// Health: damage, the single death, the two events, and the byte and 16-bit network forms.
#include <cstdint>

#include "CombatFixture.h"

namespace spacetd::test {
namespace {

class ZHealthTest : public CombatTest {
 protected:
  // Builds the health while inactive, so that enabling fills it to the given maximum. The listener
  // is added last, which keeps that first fill out of `factors`; they hold just what the test
  // causes.
  ZHealth* Make(float maxHealth, bool destroyOnDeath = false, bool disableOnDeath = false) {
    engine::GameObject* object = engine::GameObject::Create("Ship");
    object->SetActive(false);
    auto* health = object->AddComponent<ZHealth>();
    health->maxHealth = maxHealth;
    health->destroyOnDeath = destroyOnDeath;
    health->disableOnDeath = disableOnDeath;
    object->SetActive(true);
    health->OnHealthChanged.Subscribe([this](ZHealth*, float factor) { factors.push_back(factor); });
    return health;
  }
  std::vector<float> factors;
};

/// Counts deaths.
class CountedHealth : public ZHealth {
  ENGINE_COMPONENT(CountedHealth)
 public:
  int deaths = 0;
  bool lastNuclear = false;
  // The arguments are kept as well as the count, so a second death from a nuclear hit would show
  // in both fields.
  void OnKilled(bool nuclear) override {
    ++deaths;
    lastNuclear = nuclear;
  }
};

TEST_F(ZHealthTest, AHitReportsTheNewHealthAndItsFactor) {
  ZHealth* health = Make(200);
  health->SetHealth(150);
  // SetHealth raises the change event too, so its factor of 0.75 has to go before the hit's own
  // report is counted.
  factors.clear();
  // The return value tells whether this hit killed: 150 - 49.5 leaves 100.5, so it is false. The
  // factor is 100.5 / 200 = 0.5025, which the byte form gives as 50.
  EXPECT_FALSE(health->AddDamage(EOwner::Player, EDamageType::Hit, 49.5f, nullptr));
  EXPECT_FLOAT_EQ(health->CurrentHealth(), 100.5f);
  EXPECT_EQ(health->PercentHealth(), 50);
  ASSERT_EQ(factors.size(), 1u);
  EXPECT_FLOAT_EQ(factors[0], 0.5025f);
  EXPECT_EQ(health->lastDamage(), 0.0f);  // a surviving hit records nothing
}

TEST_F(ZHealthTest, OnlyTheFirstLethalHitKillsAndLaterOnesOnlyRecordThemselves) {
  engine::GameObject* object = engine::GameObject::Create("Ship");
  auto* health = object->AddComponent<CountedHealth>();
  // With both flags off the object outlives its death and can take the second hit.
  health->destroyOnDeath = health->disableOnDeath = false;
  EXPECT_TRUE(health->AddDamage(EOwner::Player, EDamageType::Hit, 100, nullptr));  // exactly to 0
  EXPECT_TRUE(health->DeathTriggered());
  // The dead ship refuses the hit but overwrites the record of the last damage, owner and type.
  // Its health stays at 0 instead of dropping to -7.
  EXPECT_FALSE(health->AddDamage(EOwner::Frigate, EDamageType::Nuclear, 7, nullptr));
  EXPECT_EQ(health->deaths, 1);
  EXPECT_FALSE(health->lastNuclear);
  EXPECT_EQ(health->lastDamage(), 7.0f);
  EXPECT_EQ(health->LastDamageOwner(), EOwner::Frigate);
  EXPECT_EQ(health->LastDamageType(), EDamageType::Nuclear);
  EXPECT_EQ(health->CurrentHealth(), 0.0f);
}

TEST_F(ZHealthTest, DeathDeactivatesThenDestroysByTheFlags) {
  struct Case {
    bool destroy, disable, activeAfter, existsAfterFrame;
  };
  // Deactivation shows at once, destruction only after a frame. So a ship with destroy alone is
  // still active right after the killing hit and gone one frame later.
  for (const Case& c : {Case{true, true, false, false}, Case{false, true, false, true}, Case{false, false, true, true},
                        Case{true, false, true, false}}) {
    ZHealth* health = Make(10, c.destroy, c.disable);
    // Held as a Ref because `health` may no longer be used once the frame has destroyed the
    // object, while a Ref can still be tested.
    engine::Ref<engine::GameObject> object = health->gameObject();
    EXPECT_TRUE(health->AddDamage(EOwner::Player, EDamageType::Hit, 20, nullptr));
    EXPECT_EQ(object->activeSelf(), c.activeAfter);
    // A frame of zero length is enough to carry out a pending destruction.
    engine::World::Frame(0.0);
    EXPECT_EQ(static_cast<bool>(object), c.existsAfterFrame) << c.destroy << c.disable;
  }
}

TEST_F(ZHealthTest, ImmortalsIgnoreDamageSilently) {
  ZHealth* health = Make(50);
  health->isImmortal = true;
  EXPECT_FALSE(health->AddDamage(EOwner::Boss, EDamageType::Explosion, 1000, nullptr));
  EXPECT_EQ(health->CurrentHealth(), 50.0f);
  // An ignored hit raises no change event at all, not even one with an unchanged factor.
  EXPECT_TRUE(factors.empty());
}

TEST_F(ZHealthTest, SetHealthClampsAtTheTopAndNeverKills) {
  ZHealth* health = Make(80);
  health->SetHealth(500);
  EXPECT_EQ(health->CurrentHealth(), 80.0f);
  health->SetHealth(0);
  EXPECT_FALSE(health->DeathTriggered());
  // The factor comes from the clamped value: 80 / 80 = 1 and not 500 / 80. Reaching 0 this way is
  // reported but does not trigger death, which belongs to AddDamage.
  EXPECT_EQ(factors, (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(ZHealthTest, AMirrorKeptAliveComesBackButStaysDeadUntilEnabledAgain) {
  ZHealth* health = Make(100);
  EXPECT_TRUE(health->AddDamage(EOwner::Player, EDamageType::Hit, 150, nullptr));
  // Setting the health restores the number but leaves the death flag up, so a mirror can show 60
  // and still count as dead. Enabling clears the flag and refills.
  health->SetHealth(60);
  EXPECT_EQ(health->CurrentHealth(), 60.0f);
  EXPECT_TRUE(health->DeathTriggered());
  health->gameObject()->SetActive(false);
  health->gameObject()->SetActive(true);
  EXPECT_FALSE(health->DeathTriggered());
  EXPECT_EQ(health->CurrentHealth(), 100.0f);
}

TEST_F(ZHealthTest, EnablingRefillsOnlyWhenAskedAndTellsTheRefill) {
  ZHealth* health = Make(40);
  int refills = 0;
  // Subscribed after Make has enabled the ship, so that first fill is not counted.
  health->OnHealthInitiated.Subscribe([&](ZHealth*, float factor) {
    ++refills;
    EXPECT_EQ(factor, 1.0f);
  });
  health->AddDamage(EOwner::Player, EDamageType::Hit, 30, nullptr);
  health->gameObject()->SetActive(false);
  health->gameObject()->SetActive(true);
  EXPECT_EQ(health->CurrentHealth(), 40.0f);
  // From here enabling keeps the remaining 40 - 30 = 10, and the refill event stays silent: the
  // count is still 1 at the end.
  health->resetHealthOnEnable = false;
  health->AddDamage(EOwner::Player, EDamageType::Hit, 30, nullptr);
  health->gameObject()->SetActive(false);
  health->gameObject()->SetActive(true);
  EXPECT_EQ(health->CurrentHealth(), 10.0f);
  EXPECT_EQ(refills, 1);
}

TEST_F(ZHealthTest, NetworkFormsConvertBothWays) {
  ZHealth* health = Make(250);
  health->SetPercentHealth(37);
  // 37 percent of 250 is 92.5, which the whole-number form gives as 92.
  EXPECT_FLOAT_EQ(health->CurrentHealth(), 92.5f);
  EXPECT_EQ(health->PercentHealth(), 37);
  EXPECT_EQ(health->CurrentHealth2(), 92);
  health->SetCurrentHealth2(-5);
  // The 16-bit form is signed and its setter has no floor, so a health below zero survives the
  // trip.
  EXPECT_EQ(health->CurrentHealth(), -5.0f);
}

// The forms are a byte and a 16-bit integer: values outside them are held at the ends rather
// than wrapping round into a healthy-looking number.
TEST_F(ZHealthTest, NetworkFormsHoldAtTheirEndsInsteadOfWrapping) {
  struct Case {
    float health;
    uint8_t percent;
    int16_t whole;
  };
  for (const Case& c : {Case{-10, 0, -10}, Case{300, 255, 300}, Case{40000, 255, 32767}, Case{-40000, 0, -32768}}) {
    // Values above 100 have to come through damage, because SetHealth would clamp them to the
    // maximum: 300 is reached with damage of 100 - 300 = -200.
    ZHealth* health = Make(100);
    // Negative damage heals without a cap; SetHealth has no lower bound.
    if (c.health > 100)
      health->AddDamage(EOwner::Player, EDamageType::Hit, 100 - c.health, nullptr);
    else
      health->SetHealth(c.health);
    // At a maximum of 100 the health equals its percentage. Wrapped into a byte, 300 would read as
    // 44 and -10 as 246; in 16 bits 40000 would read as -25536.
    EXPECT_EQ(health->PercentHealth(), c.percent) << c.health;
    EXPECT_EQ(health->CurrentHealth2(), c.whole) << c.health;
  }
}

}  // namespace
}  // namespace spacetd::test
