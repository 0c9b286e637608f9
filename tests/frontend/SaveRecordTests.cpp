// The saved records: the compact byte form of a turret, and the copies the game takes of records.
#include <gtest/gtest.h>

#include "core/CampaignState.h"
#include "core/Notifier.h"
#include "core/PlayerState.h"
#include "core/TurretState.h"
#include "core/TurretState2.h"

namespace spacetd::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A skin's position here, counted from one, is what travels in the byte form: Red is 1, Gold 2,
// Camo 3, and 0 means no skin. Reordering the list changes the expected bytes below.
const std::vector<std::string> kSkins = {"Red", "Gold", "Camo"};

// Fields other than the levels keep their defaults, so a turret made here has no skin and takes
// the short six-byte form.
TurretState WithLevels(std::array<int, TurretState::kLevelCount> levels) {
  TurretState state;
  state.SetLevels(levels);
  return state;
}

TEST(TurretStateBytes, LevelsTravelTwoToAByteLowNibbleFirst) {
  TurretState state = WithLevels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  state.isEnabled = true;
  state.turretName = "Hydra";
  state.slotId = 2;
  Bytes bytes = state.ToByteArray(kSkins);
  // Five bytes hold the ten levels and the sixth holds the skin. Levels 1 and 2 become 0x21, with
  // the second level in the high nibble, and 9 and 10 become 0xA9. The last byte is 0 because no
  // skin is set, and no colour bytes follow.
  EXPECT_EQ(bytes, (Bytes{0x21, 0x43, 0x65, 0x87, 0xA9, 0x00}));

  std::optional<TurretState> read = TurretState::FromByteArray(bytes, kSkins);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Levels(), state.Levels());
  // The receiver keeps its own turret: name, slot and enabled flag do not travel.
  EXPECT_FALSE(read->isEnabled);
  EXPECT_FALSE(read->turretName);
  EXPECT_EQ(read->slotId, 0);
  EXPECT_FALSE(read->skinName);
}

TEST(TurretStateBytes, LevelsPastFourBitsAreClampedNotSpilledIntoTheirNeighbour) {
  // A nibble holds 0 to 15, so 16 is stored as 15 and -1 as 0. The pair 16, 0 gives 0x0F, and the
  // pair -1, 15 gives 0xF0.
  Bytes bytes = WithLevels({16, 0, -1, 15, 0, 0, 0, 0, 0, 0}).ToByteArray(kSkins);
  EXPECT_EQ(bytes[0], 0x0F);
  EXPECT_EQ(bytes[1], 0xF0);
}

TEST(TurretStateBytes, ASkinTravelsAsItsPlaceInTheCatalogueWithItsColours) {
  TurretState state = WithLevels({});
  state.skinName = "Gold";
  state.useColor = true;
  state.skinColor = SerializableColor::FromColor({1, 0.5f, 0, 0.25f});
  state.emissionColor = SerializableColor::FromColor({0, 0, 0, 1});
  Bytes bytes = state.ToByteArray(kSkins);
  // The sixth byte joins the useColor flag, 0x80, with Gold's place, 2. Three bytes of skin colour
  // and three of emission follow, in red, green, blue order. Green 0.5 is 127.5 on the byte scale
  // and goes out as 0x80.
  EXPECT_EQ(bytes, (Bytes{0, 0, 0, 0, 0, 0x82, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00}));

  std::optional<TurretState> read = TurretState::FromByteArray(bytes, kSkins);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->skinName, "Gold");
  EXPECT_TRUE(read->useColor);
  ASSERT_TRUE(read->skinColor);
  // Alpha does not travel; a black colour reads back as none.
  EXPECT_EQ(read->skinColor->GetColor(), engine::Color(1, 128 / 255.0f, 0, 1));
  EXPECT_FALSE(read->emissionColor);
}

TEST(TurretStateBytes, ColourChannelsAreClampedAndRoundedHalfToEven) {
  struct Case {
    float value;
    uint8_t byte;
  };
  // Scaling by 255 puts the first three cases exactly between two bytes: 127.5 goes to 128, 1.5 to
  // 2 and 2.5 to 2, the even neighbour each time. 0.25 is 63.75 and simply rounds up to 64.
  for (Case c : {Case{0.5f, 128}, Case{1.5f / 255, 2}, Case{2.5f / 255, 2}, Case{0.25f, 64}, Case{-0.2f, 0},
                 Case{1.7f, 255}, Case{1, 255}}) {
    SCOPED_TRACE(c.value);
    TurretState state;
    state.skinName = "Red";
    state.skinColor = SerializableColor::FromColor({c.value, 0, 0, 1});
    // Index 6 is the red channel of the skin colour, right after five level bytes and the skin
    // byte. A skin must be set, or the array would end before it.
    EXPECT_EQ(state.ToByteArray(kSkins)[6], c.byte);
  }
}

TEST(TurretStateBytes, ASkinOutsideTheCatalogueTravelsAsNoSkin) {
  TurretState unknown;
  unknown.skinName = "Lost";
  unknown.useColor = true;
  unknown.skinColor = SerializableColor::FromColor({1, 1, 1, 1});
  // The flag and the white colour are dropped along with the unknown name, yet the array keeps the
  // twelve-byte length of a turret with a skin.
  EXPECT_EQ(unknown.ToByteArray(kSkins), Bytes(12, 0));

  // An index past the receiver's catalogue names no skin, but the flag and colours still count.
  Bytes far = {0, 0, 0, 0, 0, 0x80 | 9, 10, 20, 30, 0, 0, 0};
  // Place 9 lies beyond the three names in kSkins, so the lookup must stop at the end of the list
  // instead of indexing past it.
  std::optional<TurretState> read = TurretState::FromByteArray(far, kSkins);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->skinName);
  EXPECT_TRUE(read->useColor);
  ASSERT_TRUE(read->skinColor);
  EXPECT_FLOAT_EQ(read->skinColor->colorStore[2], 30 / 255.0f);
}

