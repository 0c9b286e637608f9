// libFuzzer target for the enemy ship list a peer sends in a warp-gate match. The first byte picks
// the reader's setting (plain or deflated) and its tables (how many ship types, which send a data
// byte, how many gates); the rest is the list. A list that is taken must keep every bound the
// mirrors rely on, and write and read back to the same ships.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "multiplayer/ShipList.h"
#include "multiplayer/SyncedList.h"

using namespace spacetd;

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "ship list fuzzer: %s\n", what);
  std::abort();
}

ShipListTables TablesFrom(uint8_t setting) {
  ShipListTables tables;
  const int types = 1 + (setting >> 1 & 0x07);  // 1 to 8
  for (int type = 0; type < types; ++type) tables.syncDataByType.push_back((setting >> 4 & 0x01) != 0 && type % 2 == 1);
  tables.gateCount = 1 + (setting >> 5 & 0x07) * 2;  // 1 to 15
  return tables;
}

void CheckBounds(const ShipList& list, const ShipListTables& tables) {
  if (list.shipList.size() > static_cast<size_t>(ShipList::kMaxShips)) Fail("more ships than the cap");
  if (!SerialId::Ascending(list.shipList, [](const ShipData& s) { return s.shipId; })) Fail("ids out of order");
  for (const ShipData& ship : list.shipList) {
    if (ship.shipType >= tables.syncDataByType.size()) Fail("a type past the tables");
    if (ship.gateId >= tables.gateCount) Fail("a gate past the tables");
    if (ship.health > 100) Fail("health above 100");
    if (!std::isfinite(ship.pos.x) || !std::isfinite(ship.pos.y) || !std::isfinite(ship.pos.z)) Fail("a place that is no number");
    if (!tables.syncDataByType[ship.shipType] && ship.data != 0) Fail("data for a type that sends none");
  }
}

// Positions within half a step: a far ship that a peer placed inside the volume comes back in
// fixed point.
bool Same(const ShipData& a, const ShipData& b) {
  const float half = ShipList::kPositionStep / 2;
  const bool near = std::fabs(a.pos.x - b.pos.x) <= half && std::fabs(a.pos.y - b.pos.y) <= half &&
                    std::fabs(a.pos.z - b.pos.z) <= half;
  return a.shipId == b.shipId && a.shipType == b.shipType && a.gateId == b.gateId && a.health == b.health &&
         a.shooting == b.shooting && a.data == b.data && a.syncRotation == b.syncRotation && near;
}

std::optional<ShipList> RoundTrip(const ShipList& list, const ShipListTables& tables) {
  return ShipList::Deserialize(ShipList::Serialize(list, tables), tables);
}

// Three types (the second sends a data byte), five gates; bit 0 is the deflate setting.
constexpr uint8_t kSeedTables = (2 << 1) | (1 << 4) | (2 << 5);

void WriteSeed(const std::string& folder, const std::string& name, const ShipList& list, bool deflated) {
  ShipList::CompressData = deflated;
  std::vector<uint8_t> bytes = ShipList::Serialize(list, TablesFrom(kSeedTables));
  bytes.insert(bytes.begin(), static_cast<uint8_t>(kSeedTables | (deflated ? 1 : 0)));
  const std::string path = folder + "/ships-" + name + (deflated ? "-deflated" : "-plain") + ".bin";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) Fail("cannot write a seed");
  std::fclose(file);
}

// Lists as a match sends them: none, a few of every kind (a rotation, a data byte, a far ship,
// an id gap past a byte) and a fleet in flocks.
void WriteSeeds(const std::string& folder) {
  ShipList few;
  for (uint16_t id : {3, 4, 400}) {
    ShipData ship;
    ship.shipId = id;
    ship.shipType = static_cast<uint8_t>(id % 3);
    ship.gateId = static_cast<uint8_t>(id % 5);
    ship.syncRotation = ship.shipType == 2;
    ship.rotation = engine::Quat::Euler(10, 200, 359);
    ship.data = ship.shipType == 1 ? 1 : 0;
    ship.health = static_cast<uint8_t>(30 + id % 70);
    ship.shooting = id % 2 == 0;
    ship.pos = {static_cast<float>(id) * 3.1f, -20.5f, id == 400 ? 5000.0f : 12.25f};
    few.shipList.push_back(ship);
  }
  ShipList fleet;
  for (int n = 0; n < 60; ++n) {
    ShipData ship;
    ship.shipId = static_cast<uint16_t>(65500 + n);  // across the wrap
    ship.gateId = static_cast<uint8_t>(n / 5 % 5);
    ship.pos = {400.0f - static_cast<float>(n) * 6.0f, static_cast<float>(n % 5), static_cast<float>(n / 5) * 40.0f - 200.0f};
    fleet.shipList.push_back(ship);
  }
  for (bool deflated : {false, true}) {
    WriteSeed(folder, "none", ShipList{}, deflated);
    WriteSeed(folder, "few", few, deflated);
    WriteSeed(folder, "fleet", fleet, deflated);
  }
}

}  // namespace

// `ship_list_fuzzer --seeds FOLDER` writes the seed lists there and stops.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i + 1 < *argc; ++i)
    if (std::string((*argv)[i]) == "--seeds") {
      WriteSeeds((*argv)[i + 1]);
      std::exit(0);
    }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ShipList::CompressData = (data[0] & 0x01) != 0;
  const ShipListTables tables = TablesFrom(data[0]);
  std::optional<ShipList> list = ShipList::Deserialize(std::span<const uint8_t>(data + 1, size - 1), tables);
  if (!list) return 0;
  CheckBounds(*list, tables);
  // What was read writes and reads back to the same ships (angles may move by a step, as the
  // Euler form of a read rotation can fall just under its byte), and a second trip changes no
  // place at all.
  std::optional<ShipList> back = RoundTrip(*list, tables);
  if (!back) Fail("a list read could not be read again once written");
  if (back->shipList.size() != list->shipList.size()) Fail("the count changed on the way back");
  for (size_t i = 0; i < list->shipList.size(); ++i)
    if (!Same(list->shipList[i], back->shipList[i])) Fail("a ship changed on the way back");
  std::optional<ShipList> again = RoundTrip(*back, tables);
  if (!again || again->shipList.size() != back->shipList.size()) Fail("a list written twice could not be read");
  for (size_t i = 0; i < back->shipList.size(); ++i)
    if (!(again->shipList[i].pos == back->shipList[i].pos)) Fail("a place moved on a second trip");
  return 0;
}
