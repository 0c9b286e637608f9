// What a networked turret puts on the wire, byte for byte, and what it refuses from a peer: the
// 16-byte turret stream, the 7-byte "Skn" with its round-half-even colour bytes, the "SkinBot"
// ids against the skin catalogue, and the "Sync" state whose levels past 15 travel in a trailer
// after the compact form. Also the bots' names and their action priorities.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/TurretState.h"
#include "multiplayer/IneBot.h"
#include "multiplayer/NetTurret.h"
#include "multiplayer/ScriptableBotAction.h"

namespace spacetd {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the float's bytes in the host's own order, so expected streams built from this are
// little-endian when the test runs on a little-endian machine.
Bytes F32(float value) {
  Bytes out(4);
  std::memcpy(out.data(), &value, 4);
  return out;
}
// Joins the parts in order with nothing between them. A braced part such as {1, 73} becomes a
// vector of those two bytes, not one byte repeated, because list initialisation prefers the
// element list.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// [SECTION] The turret stream

TEST(NetTurretWire, TheStreamIsSixteenLittleEndianBytes) {
  TurretStream message;
  message.aimShipId = 0x1234;
  message.target = {1.5f, -2, 300};
  message.shooting = true;
  message.heat = 73;
  // Two bytes of id with the low byte first, three floats of four bytes each, one firing byte and
  // one heat byte: 2 + 12 + 1 + 1 = 16.
  const Bytes expected = Cat({{0x34, 0x12}, F32(1.5f), F32(-2), F32(300), {1, 73}});
  EXPECT_EQ(NetTurret::EncodeStream(message), expected);
  ASSERT_EQ(expected.size(), NetTurret::kStreamSize);

  // Decodes the hand-written bytes rather than the encoder's output, so a mistake shared by both
  // directions would still show.
  std::optional<TurretStream> read = NetTurret::DecodeStream(expected);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->aimShipId, 0x1234);
  EXPECT_EQ(read->target.z, 300);
  EXPECT_TRUE(read->shooting);
  EXPECT_EQ(read->heat, 73);
}

// A default message must already carry the no-ship id. Ship id 0 is an ordinary value on the wire,
// so "no target" needs the reserved FF FF, while the other fourteen bytes stay zero.
TEST(NetTurretWire, AnAimIdOfFFFFNamesNoShipAndAnIdleTurretSendsZeros) {
  TurretStream idle;
  const Bytes bytes = NetTurret::EncodeStream(idle);
  EXPECT_EQ(bytes, Cat({{0xFF, 0xFF}, F32(0), F32(0), F32(0), {0, 0}}));
  EXPECT_EQ(NetTurret::DecodeStream(bytes)->aimShipId, NetTurret::kNoShip);
}

TEST(NetTurretWire, AStreamOfTheWrongSizeOrWithForgedFieldsIsRefused) {
  // The valid message from which the bad ones differ. The forged cases keep the right length and
  // spoil one field each, so a refusal can be blamed on that field.
  const Bytes good = Cat({{0, 0}, F32(1), F32(2), F32(3), {0, 50}});
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one short", Bytes(good.begin(), good.end() - 1)},
      {"one over", Cat({good, {0}})},
      {"firing byte 2", Cat({{0, 0}, F32(1), F32(2), F32(3), {2, 50}})},
      {"heat 101", Cat({{0, 0}, F32(1), F32(2), F32(3), {0, 101}})},
      {"aim at infinity", Cat({{0, 0}, F32(std::numeric_limits<float>::infinity()), F32(2), F32(3), {0, 0}})},
      {"aim at NaN", Cat({{0, 0}, F32(1), F32(std::numeric_limits<float>::quiet_NaN()), F32(3), {0, 0}})},
  };
  // The control for the loop below: without it a decoder that refused everything would pass.
  EXPECT_TRUE(NetTurret::DecodeStream(good));
  for (const Case& c : cases) EXPECT_FALSE(NetTurret::DecodeStream(c.bytes)) << c.what;
}

// [SECTION] "Skn"