TEST(TurretStateBytes, MalformedFormsAreRejected) {
  // Only lengths 6 and 12 are accepted. The last two entries have a valid length but name skin 1
  // without the six colour bytes that a skin requires.
  for (const Bytes& bytes : {Bytes{}, Bytes(5, 0), Bytes(7, 0), Bytes(11, 0), Bytes(13, 0),
                             Bytes{0, 0, 0, 0, 0, 1}, Bytes{0, 0, 0, 0, 0, 0x81}}) {
    SCOPED_TRACE(bytes.size());
    EXPECT_FALSE(TurretState::FromByteArray(bytes, kSkins));
  }
  // The useColor flag alone does not call for colours: with skin place 0, six bytes are a complete
  // form.
  EXPECT_TRUE(TurretState::FromByteArray(Bytes{0, 0, 0, 0, 0, 0x80}, kSkins));
}

TEST(SaveRecordCopies, TurretCopiesShareColoursAndKeepEveryField) {
  TurretState2 second;
  second.isEnabled = true;
  second.turretName = "Zeus";
  second.SetLevels({1, 1, 1, 1, 1, 1, 1, 1, 1, 3});
  second.skinColor = SerializableColor::FromColor({0.1f, 0.2f, 0.3f, 1});
  second.slotId = 3;
  second.priorities = std::vector<int>{2, 0, 1};

  // The qualified call picks the base class's copy, which makes a plain TurretState out of a
  // TurretState2. Nine levels of 1 and one of 3 add up to the 12 checked next.
  std::shared_ptr<TurretState> plain = second.GetCopy()->TurretState::GetCopy();
  EXPECT_EQ(plain->GetLevel(), 12);
  // Comparing the pointers shows that both turrets hold the same colour object, so changing a
  // colour in place would show in both.
  EXPECT_EQ(plain->skinColor, second.skinColor);
  std::shared_ptr<TurretState2> copy = second.GetCopy();
  EXPECT_EQ(copy->turretName, "Zeus");
  EXPECT_EQ(copy->skinColor, second.skinColor);
  // The slot is the exception: it starts again at 0 in the copy although the source had 3.
  EXPECT_EQ(copy->slotId, 0);
  // The priorities, unlike the colours, belong to the copy, so growing them must leave the source
  // at three.
  copy->priorities->push_back(9);
  EXPECT_EQ(second.priorities->size(), 3u);
}

TEST(SaveRecordCopies, CampaignCopiesAreDeep) {
  auto level = std::make_shared<CampaignState>();
  level->UpdateScores(0, 100, 5, 0.5f, 30);
  // A second result for round 0 replaces the first even though 80 is lower than 100, and the list
  // grows only for a new round. Three calls therefore leave two entries.
  level->UpdateScores(0, 80, 4, 0.25f, 20);
  level->UpdateScores(2, 10, 1, 1, 5);
  ASSERT_EQ(level->listScores->size(), 2u);
  EXPECT_EQ(level->GetRoundScores(0)->scores, 80);
  EXPECT_EQ(level->GetRoundScores(1), nullptr);

  // The change made through the copy has to miss the original, which holds only if the round
  // records are copied too and not just the list of pointers.
  RecordList<CampaignState> copy = PlayerState::GetCampaignCopy(std::vector<CampaignStatePtr>{level});
  (*copy)[0]->UpdateScores(0, 999, 0, 0, 0);
  EXPECT_EQ(level->GetRoundScores(0)->scores, 80);
  EXPECT_FALSE(PlayerState::GetCampaignCopy(std::nullopt));

  CampaignState bare;
  bare.listScores.reset();
  EXPECT_EQ(bare.GetRoundScores(0), nullptr);
  // Without a list, reading gives null, but writing creates the list and the entry. Round 4 is
  // found by its number, not by its position.
  bare.UpdateScores(4, 1, 1, 1, 1);
  EXPECT_EQ(bare.GetRoundScores(4)->round, 4);
}

TEST(SaveRecordCopies, NotifierCopiesOwnTheirTags) {
  Notifier original;
  original.AddTag("turret_Hydra");
  // Adding a tag twice keeps one entry, which is why the original still counts 1 after the copy
  // gains its own tag.
  original.AddTag("turret_Hydra");
  NotifierPtr copy = Notifier::GetCopy(&original);
  copy->AddTag("skin_Gold");
  EXPECT_EQ(original.listTags()->size(), 1u);
  EXPECT_TRUE(copy->HasTag("turret_Hydra"));
  // A null source gives a usable notifier with an empty list, so the caller need not check for
  // null.
  EXPECT_TRUE(Notifier::GetCopy(nullptr)->listTags()->empty());

  Notifier listless;
  listless.SetListTags(std::nullopt);
  // With no list at all, AddTag does not create one, unlike UpdateScores on a campaign record: the
  // tag is not kept.
  listless.AddTag("x");
  EXPECT_FALSE(listless.HasTag("x"));
}

}  // namespace
}  // namespace spacetd::test
