// The co-op voyage's streams byte for byte: the shared ship, a seat's aim, the objective bar and
// the enemy ship list with its killed ids, and what each reader refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "voyage/AuroraWire.h"

namespace spacetd {
namespace {

using Bytes = std::vector<uint8_t>;

// The stream is 12 bytes of position, three 16-bit angles, a 32-bit health and one heat byte per
// seat, low byte first: 22 fixed bytes plus 2 here. Angles are cut down, not rounded: 90 * 65535 /
// 360 = 16383.75 becomes 16383.
TEST(AuroraWire, TheShipStreamCarriesPositionAnglesWideHealthAndOneHeatBytePerSeat) {
  AuroraWire::ShipState state;
  state.position = {1.5f, -2, 0};
  state.angles = {90, -10, 0};  // -10 travels as 350
  state.health = 40000;         // past what 16 bits hold
  state.heat = {0x85, 100};     // seat 0 overheated at 5 %, seat 1 full
  const Bytes expected = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00,  // position
                          0xFF, 0x3F, 0xE2, 0xF8, 0x00, 0x00,   // 16383, 63714, 0
                          0x40, 0x9C, 0x00, 0x00,               // 40000
                          0x85, 0x64};
  EXPECT_EQ(AuroraWire::WriteShip(state), expected);

  // The stream holds no seat count, so the reader must be told it. The angles come back slightly
  // low, and -10 returns as about 350, not as a negative angle.
  auto read = AuroraWire::ReadShip(expected, 2);
  ASSERT_TRUE(read);
  EXPECT_NEAR(read->angles.x, 89.9959f, 1e-3f);  // 16383 * 360 / 65535
  EXPECT_NEAR(read->angles.y, 349.9968f, 1e-3f);
  EXPECT_EQ(read->health, 40000);
  EXPECT_EQ(read->heat, (Bytes{0x85, 100}));
}

// Each case changes one thing in a good 25-byte stream (22 fixed bytes and three heats), so a
// refusal can only come from that change.
TEST(AuroraWire, AShipStateThatDoesNotFitTheSeatsIsRefused) {
  AuroraWire::ShipState state;
  state.heat = {10, 20, 30};
  Bytes good = AuroraWire::WriteShip(state);
  struct Case {
    const char* what;
    Bytes bytes;
    size_t seats;
  };
  Bytes nanPosition = good;
  // Bytes 0 to 3 are x; low byte first they make 0x7FC00000, a quiet NaN.
  nanPosition[0] = 0x00, nanPosition[1] = 0x00, nanPosition[2] = 0xC0, nanPosition[3] = 0x7F;
  Bytes negativeHealth = good;
  // Health fills bytes 18 to 21, so the top bit of byte 21 is its sign.
  negativeHealth[21] = 0x80;
  Bytes heatPast100 = good;
  // The first heat byte. 101 leaves the overheated bit clear, so the percentage itself is what
  // gets refused.
  heatPast100[22] = 101;
  // The last case has no seats and no bytes: the 22 fixed bytes are required even then.
  const Case cases[] = {{"one heat byte short", Bytes(good.begin(), good.end() - 1), 3},
                        {"a heat byte too many", good, 2},
                        {"a position that is no number", nanPosition, 3},
                        {"a negative health", negativeHealth, 3},
                        {"a heat past 100 %", heatPast100, 3},
                        {"nothing", {}, 0}};
  for (const Case& c : cases) EXPECT_FALSE(AuroraWire::ReadShip(c.bytes, c.seats)) << c.what;
  EXPECT_TRUE(AuroraWire::ReadShip(good, 3));
}

// Two bytes of ship id, three floats for the target, the shooting flag at byte 14 and a last byte,
// 50 here: 2 + 12 + 1 + 1 = 16.
TEST(AuroraWire, ASeatStreamIsSixteenBytes) {
  AuroraWire::SeatState seat{7, {0, 10, -4}, true, 50};
  const Bytes expected = {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x41,
                          0x00, 0x00, 0x80, 0xC0, 0x01, 0x32};
  EXPECT_EQ(AuroraWire::WriteSeat(seat), expected);
  auto read = AuroraWire::ReadSeat(expected);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->aimShipId, 7);
  EXPECT_TRUE(read->shooting);
  EXPECT_EQ(read->target.z, -4);

  // The flag takes a whole byte, and a value other than 0 or 1 must be refused rather than read as
  // true.
  Bytes shootingTwo = expected;
  shootingTwo[14] = 2;
  Bytes infinite = expected;
  infinite[2] = 0x00, infinite[3] = 0x00, infinite[4] = 0x80, infinite[5] = 0x7F;  // x is infinite
  for (const Bytes& bad : {Bytes(expected.begin(), expected.end() - 1), shootingTwo, infinite}) EXPECT_FALSE(AuroraWire::ReadSeat(bad));
}

