// Level-scaled attributes, kill bounties per mode, and what a kill of an enemy ship pays, counts
// and reports.
#include <set>

#include "EnemyFixture.h"

namespace spacetd::test {
namespace {

// Checks the pay of a kill by comparing the player's static counters, the bots' purses and the
// death event. Bounty, LiveShip and StartMatch set up a bounty, a ship carrying it and a match;
// the mode must be set before the kill, because it decides who is paid and where. Campaign kills
// pay into the round counters, survival and match kills straight into the player's credits.
// Amounts are multiplied first and then cut down to whole numbers.
class KillRewardTest : public EnemyTest {
 protected:
  BountyProfile Bounty(int baseCredits, int randomCredits, int baseCrystals = 0, int randomCrystals = 0) {
    BountyProfile bounty;
    bounty.baseCredits = baseCredits;
    bounty.randomCredits = randomCredits;
    bounty.baseCrystals = baseCrystals;
    bounty.randomCrystals = randomCrystals;
    return bounty;
  }
  /// A live ship worth `scores` with the bounty, at full health.
  SpaceShip* LiveShip(const BountyProfile* bounty, int scores = 10) {
    SpaceShip* ship = MakeShip();
    // The ship holds a pointer, so the caller's bounty must outlive the kill. Null is allowed and
    // means no pay.
    ship->bountyProfile = bounty;
    ship->scores = scores;
    ship->gameObject()->SetActive(true);
    return ship;
  }
  // One hit far above the health of any ship made here, so a single call kills.
  static void Kill(SpaceShip& ship, EOwner by = EOwner::Player) { ship.AddDamage(by, EDamageType::Hit, 1e6f, nullptr); }
  /// A match hub with `count` bots.
  std::vector<IneBot*> StartMatch(ELobbyMode mode, int count) {
    engine::GameObject* object = engine::GameObject::Create("Match");
    auto* hub = object->AddComponent<LobbyManager>();
    LobbyManager::LobbyMode = mode;
    std::vector<IneBot*> bots;
    for (int i = 0; i < count; ++i) {
      bots.push_back(engine::GameObject::Create("Bot", object)->AddComponent<IneBot>());
      // Payouts reach the bots through this list, so they are entered by hand.
      hub->listIneBots.push_back(bots.back());
    }
    return bots;
  }
};

TEST_F(KillRewardTest, LevelAttributesGrowByLevelUnlessLimited) {
  struct Case {
    LevelAttr attr;
    int level;
    float expected;
  };
  // Unlimited values are base plus growth times level: 100 + 20 x 3 = 160, and a negative growth
  // lowers it, 8 - 0.5 x 4 = 6. With the limit flag set, each case here stays at its base of 100.
  const Case cases[] = {
      {{100, 20, false, 0}, 0, 100},  {{100, 20, false, 0}, 3, 160},  {{100, 20, true, 150}, 3, 100},
      {{100, 20, true, 100}, 7, 100}, {{100, 20, true, 50}, 3, 100},  {{8, -0.5f, false, 0}, 4, 6},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.attr.GetCurrentValue(c.level), c.expected) << "level " << c.level;
}

TEST_F(KillRewardTest, ActivationAppliesTheLevelButAnExplicitHullWins) {
  SpaceShip* ship = MakeShip();
  ship->hull = {100, 20, false, 0};
  ship->speed = {10, 2, false, 0};
  ship->SetLevel(3);
  // Set before activation, which must keep it and not write the level's hull over it.
  ship->SetHull(500);
  ship->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(ship->Hull, 500);
  EXPECT_FLOAT_EQ(ship->MaxHealth(), 500);
  EXPECT_FLOAT_EQ(ship->CurrentHealth(), 500);
  // The level's own value stays available: 100 + 20 x 3 = 160. Speed has no explicit value and
  // follows the level, 10 + 2 x 3 = 16.
  EXPECT_FLOAT_EQ(ship->GetHull(), 160);
  EXPECT_FLOAT_EQ(ship->Speed, 16);
}

TEST_F(KillRewardTest, PayoutsGoWhereTheirModePaysAndTruncate) {
  BountyProfile five = Bounty(5, 0, 2, 0);
  for (int i = 0; i < 3; ++i) five.GivePleasure();
  EXPECT_EQ(PlayerController::RoundCredits, 15);
  EXPECT_EQ(PlayerController::RoundCrystals, 6);
  EXPECT_EQ(PlayerController::Credits, 0);

  // A random bound of 1 draws only 0: 7 x 1.5 = 10.5 pays 10.
  Bounty(7, 1, 3, 1).GivePleasureDirect(1.5f);
  EXPECT_EQ(PlayerController::Credits, 10);
  // 3 x 1.5 = 4.5 crystals, cut to 4.
  EXPECT_EQ(PlayerController::Crystals, 4);

  // This way pays into the round: 7 x 0.5 = 3.5 is cut to 3 and joins the 15 already there.
  Bounty(7, 0).GivePleasureC2(0.5f);
  EXPECT_EQ(PlayerController::RoundCredits, 18);

  Bounty(10, 0).GivePleasureDirect(-1);
  EXPECT_EQ(PlayerController::Credits, 0);  // a negative multiplier takes money back
}

TEST_F(KillRewardTest, RandomExtrasStayBelowTheirBounds) {
  BountyProfile bounty = Bounty(3, 4);
  std::vector<IneBot*> bots = StartMatch(ELobbyMode::RuzeRidiva, 2);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    // The purses keep growing, so each payment is taken as a difference.
    int before = PlayerController::Credits;
    int botBefore = bots[0]->Credits;
    bounty.GivePleasureAsteroid(2);
    int paid = PlayerController::Credits - before;
    int botPaid = bots[0]->Credits - botBefore;
    seen.insert(paid);
    // The extra is drawn as 0 to 3 before doubling: (3 + 0) x 2 = 6 up to (3 + 3) x 2 = 12, so the
    // player's pay is even.
    EXPECT_TRUE(paid == 6 || paid == 8 || paid == 10 || paid == 12) << paid;
    EXPECT_GE(botPaid, 6);
    // A bot's pay may lie anywhere from 3 x 2 = 6 to just below (3 + 4) x 2 = 14.
    EXPECT_LE(botPaid, 13);
  }
  // Missing one of four values in 200 draws is practically impossible, so the full set must turn
  // up.
  EXPECT_EQ(seen, (std::set<int>{6, 8, 10, 12}));
}

TEST_F(KillRewardTest, MatchPayoutFollowsTheModeAndPaysTheBots) {
  std::vector<IneBot*> bots = StartMatch(ELobbyMode::StationFight, 2);
  BountyProfile ten = Bounty(10, 0, 4, 0);
  ten.GivePleasureNet();
  EXPECT_EQ(PlayerController::Credits, 0);
  // This mode pays neither the player nor the bots.
  EXPECT_EQ(bots[0]->Credits + bots[1]->Credits, 0);

  LobbyManager::LobbyMode = ELobbyMode::WarpGates_3;
  LobbyManager::ResourceMultiplier = 1.25f;
  ten.GivePleasureNet();
  EXPECT_EQ(PlayerController::Credits, 12);  // 12.5 truncated
  EXPECT_EQ(PlayerController::Crystals, 5);
  for (IneBot* bot : bots) {
    EXPECT_EQ(bot->Credits, 12);  // both bounds are 12
    EXPECT_EQ(bot->Crystals, 5);
  }

  LobbyManager::LobbyMode = ELobbyMode::RuzeRidiva;
  // This mode uses its own multiplier and not the 1.25 still set above: 10 x 2 = 20 on top of 12
  // gives 32.
  LobbyManager::CoopResourceMultiplier = 2;
  ten.GivePleasureNet();
  EXPECT_EQ(PlayerController::Credits, 32);
}

TEST_F(KillRewardTest, ACampaignKillCountsScoresAndPaysTheRoundGains) {
  BountyProfile bounty = Bounty(5, 0, 1, 0);
  SpaceShip* ship = LiveShip(&bounty, 10);
  std::vector<std::pair<EOwner, EOwner>> deaths;
  SpaceShip::OnDeath.Subscribe([&](EOwner type, EOwner by) { deaths.push_back({type, by}); });
  Kill(*ship);
  ship->AddDamage(EOwner::Player, EDamageType::Hit, 50, nullptr);  // after death: nothing more
  EXPECT_EQ(PlayerController::ShipsDestroyed, 1);
  EXPECT_EQ(PlayerController::Scores, 10);
  EXPECT_EQ(PlayerController::RoundScores, 10);
  EXPECT_EQ(PlayerController::RoundCredits, 5);
  EXPECT_EQ(PlayerController::RoundCrystals, 1);
  // Campaign pay waits in the round counters; the player's own credits do not move yet.
  EXPECT_EQ(PlayerController::Credits, 0);
  ASSERT_EQ(deaths.size(), 1u);
  // The event names the dead ship's type first and the killer second.
  EXPECT_EQ(deaths[0], std::make_pair(EOwner::Fighter, EOwner::Player));
  EXPECT_FALSE(ship->gameObject()->activeSelf());  // back to its pool
}

TEST_F(KillRewardTest, ASurvivalKillPaysTheBalanceAndScoresByAccuracy) {
  auto profile = std::make_shared<DifficultProfile>();
  profile->BountyMultiplier = 1.5f;
  profile->scoreMultiplier = 1.5f;
  // A selected profile is what makes this a survival kill, so it and the multipliers are in place
  // before the ship dies.
  DynamicSpawner::selectedProfile = profile;
  PlayerController::GoldMultiplier = 2;
  PlayerController::AmmoShots = 4;
  // Two hits in four shots turn into the score factor 1.25.
  PlayerController::AmmoHits = 2;  // accuracy 0.5
  BountyProfile bounty = Bounty(5, 0);
  Kill(*LiveShip(&bounty, 10));
  EXPECT_EQ(PlayerController::Scores, 18);  // 1.5 x 10 x 1.25 = 18.75
  EXPECT_EQ(PlayerController::RoundScores, 0);
  EXPECT_EQ(PlayerController::Credits, 15);  // 5 x 1.5 x 2
  EXPECT_EQ(PlayerController::RoundCredits, 0);
}

TEST_F(KillRewardTest, AMatchKillPaysByTheMatchAndAddsNoScore) {
  StartMatch(ELobbyMode::WarpGates_2, 0);
  BountyProfile bounty = Bounty(8, 0);
  Kill(*LiveShip(&bounty, 10));
  EXPECT_EQ(PlayerController::Credits, 8);
  // The ship was worth 10, yet a match kill leaves the score alone.
  EXPECT_EQ(PlayerController::Scores, 0);
  EXPECT_EQ(PlayerController::ShipsDestroyed, 1);
}

TEST_F(KillRewardTest, AShipWithoutBountyPaysNothingButStillCountsAndReports) {
  int events = 0;
  SpaceShip::OnDeath.Subscribe([&](EOwner, EOwner) { ++events; });
  Kill(*LiveShip(nullptr, 10));
  EXPECT_EQ(PlayerController::ShipsDestroyed, 1);
  // Without a bounty the ship's score is not paid either, though it is worth 10.
  EXPECT_EQ(PlayerController::Scores, 0);
  EXPECT_EQ(PlayerController::RoundCredits, 0);
  EXPECT_EQ(events, 1);
}

TEST_F(KillRewardTest, AFastDeathPaysAsTheCampaignWithoutTheEvent) {
  StartMatch(ELobbyMode::WarpGates_2, 0);  // not consulted
  BountyProfile bounty = Bounty(4, 0);
  SpaceShip* ship = LiveShip(&bounty, 10);
  ship->IsZazu = true;
  WaveSpawner::zorgsAmount = 1;
  int events = 0;
  SpaceShip::OnDeath.Subscribe([&](EOwner, EOwner) { ++events; });
  // Pays and scores at once but leaves the ship active, the zorgsAmount count unchanged and the
  // event silent.
  ship->FastDeath(100);
  EXPECT_EQ(PlayerController::RoundCredits, 4);
  EXPECT_EQ(PlayerController::Scores, 10);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(WaveSpawner::zorgsAmount, 1);
  EXPECT_TRUE(ship->gameObject()->activeSelf());
  Kill(*ship);
  EXPECT_EQ(WaveSpawner::zorgsAmount, 0);  // a real death counts the cube out once
  // Clearing the flag keeps a later death of the same pooled ship from lowering the count again.
  EXPECT_FALSE(ship->IsZazu);
}

}  // namespace
}  // namespace spacetd::test