TEST(NetTurretWire, SkinBytesRoundHalvesToEvenAndClampEachChannel) {
  // In the first byte the low seven bits hold the skin and 0x80 holds the colour flag, so skin 2
  // with colour is 0x82. Red, green and blue of the colour and then of the emission follow. Alpha
  // is not sent: the clamped case has an emission alpha of 0 and its bytes do not show it.
  struct Case {
    const char* what;
    uint8_t skin;
    bool useColor;
    engine::Color color, emission;
    std::array<uint8_t, 7> bytes;
  };
  const Case cases[] = {
      // 0.5 * 255 = 127.5, which rounds to the even 128; 0.502 * 255 = 128.01.
      {"halves to even", 2, true, {0.5f, 0.5f, 0.5f, 1}, {0.502f, 0, 0, 1}, {0x82, 128, 128, 128, 128, 0, 0}},
      {"no colour flag", 3, false, {1, 0, 0, 1}, {0, 1, 0, 1}, {3, 255, 0, 0, 0, 255, 0}},
      {"clamped", 1, true, {2, -1, 0.2f, 1}, {1, 1, 1, 0}, {0x81, 255, 0, 51, 255, 255, 255}},
      {"no skin is seven zeros", 0, true, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
  };
  // Skin 0 wins over the other arguments: with the flag set and both colours white, the last case
  // still expects seven zeros.
  for (const Case& c : cases) EXPECT_EQ(NetTurret::EncodeSkin(c.skin, c.useColor, c.color, c.emission), c.bytes) << c.what;
}

TEST(NetTurretWire, AReceivedSkinNamesACatalogueEntryAndZeroColoursMeanWhite) {
  const Bytes coloured{0x82, 128, 0, 0, 0, 0, 0};
  // The second argument is the number of skins in the catalogue. 0x82 splits into skin 2 and the
  // colour flag, and each colour byte is divided by 255.
  std::optional<SkinChoice> choice = NetTurret::DecodeSkin(coloured, 3);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->skinIndex, 2);
  EXPECT_TRUE(choice->useColor);
  EXPECT_FLOAT_EQ(choice->color.r, 128 / 255.0f);
  EXPECT_FLOAT_EQ(choice->color.g, 0);
  EXPECT_EQ(choice->emission, engine::Color::white);  // three zero bytes

  // Skin 0 with the flag set and non-zero colours is accepted but normalised: the flag is cleared
  // and the colour becomes white, so leftover bytes cannot tint a turret that has no skin.
  std::optional<SkinChoice> none = NetTurret::DecodeSkin(Bytes{0x80, 9, 9, 9, 9, 9, 9}, 3);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->skinIndex, 0);
  EXPECT_FALSE(none->useColor);
  EXPECT_EQ(none->color, engine::Color::white);
}

// Skin numbers start at 1 because 0 means none, so with three skins 3 is the last valid number and
// 4 the first refused. Six or eight bytes are refused even though skin 1 exists.
TEST(NetTurretWire, ASkinPastTheCatalogueOrOfTheWrongLengthIsRefused) {
  EXPECT_FALSE(NetTurret::DecodeSkin(Bytes{127, 0, 0, 0, 0, 0, 0}, 3));  // a forged "skin 127"
  EXPECT_FALSE(NetTurret::DecodeSkin(Bytes{4, 0, 0, 0, 0, 0, 0}, 3));
  EXPECT_TRUE(NetTurret::DecodeSkin(Bytes{3, 0, 0, 0, 0, 0, 0}, 3));
  EXPECT_FALSE(NetTurret::DecodeSkin(Bytes{1, 0, 0, 0, 0, 0}, 3));
  EXPECT_FALSE(NetTurret::DecodeSkin(Bytes{1, 0, 0, 0, 0, 0, 0, 0}, 3));
}

// For each of the three ids 0 means none and the count itself is still valid, so {3, 6, 2} fits
// exactly. The next three cases push one id a single step past its limit.
TEST(NetTurretWire, ABotSkinFitsTheCatalogueOrIsRefused) {
  struct Case {
    uint8_t skin, color, emission;
    bool fits;
  };
  // Three skins, six colours, two optional glows.
  const Case cases[] = {{0, 0, 0, true}, {3, 6, 2, true}, {4, 0, 0, false}, {1, 7, 0, false}, {1, 0, 3, false},
                        {255, 255, 255, false}};
  for (const Case& c : cases)
    EXPECT_EQ(NetTurret::SkinBotFits(c.skin, c.color, c.emission, 3, 6, 2), c.fits)
        << int(c.skin) << " " << int(c.color) << " " << int(c.emission);
}

// [SECTION] "Sync"

TurretState WithLevels(std::array<int, TurretState::kLevelCount> levels) {
  TurretState state;
  state.SetLevels(levels);
  return state;
}

// Two levels share a byte, the earlier one in the low four bits: levels 1 and 2 give 0x21, 9 and
// 15 give 0xF9. Ten levels fill five bytes and a sixth follows. A level of exactly 15 still needs
// no trailer.
TEST(NetTurretWire, AStateWithinFifteenLevelsTravelsInItsCompactForm) {
  TurretState state = WithLevels({1, 2, 3, 4, 5, 6, 7, 8, 9, 15});
  const Bytes bytes = NetTurret::EncodeState(state, {});
  EXPECT_EQ(bytes, (Bytes{0x21, 0x43, 0x65, 0x87, 0xF9, 0}));
  std::optional<TurretState> read = NetTurret::DecodeState(bytes, {});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Levels(), state.Levels());
}

