// What the warp-gate modes put on the wire, byte for byte, and what they refuse from a peer: the
// enemy ship list (custom type 123, plain and deflated), the rocket list with its hit ring, the
// station's health, 16-bit ids compared as serial numbers, the id-ordered merge of mirrors, and
// the room seed of the gate ring.
#include <gtest/gtest.h>

#include <algorithm>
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

Bytes U16(uint16_t value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }

ShipData Ship(uint16_t id, engine::Vector3 pos) {
  ShipData ship;
  ship.shipId = id;
  ship.pos = pos;
  return ship;
}

TEST_F(ShipListWire, FieldsAreWrittenOneAfterTheOther) {
  ShipData plain = Ship(0x1234, {1.0f, -2.5f, 100.0f});
  plain.gateId = 4;
  plain.shipType = 1;
  plain.health = 100;
  ShipData rotating = Ship(0x1235, {0, 0, 0});
  rotating.gateId = 3;
  rotating.shipType = 2;
  rotating.syncRotation = true;
  rotating.rotation = engine::Quat::Euler(0, 359, 0);
  rotating.health = 57;
  rotating.shooting = true;
  rotating.data = ShipList::kChargingBit;
  ShipList list;
  list.shipList = {plain, rotating};

  Bytes expected = Cat({{2, 0, 0, 0},
                        {0x34, 0x12, 1},   // the first id, then a gap of one
                        {0x14, 0xA3},      // gate 4 type 1; gate 3, type 2, rotation flag
                        {100, 0xB9},       // health 100; health 57 and firing
                        // x: 1 m is 32 steps, then back by 32; y: -2.5 m is -80, then +80;
                        // z: 100 m is 3200, then -3200
                        {0x20, 0x00, 0xE0, 0xFF}, {0xB0, 0xFF, 0x50, 0x00}, {0x80, 0x0C, 0x80, 0xF3},
                        {0, 0},            // no far ships
                        {0, 254, 0},       // yaw 359 -> 254
                        {0x01}});          // the data byte of type 2
  EXPECT_EQ(ShipList::Serialize(list, kTables), expected);
  EXPECT_EQ(expected.size(), 29u) << "against 40 with a ship's fields together and float positions";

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
  EXPECT_EQ(back->shipList[0].pos, plain.pos);
  EXPECT_EQ(read.pos, rotating.pos);
  EXPECT_FALSE(back->shipList[0].syncRotation);
  EXPECT_EQ(back->shipList[0].data, 0);
}

TEST_F(ShipListWire, IdsGoAsGapsWithLongOnesInFull) {
  // 65534, 65535 and 1 across the wrap (gaps of 1 and 2), then 300: a gap of 299 goes in full.
  ShipList list;
  for (uint16_t id : {65534, 65535, 1, 300}) list.shipList.push_back(Ship(id, {0, 0, 0}));
  Bytes wire = ShipList::Serialize(list, kTables);
  Bytes ids(wire.begin() + 4, wire.begin() + 4 + 7);
  EXPECT_EQ(ids, Cat({U16(65534), {1, 2}, {0}, U16(300)}));
  std::optional<ShipList> back = ShipList::Deserialize(wire, kTables);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->shipList.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(back->shipList[i].shipId, list.shipList[i].shipId);
}

