// What the warp-gate modes put on the wire, byte for byte, and what they refuse from a peer: the
// enemy ship list (custom type 123, plain and deflated), the rocket list with its hit ring, the
// station's health, 16-bit ids compared as serial numbers, the id-ordered merge of mirrors, and
// the room seed of the gate ring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "multiplayer/NetAmmoManager.h"
#include "multiplayer/NetStation.h"
#include "multiplayer/RoomSeed.h"
#include "multiplayer/ShipList.h"
#include "multiplayer/SyncedList.h"
#include "platform/serial/ByteWriter.h"
#include "platform/serial/Deflate.h"

namespace spacetd {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes F32(float value) {
  Bytes out(4);
  std::memcpy(out.data(), &value, 4);
  return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Three ship types, the third sending a data byte; five gates.
const ShipListTables kTables{{false, false, true}, 5};

class ShipListWire : public ::testing::Test {
 protected:
  void TearDown() override { ShipList::CompressData = false; }
};

TEST_F(ShipListWire, RecordsAreWrittenFieldByField) {
  ShipData plain;
  plain.shipId = 0x1234;
  plain.gateId = 4;
  plain.shipType = 1;
  plain.health = 100;
  plain.pos = {1.0f, -2.5f, 100.0f};
  ShipData rotating;
  rotating.shipId = 0x1235;
  rotating.gateId = 3;
  rotating.shipType = 2;
  rotating.syncRotation = true;
  rotating.rotation = engine::Quat::Euler(0, 359, 0);
  rotating.health = 57;
  rotating.shooting = true;
  rotating.data = ShipList::kChargingBit;
  rotating.pos = {0, 0, 0};
  ShipList list;
  list.shipList = {plain, rotating};

  Bytes expected = Cat({{2, 0, 0, 0},
                        {0x34, 0x12, 0x14, 100}, F32(1.0f), F32(-2.5f), F32(100.0f),
                        // gate 3, type 2, rotation flag; health 57 and firing; yaw 359 -> 254; data
                        {0x35, 0x12, 0xA3, 0xB9}, F32(0), F32(0), F32(0), {0, 254, 0}, {0x01}});
  EXPECT_EQ(ShipList::Serialize(list, kTables), expected);
  EXPECT_EQ(expected.size(), 4u + 16 + 16 + 3 + 1) << "16 bytes a ship, 3 for a rotation, 1 for data";

  std::optional<ShipList> back = ShipList::Deserialize(expected, kTables);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->shipList.size(), 2u);
  const ShipData& read = back->shipList[1];
  EXPECT_EQ(read.shipId, 0x1235);
  EXPECT_EQ(read.gateId, 3);
  EXPECT_EQ(read.shipType, 2);
  EXPECT_TRUE(read.shooting);
  EXPECT_EQ(read.health, 57);
  EXPECT_EQ(read.data, 1);
  EXPECT_NEAR(engine::Quat::EulerAngles(read.rotation).y, 254 * 360.0f / 255, 0.01f);
  EXPECT_EQ(back->shipList[0].pos.z, 100.0f);
  EXPECT_FALSE(back->shipList[0].syncRotation);
}

TEST_F(ShipListWire, AnglesPackByTruncation) {
  struct Case {
    float degrees;
    uint8_t packed;
  };
  for (Case c : {Case{0, 0}, Case{359, 254}, Case{360, 255}, Case{180, 127}, Case{1.4f, 0}, Case{1.42f, 1}, Case{-3, 0}})
    EXPECT_EQ(ShipList::AngleToByte(c.degrees), c.packed) << c.degrees;
}

TEST_F(ShipListWire, DeflatedListsHaveNoMarkerAndAnEmptyOneRoundTrips) {
  ShipData ship;
  ship.shipId = 7;
  ship.pos = {3, 4, 5};
  for (size_t ships : {0u, 1u, 40u}) {
    SCOPED_TRACE(std::to_string(ships) + " ships");
    ShipList list;
    for (size_t i = 0; i < ships; ++i) {
      ship.shipId = static_cast<uint16_t>(7 + i);
      list.shipList.push_back(ship);
    }
    Bytes plain = ShipList::Serialize(list, kTables);
    ShipList::CompressData = true;
    Bytes deflated = ShipList::Serialize(list, kTables);
    // The payload is the raw DEFLATE stream of the plain bytes, nothing before or after it.
    EXPECT_EQ(engine::Deflate::Decompress(deflated, 1 << 20), std::optional<Bytes>(plain));
    std::optional<ShipList> back = ShipList::Deserialize(deflated, kTables);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shipList.size(), ships);
    // Both sides must agree on the setting: plain bytes do not read as deflated ones.
    EXPECT_FALSE(ShipList::Deserialize(plain, kTables));
    ShipList::CompressData = false;
  }
}