// One level past 15 is enough to add the trailer of ten whole bytes, making 6 + 10 = 16. Levels 16
// and 1 pack as 0x1F and then travel as 16 and 1. The trailer has its own ceiling: 300 is sent,
// and read back, as 255.
TEST(NetTurretWire, LevelsPastFifteenKeepTheCompactFormSaturatedAndFollowWhole) {
  TurretState state = WithLevels({20, 0, 16, 1, 0, 0, 0, 0, 0, 300});
  const Bytes bytes = NetTurret::EncodeState(state, {});
  // A peer reading only the compact form sees 15 for every level past it.
  const Bytes expected{0x0F, 0x1F, 0x00, 0x00, 0xF0, 0, 20, 0, 16, 1, 0, 0, 0, 0, 0, 255};
  EXPECT_EQ(bytes, expected);
  std::optional<TurretState> read = NetTurret::DecodeState(bytes, {});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Levels(), (std::array<int, 10>{20, 0, 16, 1, 0, 0, 0, 0, 0, 255}));
}

TEST(NetTurretWire, AStateOfAnotherLengthOrATrailerThatDisagreesIsRefused) {
  const Bytes compact{0x0F, 0, 0, 0, 0, 0};
  // A compact 15 without a trailer is a legal state meaning exactly 15, so it must not be taken
  // for a message cut short.
  EXPECT_TRUE(NetTurret::DecodeState(compact, {}));
  EXPECT_FALSE(NetTurret::DecodeState(Bytes{}, {}));
  EXPECT_FALSE(NetTurret::DecodeState(Bytes(7, 0), {}));
  EXPECT_FALSE(NetTurret::DecodeState(Bytes(30, 0), {}));
  // The trailer says 3 where the four bits say 15: forged.
  Bytes forged = compact;
  // Brings the message to the full 16 bytes, so its length is valid and the refusal has to come
  // from comparing the two forms.
  for (int level : {3, 0, 0, 0, 0, 0, 0, 0, 0, 0}) forged.push_back(static_cast<uint8_t>(level));
  EXPECT_FALSE(NetTurret::DecodeState(forged, {}));
}

// [SECTION] Bots

TEST(IneBotNames, TheBuiltInNamesComeFirstAndAFourthBotIsNumbered) {
  // The index wraps over the three names and each further round adds a number: 7 is 2 * 3 + 1,
  // which gives the second name in its third round, "Tobrak 3". A negative index falls back to the
  // first name.
  EXPECT_EQ(IneBot::GetBotName(0), "Mirel");
  EXPECT_EQ(IneBot::GetBotName(1), "Tobrak");
  EXPECT_EQ(IneBot::GetBotName(2), "Quasarix");
  EXPECT_EQ(IneBot::GetBotName(3), "Mirel 2");
  EXPECT_EQ(IneBot::GetBotName(7), "Tobrak 3");
  EXPECT_EQ(IneBot::GetBotName(-1), "Mirel");
}

// A bot component that never wakes: only its action bookkeeping is used.
class BotActions : public ::testing::Test {
 protected:
  IneBot bot;
  // Two actions of the same type, so when the second is refused the reason is the equal priority
  // and not the kind of action.
  ActionTurretUpgrade low, other;
  ActionBuyTurret medium;
  ActionStationUpgrade high;
};

// An action must have a strictly higher priority than the running one to replace it. The replaced
// action and its priority move into a single previous slot, so after low, medium and high the low
// one is forgotten. A refused start leaves the running action in place.
TEST_F(BotActions, AnActionOfNoHigherPriorityIsRefusedAndOnePreviousOneIsKept) {
  EXPECT_TRUE(bot.StartAction(&low, BotActionPriority::Low));
  EXPECT_FALSE(bot.StartAction(&other, BotActionPriority::Low));  // equal priority
  EXPECT_TRUE(bot.StartAction(&medium, BotActionPriority::Medium));
  EXPECT_EQ(bot.prevAction, &low);
  EXPECT_TRUE(bot.StartAction(&high, BotActionPriority::High));
  EXPECT_EQ(bot.CurrentAction, &high);
  EXPECT_EQ(bot.prevAction, &medium);  // only one is remembered
  EXPECT_EQ(bot.prevPriority, BotActionPriority::Medium);
  EXPECT_FALSE(bot.StartAction(&low, BotActionPriority::Medium));
}

}  // namespace
}  // namespace spacetd