// Both bytes keep a percentage in the low seven bits and a flag in the top one. Fractions are
// dropped (49.9 gives 49), values past 100 are held at 100, and a capacity of 0 gives 0.
TEST(AuroraWire, HeatAndObjectiveBytes) {
  struct Case {
    float heat, capacity;
    bool overheated;
    uint8_t expected;
  };
  const Case cases[] = {{0, 100, false, 0},     {49.9f, 100, false, 49}, {100, 100, true, 0xE4},
                        {150, 100, false, 100}, {10, 0, false, 0},       {30, 60, true, 0x80 | 50}};
  for (const Case& c : cases) EXPECT_EQ(AuroraWire::HeatByte(c.heat, c.capacity, c.overheated), c.expected) << c.heat;
  // 37 is 0x25, and the shown bit 0x80 makes it 0xA5.
  EXPECT_EQ(AuroraWire::IndicatorByte(true, 37), 0xA5);
  EXPECT_EQ(AuroraWire::IndicatorByte(false, 100), 0x64);
  EXPECT_EQ(AuroraWire::IndicatorByte(true, 250), 0xE4);
  EXPECT_TRUE(AuroraWire::IndicatorShown(0xA5));
  EXPECT_EQ(AuroraWire::IndicatorPercent(0xA5), 37);
  // 0xE5 is the shown bit with 101, one past the highest percentage.
  EXPECT_FALSE(AuroraWire::IndicatorValid(0xE5));
}

// Indexed by template number. Records carry no length, so writer and reader need the same table to
// agree where each one ends.
const AuroraWire::Templates kTemplates = {false, true};  // template 1 sends its rotation

// A kill takes 15 bytes; a ship takes 16, or 19 with its rotation. Health shares its byte with the
// shooting bit: 50 while shooting is 0x32 + 0x80 = 0xB2. Rotation has one byte per angle, cut
// down: 90 * 255 / 360 = 63.75 becomes 63.
TEST(AuroraWire, TheShipListCarriesTheKilledThenRecordsWithRotationOnlyWhereTheTemplateSendsIt) {
  AuroraWire::ShipList list;
  list.killed = {{3, 1, {0, 0, 2}}};
  list.ships.push_back({4, 0, 50, true, {1, 2, 3}, {}});
  list.ships.push_back({6, 1, 100, false, {0, 0, 0}, {90, 180, 359}});
  const Bytes expected = {0x01, 0x00, 0x03, 0x00, 0x01,  // one killed: id 3 of template 1 at (0, 0, 2)
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,
                          0x02, 0x00,              // two ships
                          0x04, 0x00, 0x00, 0xB2, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,
                          0x06, 0x00, 0x01, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x3F, 0x7F, 0xFE};  // 63, 127, 254
  EXPECT_EQ(AuroraWire::WriteShips(list, kTemplates), expected);
  auto read = AuroraWire::ReadShips(expected, kTemplates);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->killed, (std::vector<AuroraWire::KillRecord>{{3, 1, {0, 0, 2}}}));
  ASSERT_EQ(read->ships.size(), 2u);
  EXPECT_EQ(read->ships[0].health, 50);
  EXPECT_TRUE(read->ships[0].shooting);
  // One byte per angle is coarse: the 90 sent comes back as about 88.94.
  EXPECT_NEAR(read->ships[1].angles.x, 63 * 360.0f / 255, 1e-4f);
}

TEST(AuroraWire, AShipListThatDoesNotFitIsRefused) {
  auto one = [](uint16_t id, uint8_t prefab, uint8_t hp, float x) {
    AuroraWire::ShipList list;
    list.ships.push_back({id, prefab, hp, false, {x, 0, 0}, {}});
    return list;
  };
  // Offsets used below: killed count at 0, ship count at 2, then the record with its id at 4,
  // template at 6 and health at 7.
  Bytes good = AuroraWire::WriteShips(one(4, 0, 100, 1), kTemplates);
  Bytes badTemplate = good;
  badTemplate[6] = 2;
  Bytes badHealth = good;
  badHealth[7] = 101;
  Bytes nan = AuroraWire::WriteShips(one(4, 0, 100, std::numeric_limits<float>::quiet_NaN()), kTemplates);
  Bytes leftover = good;
  leftover.push_back(0);
  Bytes countPastBytes = good;
  countPastBytes[2] = 2;
  Bytes killedPastBytes = good;
  // Claims 65535 kills with only 18 bytes after the count.
  killedPastBytes[0] = 0xFF, killedPastBytes[1] = 0xFF;
  auto killedOne = [](uint8_t prefab, float z) {
    AuroraWire::ShipList list;
    list.killed.push_back({5, prefab, {0, 0, z}});
    return AuroraWire::WriteShips(list, kTemplates);
  };
  // The writer keeps the order it is given; refusing 6 before 4 is the reader's part.
  AuroraWire::ShipList backwards;
  backwards.ships = {{6, 0, 100, false, {}, {}}, {4, 0, 100, false, {}, {}}};
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {{"a template not in the table", badTemplate},
                        {"health above 100", badHealth},
                        {"a position that is no number", nan},
                        {"a byte left over", leftover},
                        {"a ship count past the bytes", countPastBytes},
                        {"a killed count past the bytes", killedPastBytes},
                        {"a kill of a template not in the table", killedOne(2, 0)},
                        {"a kill at a place that is no number", killedOne(0, std::numeric_limits<float>::infinity())},
                        {"ids out of order", AuroraWire::WriteShips(backwards, kTemplates)},
                        {"two bytes", {0, 0}}};
  for (const Case& c : cases) EXPECT_FALSE(AuroraWire::ReadShips(c.bytes, kTemplates)) << c.what;
  // Ids compare as serial numbers: 65535 comes before 2 once the counter wrapped.
  AuroraWire::ShipList wrapped;
  // From 65535 to 2 is a step of 3 in 16 bits, so it counts as forward, while 6 to 4 above is a
  // step back.
  wrapped.ships = {{65535, 0, 100, false, {}, {}}, {2, 0, 100, false, {}, {}}};
  EXPECT_TRUE(AuroraWire::ReadShips(AuroraWire::WriteShips(wrapped, kTemplates), kTemplates));
}

}  // namespace
}  // namespace spacetd