TEST_F(ShipListWire, ADeflatedListKeepsTenSignificantBitsOfEachPositionAndAPlainOneAll) {
  // value, bits, rounded: mantissa times 2^bits to the nearest integer, halves to even.
  struct Case {
    float value;
    int bits;
    float rounded;
  } cases[] = {
      {300.3f, 10, 300.5f},             // 0.58652 * 2^9: 600.6 of 1024 rounds to 601
      {20.01f, 10, 20.0f},              // 640.32 rounds to 640
      {-2.5f, 10, -2.5f},               // exact in 10 bits
      {1023.7f, 10, 1024.0f},           // rounds up into the next power of two
      {1.0009765625f, 10, 1.0f},        // 512.5: the even neighbour is 512
      {1.0029296875f, 10, 1.00390625f}, // 513.5: the even neighbour is 514
      {0.0f, 10, 0.0f},
      {300.3f, 24, 300.3f},  // a float's whole mantissa: unchanged
      {300.3f, 0, 300.3f},   // no bits asked: unchanged
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShipList::RoundToSignificantBits(c.value, c.bits), c.rounded) << c.value << " to " << c.bits << " bits";
  EXPECT_TRUE(std::isnan(ShipList::RoundToSignificantBits(std::nanf(""), 10)));
  EXPECT_TRUE(std::isinf(ShipList::RoundToSignificantBits(INFINITY, 10)));

  ShipData ship;
  ship.shipId = 3;
  ship.pos = {300.3f, 20.01f, -2.5f};
  ShipList list;
  list.shipList.push_back(ship);
  std::optional<ShipList> plain = ShipList::Deserialize(ShipList::Serialize(list, kTables), kTables);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->shipList[0].pos, ship.pos) << "a plain list carries positions as they are";
  ShipList::CompressData = true;
  std::optional<ShipList> deflated = ShipList::Deserialize(ShipList::Serialize(list, kTables), kTables);
  ASSERT_TRUE(deflated);
  EXPECT_EQ(deflated->shipList[0].pos, engine::Vector3(300.5f, 20.0f, -2.5f));
}

