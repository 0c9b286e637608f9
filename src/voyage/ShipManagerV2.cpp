// ShipManagerV2.
#include "voyage/ShipManagerV2.h"

#include <algorithm>

#include "enemies/FlockShip.h"
#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "multiplayer/SyncedList.h"
#include "platform/engine/Log.h"
#include "voyage/NetShipV2.h"

namespace spacetd {

namespace {
// Keeps the enemy ships of a voyage alike on all peers, using pooled objects and a network stream.
// On the controlling peer, ships enter through Register and leave through Deregister, and
// Serialize packs the live ones with the kills not yet reported. On the others, Apply merges each
// received list into listSync and FixedUpdate moves the replicas between lists. Both sides index
// listPrefabs by the prefab id sent, so its order must match on all peers.
uint16_t IdOf(const engine::Ref<NetShipV2>& ship) { return ship ? ship->ObjectId : 0; }

// Empty references are swept out along with the given ship, so the lists do not gather entries of
// destroyed objects.
void Drop(std::vector<engine::Ref<NetShipV2>>& list, const NetShipV2& ship) {
  list.erase(std::remove_if(list.begin(), list.end(), [&ship](const engine::Ref<NetShipV2>& e) { return !e || e.Get() == &ship; }),
             list.end());
}
}  // namespace

void ShipManagerV2::RegisterTemplate(std::function<void(ShipManagerV2&)> configure) {
  Network::RegisterTemplate(kTemplate, [configure](const engine::NetViewInfo& info) -> engine::GameObject* {
    // One manager at a time: a second would compete for the same instance, so the network gets no
    // object for it.
    if (Instance()) {
      engine::Log::Warning("voyage: a second ship manager was ignored");
      return nullptr;
    }
    NetView* netView = Network::CreateViewObject(info, kTemplate);
    auto* manager = netView->gameObject()->AddComponent<ShipManagerV2>();
    manager->view = netView;
    if (configure) configure(*manager);
    // The stream callbacks hold a reference and check it on each call, since they can outlive the
    // manager.
    engine::Ref<ShipManagerV2> owner = manager;
    Network::ReadControlledStream(*netView, "an enemy ship list", [owner](const engine::NetStreamMessage& message) {
      ShipManagerV2* m = owner.Get();
      if (!m) return;
      // Reading needs the same rotation table that WriteShips was given. A list that cannot be
      // read is dropped whole, leaving the replicas as the last good list set them.
      std::optional<AuroraWire::ShipList> list = AuroraWire::ReadShips(message.bytes, m->Templates());
      if (!list) {
        PeerDrops::Drop("a malformed enemy ship list", std::to_string(message.bytes.size()) + " bytes");
        return;
      }
      m->Apply(*list, message.sendTime);
    });
    // Killed ids travel in one message each, so the stream never drops one.
    Network::Client().SetStreamWriter(info.viewId, engine::EStreamDelivery::Reliable, [owner](std::vector<uint8_t>& out) {
      ShipManagerV2* m = owner.Get();
      if (!m) return false;
      // Serialize also takes the reported kills off the waiting list, so each call must lead to a
      // message that is sent.
      out = m->Serialize();
      return true;
    });
    return netView->gameObject();
  });
}

void ShipManagerV2::Awake() {
  if (!NetShipRegistry::Instance()) instance_ = this;
  if (!view) view = GetComponent<NetView>();
  pools_.assign(listPrefabs.size(), {});
}

void ShipManagerV2::OnDestroy() {
  // The pools hold the ship objects themselves, active ones included, while listSync just refers
  // to some of them. Destroying the pools' contents therefore covers both.
  for (auto& pool : pools_)
    for (const auto& entry : pool)
      if (engine::GameObject* ship = entry.Get()) engine::Destroy(ship);
  pools_.clear();
  listSync.clear();
  // The instance is cleared just when it is this manager, so destroying another one leaves the
  // current one registered.
  if (NetShipRegistry::Instance() == this) instance_ = nullptr;
  if (view && Network::HasClient()) Network::Client().ClearStreamWriter(view->ViewId());
}

bool ShipManagerV2::IsMine() const {
  NetView* own = view.Get();
  // A manager with no view counts as its own controller, so it works without a network object.
  return !own || own->IsMine();
}

AuroraWire::Templates ShipManagerV2::Templates() const {
  AuroraWire::Templates table;
  for (const VoyageShipTemplate& entry : listPrefabs) table.push_back(entry.syncRotation);
  return table;
}

// Gives an inactive ship of the template, reusing an idle one or making a copy. Being inactive is
// the sole mark of a free ship: the caller must activate the one it gets before asking again, or
// the same ship may come back. Null means an unknown id, an empty template or one without a
// NetShipV2.
NetShipV2* ShipManagerV2::TakeFromPool(uint8_t prefabId) {
  if (prefabId >= listPrefabs.size()) return nullptr;
  // Templates can be added to listPrefabs after Awake has sized the pools, so the pools grow here
  // before they are indexed.
  if (pools_.size() < listPrefabs.size()) pools_.resize(listPrefabs.size());
  auto& pool = pools_[prefabId];
  for (const auto& entry : pool)
    if (engine::GameObject* free = entry.Get(); free && !free->activeSelf()) return free->GetComponent<NetShipV2>();
  engine::GameObject* prefab = listPrefabs[prefabId].prefab.Get();
  if (!prefab) return nullptr;
  engine::GameObject* copy = engine::Instantiate(prefab);
  copy->SetActive(false);
  pool.push_back(copy);
  auto* ship = copy->GetComponent<NetShipV2>();
  if (ship) ship->syncRotation = listPrefabs[prefabId].syncRotation;
  return ship;
}

NetShipV2* ShipManagerV2::GetMasterShip(uint8_t prefabId) {
  NetShipV2* ship = TakeFromPool(prefabId);
  if (!ship) {
    engine::Log::Warning("voyage: no ship template " + std::to_string(prefabId));
    return nullptr;
  }
  ship->InitManager(*this, prefabId);
  return ship;
}

float ShipManagerV2::GetShipHull(uint8_t prefabId) const {
  // The hull is read from the template, not from a live ship, so it is known before any is
  // launched. An unknown template gives 0.
  if (prefabId >= listPrefabs.size() || !listPrefabs[prefabId].prefab) return 0;
  const SpaceShip* ship = listPrefabs[prefabId].prefab->GetComponent<SpaceShip>();
  return ship ? ship->GetHull() : 0;
}

std::vector<engine::Ref<NetShipV2>>* ShipManagerV2::GetShipsByType(EOwner type) {
  switch (type) {
    case EOwner::Fighter: return &_shipFighters;
    case EOwner::Frigate: return &_shipFrigates;
    case EOwner::Cruiser: return &_shipCruisers;
    case EOwner::Worm: return &_shipWorms;
    // Other types have no list of their own; Register then keeps such a ship in listSync alone.
    default: return nullptr;
  }
}

engine::Transform* ShipManagerV2::GetShipById(uint16_t shipId) const {
  // An inactive ship is not found even while it is still listed, so a target that has been
  // switched off resolves to null.
  for (const auto& entry : listSync)
    if (NetShipV2* ship = entry.Get(); ship && ship->ObjectId == shipId && ship->gameObject()->activeInHierarchy())
      return ship->transform();
  return nullptr;
}

int ShipManagerV2::ActiveCount() const {
  int count = 0;
  for (const auto& entry : listSync)
    if (NetShipV2* ship = entry.Get(); ship && ship->gameObject()->activeInHierarchy()) ++count;
  return count;
}

// [SECTION] Master

engine::Routine ShipManagerV2::ReleasePools(int exceptId) {
  for (size_t i = 0; i < pools_.size(); ++i) {
    // An exceptId of 2 keeps the third pool; -1 matches no index and releases them all.
    if (static_cast<int>(i) == exceptId) continue;
    std::vector<engine::Ref<engine::GameObject>> pool;
    // The pool is emptied by the swap before its ships are destroyed, so TakeFromPool cannot hand
    // out one that is going away.
    pool.swap(pools_[i]);
    for (const auto& entry : pool)
      if (engine::GameObject* ship = entry.Get()) {
        // Taken away, not killed: the others only remove it.
        if (ship->activeSelf()) ship->SetActive(false);
        engine::Destroy(ship);
      }
    // One pool is destroyed per frame to spread the cost. Other code runs in between, so the loop
    // reads pools_.size() afresh on each turn.
    co_await engine::Wait::NextFrame();
  }
}

void ShipManagerV2::Register(NetShipV2& ship) {
  // The id is given before the ship is listed, because peers match ships by it in every list sent.
  ship.ObjectId = _objectIdCounter++;
  ship.registered = true;
  listSync.push_back(&ship);
  if (SpaceShip* body = ship.Ship())
    if (auto* list = GetShipsByType(body->shipType)) list->push_back(&ship);
}

void ShipManagerV2::Deregister(NetShipV2& ship, bool killed) {
  // The flag makes a second call for the same ship do nothing, so one death is recorded once.
  if (!ship.registered) return;
  ship.registered = false;
  Drop(listSync, ship);
  // All four type lists are searched instead of asking the ship for its type, so removal works
  // even if its SpaceShip is gone.
  for (auto* list : {&_shipFighters, &_shipFrigates, &_shipCruisers, &_shipWorms}) Drop(*list, ship);
  // Only a real kill is paid on the other peers; a ship taken away is only removed there.
  if (killed) _listKilled.push_back({ship.ObjectId, ship.PrefabId, ship.transform()->position()});
}

std::vector<uint8_t> ShipManagerV2::Serialize() {
  AuroraWire::ShipList list;
  list.killed = _listKilled;
  for (const auto& entry : listSync) {
    // Ships beyond kMaxShips are left out of the message, in listing order, so the newest are the
    // ones omitted.
    if (list.ships.size() >= AuroraWire::kMaxShips) break;
    if (NetShipV2* ship = entry.Get()) list.ships.push_back(ship->Serialize());
  }
  if (list.killed.size() > AuroraWire::kMaxShips) list.killed.resize(AuroraWire::kMaxShips);
  // Just the kills that fit are taken off. With kMaxShips + 3 waiting, the first kMaxShips go now
  // and the last 3 stay for the next call.
  _listKilled.erase(_listKilled.begin(), _listKilled.begin() + static_cast<std::ptrdiff_t>(list.killed.size()));
  killsReported += static_cast<int>(list.killed.size());
  return AuroraWire::WriteShips(list, Templates());
}

// [SECTION] Other peers

void ShipManagerV2::Apply(const AuroraWire::ShipList& list, double sentServerTime) {
  // ClientStep measures the age of the data from this time, so it is set for each list accepted.
  _sentServerTime = sentServerTime;
  auto killed = [&list](uint16_t id) {
    return std::any_of(list.killed.begin(), list.killed.end(), [id](const AuroraWire::KillRecord& kill) { return kill.id == id; });
  };
  // A ship made and killed between two lists never had a replica here: a stand-in of its
  // template dies where it did, so the kill is paid on this peer as on the master.
  for (const AuroraWire::KillRecord& kill : list.killed) {
    const bool held = std::any_of(listSync.begin(), listSync.end(), [&kill](const engine::Ref<NetShipV2>& entry) {
      const NetShipV2* ship = entry.Get();
      return ship && ship->ObjectId == kill.id;
    });
    // A kill of a ship held here is left to the merge below, which finds it missing from
    // list.ships and kills the replica. Handling it here too would count it twice.
    if (held) continue;
    NetShipV2* standIn = TakeFromPool(kill.prefabId);
    if (!standIn) continue;
    AuroraWire::ShipRecord record;
    record.id = kill.id;
    record.prefabId = kill.prefabId;
    record.position = kill.position;
    standIn->InitClient(*this, record);
    standIn->KillShip();
    ++killsApplied;
  }
  // Example: replicas 5 and 6 are held, and the list brings ships 5 and 7 with 6 killed. Then 5 is
  // updated, 7 is made from the pool and 6 dies through KillShip; had 6 not been among the kills,
  // it would go through Vanish.
  MergeById(
      listSync, list.ships, scratch_, IdOf, [](const AuroraWire::ShipRecord& r) { return r.id; },
      [this](const AuroraWire::ShipRecord& record, engine::Ref<NetShipV2>& made) {
        NetShipV2* ship = TakeFromPool(record.prefabId);
        // False tells the merge that no replica was made, as with a prefab id this peer has no
        // template for.
        if (!ship) return false;
        _objectIdCounter = record.id;
        ship->InitClient(*this, record);
        made = ship;
        return true;
      },
      [](engine::Ref<NetShipV2>& replica, const AuroraWire::ShipRecord& record) {
        if (NetShipV2* ship = replica.Get()) ship->Deserialize(record);
      },
      [this, &killed](engine::Ref<NetShipV2>& replica) {
        NetShipV2* ship = replica.Get();
        if (!ship) return;
        if (killed(ship->ObjectId)) {
          ship->KillShip();
          ++killsApplied;
        } else {
          ship->Vanish();
        }
      });
}

void ShipManagerV2::ClientStep(double serverNow, int roundTripMs) {
  // The age is worked out once per step and passed to every replica, so all of them are moved to
  // the same moment.
  TimeSinceUpdate = MirrorSmoothing::MessageAge(roundTripMs, serverNow, _sentServerTime);
  for (const auto& entry : listSync)
    if (NetShipV2* ship = entry.Get()) ship->Tick(TimeSinceUpdate);
}

void ShipManagerV2::FixedUpdate() {
  // The controlling peer's ships are the source of the lists, so they are not moved as replicas.
  // The others wait for a ready connection, since the step needs server time and round trip.
  if (IsMine() || !Network::HasClient() || !Network::Client().IsConnectedAndReady()) return;
  ClientStep(Network::Client().ServerTime(), Network::Client().RoundTripTime());
}

}  // namespace spacetd