TEST_F(ShipListWire, PositionsRoundTripWithinAStepAndFarShipsExactly) {
  // The fixed point is 1/32 m, so a coordinate the volume holds comes back within 1/64 m; past
  // 32767 steps (1023.97 m) on any axis the ship goes as a far one, with its floats as they are.
  struct Case {
    float metres;
    float back;
    bool far;
  } cases[] = {
      {0.0f, 0.0f, false},
      {400.3f, 400.3125f, false},           // 12809.6 steps -> 12810
      {-2.5f, -2.5f, false},                // exactly 80 steps
      {1.0f / 64, 0.0f, false},             // half a step, to the even neighbour: the worst error
      {3.0f / 64, 1.0f / 16, false},        // 1.5 steps -> 2
      {1023.96875f, 1023.96875f, false},    // 32767 steps, the last one inside
      {-1023.96875f, -1023.96875f, false},
      {1023.98f, 1023.96875f, false},       // 32767.36 steps still rounds inside
      {1023.99f, 1023.99f, true},           // 32767.68 rounds to 32768: outside
      {-1024.0f, -1024.0f, true},
      {5000.25f, 5000.25f, true},
      {-1.0e7f, -1.0e7f, true},
  };
  for (bool deflated : {false, true}) {
    ShipList::CompressData = deflated;
    for (const Case& c : cases) {
      for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(std::to_string(c.metres) + " on axis " + std::to_string(axis) + (deflated ? ", deflated" : ""));
        // The ship stands between two near ones, so its steps are taken from and to a neighbour.
        engine::Vector3 pos{10, -20, 30};
        (axis == 0 ? pos.x : axis == 1 ? pos.y : pos.z) = c.metres;
        ShipList list;
        list.shipList = {Ship(1, {10, -20, 30}), Ship(2, pos), Ship(3, {-10, 20, -30})};
        std::optional<ShipList> back = ShipList::Deserialize(ShipList::Serialize(list, kTables), kTables);
        ASSERT_TRUE(back);
        const engine::Vector3& read = back->shipList[1].pos;
        EXPECT_EQ(axis == 0 ? read.x : axis == 1 ? read.y : read.z, c.back);
        EXPECT_EQ(ShipList::Within(c.metres), !c.far);
        EXPECT_EQ(back->shipList[0].pos, engine::Vector3(10, -20, 30));
        EXPECT_EQ(back->shipList[2].pos, engine::Vector3(-10, 20, -30));
      }
    }
  }
  ShipList::CompressData = false;

  // The steps between ships on opposite edges of the volume pass 16 bits and wrap; so does a
  // far ship's clamped place in the run. Every coordinate, swept over the volume, is within 1/64 m.
  ShipList wide;
  uint16_t id = 0;
  for (float x = -1023.9f; x < 1024.0f; x += 7.77f) {
    const float z = id % 2 ? 1023.5f : -1023.5f;
    wide.shipList.push_back(Ship(id++, {x, -x, z}));
    if (id % 50 == 0) wide.shipList.push_back(Ship(id++, {x, 2000.0f, -x}));
  }
  std::optional<ShipList> back = ShipList::Deserialize(ShipList::Serialize(wide, kTables), kTables);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->shipList.size(), wide.shipList.size());
  float worst = 0;
  for (size_t i = 0; i < wide.shipList.size(); ++i) {
    const engine::Vector3& was = wide.shipList[i].pos;
    const engine::Vector3& read = back->shipList[i].pos;
    worst = std::max({worst, std::fabs(read.x - was.x), std::fabs(read.y - was.y), std::fabs(read.z - was.z)});
  }
  EXPECT_LE(worst, 1.0f / 64);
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
  for (size_t ships : {0u, 1u, 40u}) {
    SCOPED_TRACE(std::to_string(ships) + " ships");
    ShipList list;
    for (size_t i = 0; i < ships; ++i) list.shipList.push_back(Ship(static_cast<uint16_t>(7 + i), {3, 4, 5}));
    Bytes plain = ShipList::Serialize(list, kTables);
    if (ships == 0) {
      EXPECT_EQ(plain, Bytes({0, 0, 0, 0})) << "an empty list is its count alone";
    }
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

TEST_F(ShipListWire, APeersListIsCheckedBeforeAnythingIsMade) {
  // A list of ships at the origin: count, ids (first in full, then gaps), gate/type and health
  // bytes, three columns of zero steps, the far ships, then whatever follows.
  auto list = [](int32_t count, Bytes ids, Bytes gateTypes, Bytes healths, Bytes far = {0, 0}, Bytes tail = {}) {
    engine::ByteWriter out;
    out.WriteI32(count);
    out.WriteBytes(ids);
    out.WriteBytes(gateTypes);
    out.WriteBytes(healths);
    out.WriteBytes(Bytes(6 * gateTypes.size(), 0));
    out.WriteBytes(far);
    out.WriteBytes(tail);
    return out.Take();
  };
  auto one = [&list](uint8_t gateType, uint8_t health, Bytes tail = {}) {
    return list(1, {1, 0}, {gateType}, {health}, {0, 0}, tail);
  };
  auto farShip = [](uint16_t index, float x) { return Cat({U16(index), F32(x), F32(0), F32(0)}); };
  struct Case {
    const char* what;
    Bytes bytes;
    bool accepted;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Bytes whole = one(0, 100);
  const Case cases[] = {
      {"an empty list", {0, 0, 0, 0}, true},
      {"one ship", whole, true},
      {"ids across the wrap", list(3, Cat({U16(65534), {1, 2}}), {0, 0, 0}, {100, 100, 100}), true},
      {"a far ship", list(2, {1, 0, 1}, {0, 0}, {100, 100}, Cat({U16(1), farShip(1, 5000)})), true},
      {"a count past its payload", Cat({{5, 0, 0, 0}, Bytes(whole.begin() + 4, whole.end())}), false},
      {"a negative count", {0xFF, 0xFF, 0xFF, 0xFF}, false},
      {"a count past the cap", list(ShipList::kMaxShips + 1, Bytes(ShipList::kMaxShips + 2, 1),
                                    Bytes(ShipList::kMaxShips + 1, 0), Bytes(ShipList::kMaxShips + 1, 100)), false},
      {"fewer bytes than a count", {1, 0}, false},
      {"an empty list with bytes after it", {0, 0, 0, 0, 0}, false},
      {"a list a byte short", Bytes(whole.begin(), whole.end() - 1), false},
      {"a list without its far count", Bytes(whole.begin(), whole.end() - 2), false},
      {"a type past the pools", one(0x30, 100), false},
      {"a gate past the gates", one(0x05, 100), false},
      {"a data byte missing", one(0x20, 100), false},
      {"a data byte there", one(0x20, 100, {1}), true},
      {"a rotation cut short", one(0x80, 100, {0, 0}), false},
      {"a rotation whole", one(0x80, 100, {0, 0, 0}), true},
      {"health above 100", one(0, 101), false},
      {"ids out of order", list(2, Cat({U16(5), {0}, U16(4)}), {0, 0}, {100, 100}), false},
      {"one id twice", list(2, Cat({U16(5), {0}, U16(5)}), {0, 0}, {100, 100}), false},
      {"more far ships than ships", list(1, {1, 0}, {0}, {100}, Cat({U16(2), farShip(0, 5000), farShip(0, 5000)})), false},
      {"a far ship past the list", list(1, {1, 0}, {0}, {100}, Cat({U16(1), farShip(1, 5000)})), false},
      {"far ships out of order", list(2, {1, 0, 1}, {0, 0}, {100, 100}, Cat({U16(2), farShip(1, 5000), farShip(0, 5000)})), false},
      {"a far ship twice", list(2, {1, 0, 1}, {0, 0}, {100, 100}, Cat({U16(2), farShip(1, 5000), farShip(1, 5000)})), false},
      {"a far ship that is no number", list(1, {1, 0}, {0}, {100}, Cat({U16(1), farShip(0, nan)})), false},
      {"a far ship cut short", list(1, {1, 0}, {0}, {100}, Cat({U16(1), U16(0), F32(1)})), false},
      {"bytes left over", one(0, 100, {0}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShipList::Deserialize(c.bytes, kTables).has_value(), c.accepted) << c.what;
  // Without a ship manager there are no pools: any ship is refused, an empty list is not.
  EXPECT_FALSE(ShipList::Deserialize(one(0, 100), ShipListTables{}));
  EXPECT_TRUE(ShipList::Deserialize(Bytes{0, 0, 0, 0}, ShipListTables{}));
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

TEST(ShipListPacing, ALargeFleetsListSkipsTicksToKeepUnderTheBudget) {
  // 8 KB a second at 10 ticks is 819.2 bytes a tick. Lists over 100 ticks: one of up to a tick's
  // share goes every tick; 1350 bytes (200 ships, deflated) goes 819.2 / 1350 of the time, about
  // 61 times; a list far past the budget still goes every fifth tick.
  struct Case {
    size_t bytes;
    int fewest, most;
    int longestWait;
  } cases[] = {{300, 100, 100, 0}, {819, 100, 100, 0}, {1350, 60, 62, 1}, {2000, 40, 42, 2}, {50000, 20, 20, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes");
    ShipListPacing pacing;
    int sent = 0, waited = 0, longestWait = 0;
    for (int tick = 0; tick < 100; ++tick) {
      if (pacing.Admit(c.bytes, 10)) {
        ++sent;
        waited = 0;
      } else {
        longestWait = std::max(longestWait, ++waited);
      }
    }
    EXPECT_GE(sent, c.fewest);
    EXPECT_LE(sent, c.most);
    EXPECT_EQ(longestWait, c.longestWait);
  }
  // Short lists after long ones go every tick again within the longest wait.
  ShipListPacing pacing;
  for (int tick = 0; tick < 20; ++tick) pacing.Admit(50000, 10);
  int skipped = 0;
  for (int tick = 0; tick < 20; ++tick) skipped += pacing.Admit(100, 10) ? 0 : 1;
  EXPECT_LE(skipped, ShipListPacing::kMostSkipped);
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