TEST_F(ShipListWire, APeersListIsCheckedBeforeAnythingIsMade) {
  auto record = [](uint16_t id, uint8_t gateType, uint8_t health, float z = 0) {
    return Cat({{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), gateType, health}, F32(0), F32(0), F32(z)});
  };
  auto list = [](int32_t count, Bytes records) {
    engine::ByteWriter out;
    out.WriteI32(count);
    out.WriteBytes(records);
    return out.Take();
  };
  struct Case {
    const char* what;
    Bytes bytes;
    bool accepted;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"an empty list", list(0, {}), true},
      {"ids across the wrap", list(3, Cat({record(65534, 0, 100), record(65535, 0, 100), record(1, 0, 100)})), true},
      {"a count past its payload", list(5, record(1, 0, 100)), false},
      {"a negative count", list(-1, {}), false},
      {"a count past the cap", list(ShipList::kMaxShips + 1, Bytes(16 * (ShipList::kMaxShips + 1), 0)), false},
      {"fewer bytes than a count", {1, 0}, false},
      {"a type past the pools", list(1, record(1, 0x30, 100)), false},
      {"a gate past the gates", list(1, record(1, 0x05, 100)), false},
      {"a data byte missing", list(1, record(1, 0x20, 100)), false},
      {"a rotation cut short", list(1, Cat({record(1, 0x80, 100), {0, 0}})), false},
      {"health above 100", list(1, record(1, 0, 101)), false},
      {"a position that is no number", list(1, record(1, 0, 100, nan)), false},
      {"ids out of order", list(2, Cat({record(5, 0, 100), record(4, 0, 100)})), false},
      {"one id twice", list(2, Cat({record(5, 0, 100), record(5, 0, 100)})), false},
      {"bytes left over", Cat({list(1, record(1, 0, 100)), {0}}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShipList::Deserialize(c.bytes, kTables).has_value(), c.accepted) << c.what;
  // Without a ship manager there are no pools: any ship is refused, an empty list is not.
  EXPECT_FALSE(ShipList::Deserialize(list(1, record(1, 0, 100)), ShipListTables{}));
  EXPECT_TRUE(ShipList::Deserialize(list(0, {}), ShipListTables{}));
}

TEST_F(ShipListWire, ACompressionBombIsRefusedAtTheInflatedCap) {
  ShipList::CompressData = true;
  // A list head claiming the cap's worth of ships, then zeros far past what any list can take.
  Bytes huge(ShipList::kMaxInflatedBytes * 64, 0);
  Bytes bomb = engine::Deflate::Compress(huge, 9);
  EXPECT_LT(bomb.size(), 20000u);
  EXPECT_FALSE(ShipList::Deserialize(bomb, kTables));
  EXPECT_FALSE(ShipList::Deserialize(Bytes{1, 2, 3, 4, 5}, kTables)) << "bytes that are no DEFLATE stream";
}

// [SECTION] Rockets

TEST(RocketListWire, RecordsAndTheHitRingAreWrittenFieldByField) {
  AmmoData rocket;
  rocket.ammoId = 1;
  rocket.ammoType = 1;
  rocket.angles = {359.9f, 0, 90};
  rocket.pos = {1.0f, 2.0f, -2.5f};
  std::vector<uint16_t> ring(10, 0);
  ring[3] = 0x0107;
  Bytes expected = Cat({{1, 0}, {1, 0, 1}, {99, 0, 25}, F32(1.0f), F32(2.0f), F32(-2.5f),
                        {0, 0, 0, 0, 0, 0, 0x07, 0x01}, Bytes(12, 0)});
  EXPECT_EQ(NetAmmoManager::Write({&rocket}, ring), expected);
  EXPECT_EQ(expected.size(), 2u + 18 + 20) << "18 bytes a rocket and 20 of ring";

  std::optional<NetAmmoManager::Message> back = NetAmmoManager::Read(expected, 10, 2);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->records.size(), 1u);
  EXPECT_FLOAT_EQ(back->records[0].angles.x, 356.4f) << "359.9 goes as 99 and comes back 3.6 degrees short";
  EXPECT_EQ(back->records[0].pos.z, -2.5f);
  EXPECT_EQ(back->ring, ring);
}

TEST(RocketListWire, AnglesAreBroughtIntoOneTurnThenTruncated) {
  struct Case {
    float degrees;
    uint8_t packed;
  };
  for (Case c : {Case{0, 0}, Case{359.9f, 99}, Case{360, 0}, Case{3.59f, 0}, Case{3.61f, 1}, Case{-90, 75}, Case{720 + 180, 50}})
    EXPECT_EQ(NetAmmoManager::AngleToByte(c.degrees), c.packed) << c.degrees;
}

TEST(RocketListWire, APeersRocketListIsCheckedAgainstItsCountRingAndKinds) {
  auto rocket = [](uint16_t id, uint8_t kind, float x = 0) {
    return Cat({{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), kind, 0, 0, 0}, F32(x), F32(0), F32(0)});
  };
  auto message = [](uint16_t count, Bytes records, size_t ring) {
    engine::ByteWriter out;
    out.WriteU16(count);
    out.WriteBytes(records);
    for (size_t i = 0; i < ring; ++i) out.WriteU16(0);
    return out.Take();
  };
  struct Case {
    const char* what;
    Bytes bytes;
    bool accepted;
  };
  const Case cases[] = {
      {"two rockets", message(2, Cat({rocket(1, 0), rocket(2, 1)}), 10), true},
      {"no rockets", message(0, {}, 10), true},
      {"a count past its payload", message(3, Cat({rocket(1, 0), rocket(2, 1)}), 10), false},
      {"a ring of another size", message(1, rocket(1, 0), 9), false},
      {"bytes left over", Cat({message(1, rocket(1, 0), 10), {0}}), false},
      {"a kind past the pools", message(1, rocket(1, 2), 10), false},
      {"a position that is no number", message(1, rocket(1, 0, std::numeric_limits<float>::infinity()), 10), false},
      {"ids out of order", message(2, Cat({rocket(3, 0), rocket(2, 0)}), 10), false},
      {"a count past the cap", message(NetAmmoManager::kMaxAmmo + 1, Bytes(18 * (NetAmmoManager::kMaxAmmo + 1), 0), 10), false},
      {"one byte", {1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(NetAmmoManager::Read(c.bytes, 10, 2).has_value(), c.accepted) << c.what;
}

// [SECTION] Station health

TEST(StationHealthWire, HealthGoesTruncatedInFourBytesSoALargeHullSurvives) {
  struct Case {
    float health;
    Bytes bytes;
  };
  const Case cases[] = {{1234.9f, {0xD2, 0x04, 0, 0}},
                        {40000.7f, {0x40, 0x9C, 0, 0}},  // past what a 16-bit field holds
                        {0, {0, 0, 0, 0}},
                        {-5, {0, 0, 0, 0}},
                        {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0}},
                        {1e12f, {0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const Case& c : cases) {
    EXPECT_EQ(NetStation::WriteHealth(c.health), c.bytes) << c.health;
    EXPECT_EQ(NetStation::ReadHealth(c.bytes), std::optional<int32_t>(static_cast<int32_t>(c.bytes[0] | c.bytes[1] << 8 | c.bytes[2] << 16 | c.bytes[3] << 24)));
  }
  EXPECT_FALSE(NetStation::ReadHealth(Bytes{0xD2, 0x04})) << "the old two-byte field";
  EXPECT_FALSE(NetStation::ReadHealth(Bytes{0, 0, 0, 0x80})) << "a negative health";
  EXPECT_FALSE(NetStation::ReadHealth(Bytes{1, 0, 0, 0, 0}));
}

// [SECTION] Ids and merging

TEST(SerialIds, SixteenBitIdsCompareAcrossTheWrap) {
  EXPECT_TRUE(SerialId::Less(65535, 2));
  EXPECT_FALSE(SerialId::Less(2, 65535));
  EXPECT_TRUE(SerialId::Less(0, 1));
  EXPECT_FALSE(SerialId::Less(5, 5));
  EXPECT_TRUE(SerialId::Less(0, 32767));
  EXPECT_FALSE(SerialId::Less(0, 32768)) << "half the space apart is not before";
}

struct Mirror {
  uint16_t id = 0;
  int applied = 0;
};

/// Merges `records` into mirrors of `ids`; returns the mirrors' ids after and what was done.
struct MergeRun {
  std::vector<uint16_t> after;
  std::vector<uint16_t> removed, created, applied;
};
MergeRun Merge(std::vector<uint16_t> ids, const std::vector<uint16_t>& records) {
  std::vector<Mirror> mirrors, scratch;
  for (uint16_t id : ids) mirrors.push_back({id});
  MergeRun run;
  MergeById(
      mirrors, records, scratch, [](const Mirror& m) { return m.id; }, [](uint16_t r) { return r; },
      [&run](uint16_t r, Mirror& made) {
        run.created.push_back(r);
        made = {r};
        return true;
      },
      [&run](Mirror& m, uint16_t) { run.applied.push_back(m.id); }, [&run](Mirror& m) { run.removed.push_back(m.id); });
  for (const Mirror& m : mirrors) run.after.push_back(m.id);
  return run;
}

TEST(IdMerge, MirrorsFollowTheMastersListInOnePass) {
  using V = std::vector<uint16_t>;
  struct Case {
    const char* what;
    V mirrors, records, removed, created, applied;
  };
  const Case cases[] = {
      {"a ship gone from the middle", {1, 2, 3}, {1, 3}, {2}, {}, {1, 3}},
      {"two new ships at the end", {1, 2}, {1, 2, 3, 4}, {}, {3, 4}, {1, 2}},
      {"the first list", {}, {5, 6}, {}, {5, 6}, {}},
      {"every ship gone, the last first", {4, 5, 6}, {}, {6, 5, 4}, {}, {}},
      {"the ids wrap", {65534, 65535}, {65535, 0, 1}, {65534}, {0, 1}, {65535}},
      {"a record older than a mirror comes in its place", {5, 9}, {5, 7, 9}, {}, {7}, {5, 9}},
      {"the tail cut off", {1, 2, 3, 4}, {1, 2}, {4, 3}, {}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MergeRun run = Merge(c.mirrors, c.records);
    EXPECT_EQ(run.after, c.records);
    EXPECT_EQ(run.removed, c.removed);
    EXPECT_EQ(run.created, c.created);
    EXPECT_EQ(run.applied, c.applied);
  }
}

TEST(MirrorSmoothingStep, AgeCountsTheRoundTripAndAFifthOfTheWayIsTaken) {
  EXPECT_FLOAT_EQ(MirrorSmoothing::MessageAge(80, 10.25, 10.0), 0.33f);
  // Reported at z = 10 moving 20 a second, 0.5 s ago: the point aimed at is z = 20.
  engine::Vector3 next = MirrorSmoothing::StepPosition({0, 0, 0}, {0, 0, 10}, {0, 0, 20}, 0.5f);
  EXPECT_FLOAT_EQ(next.z, 4.0f);
  engine::Quaternion half = MirrorSmoothing::StepRotation(engine::Quat::Identity, engine::Quat::Euler(0, 90, 0));
  EXPECT_NEAR(engine::Quat::Angle(engine::Quat::Identity, half), 17.086f, 0.01f) << "a fifth of 90 degrees, normalised";
}

// [SECTION] The room seed

TEST(RoomSeedOfName, EveryCharacterAddsTheLowByteOfItsCode) {
  EXPECT_EQ(RoomSeed::FromName(""), 0);
  EXPECT_EQ(RoomSeed::FromName("AB"), 65 + 66);
  EXPECT_EQ(RoomSeed::FromName("warp gates"), RoomSeed::FromName("gates warp")) << "anagrams give one ring";
  EXPECT_EQ(RoomSeed::FromName("\xC4\x80"), 0) << "U+0100 has a low byte of 0";
  EXPECT_EQ(RoomSeed::FromName("\xC5\x81"), 0x41) << "U+0141";
  EXPECT_EQ(RoomSeed::FromName("\xF0\x9F\x98\x80"), 0x3D + 0x00) << "outside the basic plane: two UTF-16 units";
  EXPECT_EQ(RoomSeed::FromName("\xFF"), 0xFF) << "a stray byte counts as itself";
}

}  // namespace
}  // namespace spacetd
