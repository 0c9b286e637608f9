// ShipManager.
#include "multiplayer/ShipManager.h"

#include <algorithm>

#include "enemies/EffectsManager.h"
#include "enemies/FlockGroup.h"
#include "enemies/SpaceShip.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/LobbyText.h"
#include "multiplayer/MatchStats.h"
#include "multiplayer/NetShip.h"
#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "multiplayer/RoomSeed.h"
#include "multiplayer/SyncedList.h"
#include "multiplayer/WarpGate.h"
#include "platform/engine/Log.h"

namespace spacetd {

// Runs the ships of a match on both sides of the network. The owner of the view spawns ships at
// gates, and WriteList turns them into a paced stream of lists; elsewhere OnStream decodes a list,
// ReceiveList keeps it, and FixedUpdate merges it into mirrors through ClientStep. Both sides
// build ships with CreateShip from the same pools and hold them in activeShips, whose ascending id
// order the lookup, the merge and the wire format rely on. RegisterShipListType and
// RegisterTemplate tie all this to the network client.
engine::Event<const std::string&, bool> ShipManager::OnFeedLine;

namespace {
// A reference whose ship is gone reads as id 0, so the lookup and the merge can compare entries
// without a null check.
uint16_t IdOf(const engine::Ref<NetShip>& ship) { return ship ? ship->shipId : 0; }
}  // namespace

// Static, because the custom type's callbacks have no manager at hand: types come from the copy of
// the pools made in Awake, gates from the current instance. With no manager the gate count stays
// 0, and then a list that names a ship is refused while an empty one still passes.
ShipListTables ShipManager::ReaderTables() {
  ShipListTables tables;
  for (const ShipPool& pool : shipPools_) tables.syncDataByType.push_back(pool.syncData);
  if (ShipManager* manager = Instance()) tables.gateCount = manager->Gates().size();
  return tables;
}

void ShipManager::RegisterShipListType() {
  engine::NetClient& client = Network::Client();
  // Makes a repeated call harmless, since the type stays registered with the client.
  if (client.CustomTypes().Has(ShipList::kTypeCode)) return;
  // The tables are fetched at each call and not captured here, so they follow the manager and
  // gates of the moment.
  client.RegisterCustomType<ShipList>(
      ShipList::kTypeCode,
      [](const ShipList& list, std::vector<uint8_t>& out) { out = ShipList::Serialize(list, ReaderTables()); },
      [](std::span<const uint8_t> bytes) { return ShipList::Deserialize(bytes, ReaderTables()); });
}

// [SECTION] Life cycle

void ShipManager::Awake() {
  // The setting is copied to a static that Serialize and Deserialize read, so it has to be in
  // place before the first list is written or read.
  ShipList::CompressData = compressData;
  if (!NetShipRegistry::Instance()) instance_ = this;
  if (!view) view = GetComponent<NetView>();
  random_ = engine::SeededRandom(RoomSeed::Current());
  listGates.clear();
  if (LobbyManager* hub = LobbyManager::Instance()) listGates = hub->ListGates;
  shipPools_ = shipPools;
}

// Destroying the pooled objects covers live ships too, because CreateShip leaves a ship in its
// pool while it is in use. The static pool copy is emptied as well, so ReaderTables knows no types
// until another manager wakes.
void ShipManager::OnDisable() {
  activeShips.clear();
  shipFighters.clear();
  shipFrigates.clear();
  shipCruisers.clear();
  shipSuiciders.clear();
  for (ShipPool& pool : shipPools) {
    for (const auto& entry : pool.shipPool)
      if (engine::GameObject* ship = entry.Get()) engine::Destroy(ship);
    pool.shipPool.clear();
  }
  shipPools_.clear();
  // Only the manager that holds the instance gives it up; another one being disabled leaves it
  // alone.
  if (NetShipRegistry::Instance() == this) instance_ = nullptr;
  if (Network::HasClient() && view) Network::Client().ClearStreamWriter(view->ViewId());
}

// The ring is built when the spawner wakes; a manager made before it takes the gates later.
const std::vector<engine::Ref<WarpGate>>& ShipManager::Gates() {
  // The copy is replaced only when the hub's list is longer, so known gates stay if the hub goes
  // away. Other methods call Gates() first and then index listGates, which puts this refresh ahead
  // of the lookup.
  if (LobbyManager* hub = LobbyManager::Instance(); hub && hub->ListGates.size() > listGates.size()) listGates = hub->ListGates;
  return listGates;
}

// A missing view counts as not owned.
bool ShipManager::IsMine() const {
  NetView* own = view.Get();
  return own && own->IsMine();
}

// [SECTION] Ships

NetShip* ShipManager::CreateShip(const ShipData& record, const engine::Quaternion& rotation, int level,
                                 std::shared_ptr<FlockGroup> group, const std::function<void(NetShip&)>& list) {
  // The type must already be in range: SpawnGateShip tests it against the pools, and a received
  // record was tested against the tables while it was decoded.
  ShipPool& pool = shipPools[record.shipType];
  engine::GameObject* object = nullptr;
  for (const auto& entry : pool.shipPool)
    if (engine::GameObject* free = entry.Get(); free && !free->activeSelf()) {
      // An inactive object in the pool is free for reuse, so switching a ship off is what returns
      // it.
      object = free;
      break;
    }
  if (!object) {
    engine::GameObject* prefab = pool.shipPrefab.Get();
    if (!prefab) return nullptr;
    object = engine::Instantiate(prefab, record.pos, rotation);
    // Switched off at once so that a new object gets the same setup as a reused one before it is
    // switched on at the end.
    object->SetActive(false);
    pool.shipPool.push_back(object);
  }
  object->transform().SetPositionAndRotation(record.pos, rotation);
  // The last argument grows by half a unit per type: type 0 gives 1.0 and type 3 gives 2.5.
  if (EffectsManager* effects = EffectsManager::GetInstance())
    effects->PopupShipEffect(record.pos, rotation, static_cast<float>(record.shipType) * 0.5f + 1.0f);
  auto* netShip = object->GetComponent<NetShip>();
  auto* ship = object->GetComponent<SpaceShip>();
  if (!netShip || !ship) return nullptr;
  ship->currentLevel = level;
  ship->Group = std::move(group);
  ship->AssignRandomTarget();
  netShip->Init(IsMine(), *this, record);
  // The caller stores its reference while the object is still inactive, so FindShip does not
  // return the ship until the next line has run.
  list(*netShip);
  object->SetActive(true);
  return netShip;
}

NetShip* ShipManager::SpawnGateShip(uint8_t gateIndex, uint8_t shipType, int shipLevel, std::shared_ptr<FlockGroup> group) {
  WarpGate* gate = gateIndex < Gates().size() ? listGates[gateIndex].Get() : nullptr;
  if (!gate || shipType >= shipPools.size()) {
    engine::Log::Warning("match: no ship of type " + std::to_string(shipType) + " at gate " + std::to_string(gateIndex));
    return nullptr;
  }
  ShipData record;
  // Ids are handed out in rising order, which is why appending to activeShips keeps it sorted.
  // Both checks come first, so a refused spawn uses up no id.
  record.shipId = shipId++;
  record.shipType = shipType;
  record.gateId = gateIndex;
  record.health = 100;
  record.pos = gate->transform()->position();
  record.shooting = false;
  record.syncRotation = shipPools[shipType].syncRotation;
  // Only types that send their rotation carry it in the record; the object itself takes the gate's
  // rotation either way.
  if (record.syncRotation) record.rotation = gate->transform()->rotation();
  // Listed before it wakes: a ship that dies on its first step is taken out again.
  NetShip* ship = CreateShip(record, gate->transform()->rotation(), shipLevel, std::move(group), [this](NetShip& made) {
    activeShips.push_back(&made);
    if (SpaceShip* body = made.spaceShip.Get()) GetShipsByType(body->shipType).push_back(&made);
  });
  return ship;
}

// A binary search finds the first entry not below the id, which may belong to another ship, hence
// the equality test. A ship that is listed but inactive is reported as missing.
NetShip* ShipManager::FindShip(uint16_t id) const {
  // Live ships are in id order on every peer.
  auto at = std::lower_bound(activeShips.begin(), activeShips.end(), id,
                             [](const engine::Ref<NetShip>& ship, uint16_t wanted) { return SerialId::Less(IdOf(ship), wanted); });
  if (at == activeShips.end() || IdOf(*at) != id) return nullptr;
  NetShip* ship = at->Get();
  return ship && ship->gameObject()->activeInHierarchy() ? ship : nullptr;
}

engine::Transform* ShipManager::GetShipById(uint16_t id) const {
  NetShip* ship = FindShip(id);
  return ship ? ship->transform() : nullptr;
}

// Returns the list itself, so a caller can add to it. Kinds other than the three named ones share
// the fighter list.
std::vector<engine::Ref<NetShip>>& ShipManager::GetShipsByType(EOwner kind) {
  switch (kind) {
    case EOwner::Frigate: return shipFrigates;
    case EOwner::Cruiser: return shipCruisers;
    case EOwner::Suicider: return shipSuiciders;
    default: return shipFighters;
  }
}

// All five lists are swept without asking for the ship's kind, and references to ships already
// gone are dropped along the way. The survivors keep their order, so activeShips stays sorted.
void ShipManager::RemoveShip(NetShip& ship) {
  auto drop = [&ship](std::vector<engine::Ref<NetShip>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [&ship](const engine::Ref<NetShip>& e) { return e.Get() == &ship || !e; }),
               list.end());
  };
  drop(activeShips);
  drop(shipFighters);
  drop(shipFrigates);
  drop(shipCruisers);
  drop(shipSuiciders);
}

WarpGate* ShipManager::GetRandomGate() {
  // The emptiness test also refreshes listGates, and with no gates it returns before a random
  // number is drawn.
  if (Gates().empty()) return nullptr;
  return listGates[static_cast<size_t>(random_.Next(static_cast<int>(listGates.size())))].Get();
}

// [SECTION] The list on the wire

ShipList ShipManager::CollectList() {
  ShipList list;
  list.shipList.reserve(activeShips.size());
  for (const auto& entry : activeShips) {
    // A list the others would refuse is not sent: past the cap the oldest ships are listed.
    if (list.shipList.size() >= static_cast<size_t>(ShipList::kMaxShips)) break;
    if (NetShip* ship = entry.Get()) {
      // Brings the ship's record up to date just before it is copied into the list.
      ship->UpdateData();
      list.shipList.push_back(ship->shipData);
    }
  }
  return list;
}

std::optional<std::vector<uint8_t>> ShipManager::WriteList(int ticksPerSecond) {
  std::optional<std::vector<uint8_t>> bytes =
      Network::Client().EncodeValues({engine::NetValue::Custom(ShipList::kTypeCode, CollectList())});
  // Pacing needs the encoded size, so the list is built even on a tick that is then skipped. A
  // failed encoding never reaches Admit and so costs no credit.
  if (!bytes || !pacing.Admit(bytes->size(), ticksPerSecond)) return std::nullopt;
  return bytes;
}

// Lists sent at 10.0 and 10.1 seconds give an interval of 0.1, up to the fixed longest one. The
// first list has none before it and leaves the interval as it was.
void ShipManager::ReceiveList(ShipList list, double sendTime) {
  // Lists come in order (the stream drops late ones); a skipped or lost one makes a longer gap.
  if (sentServerTime > 0 && sendTime > sentServerTime)
    listInterval = static_cast<float>(std::min(sendTime - sentServerTime, static_cast<double>(kLongestListInterval)));
  sentServerTime = sendTime;
  syncShips = std::make_shared<const ShipList>(std::move(list));
}

bool ShipManager::CreateMirror(const ShipData& record, engine::Ref<NetShip>& made) {
  WarpGate* gate = record.gateId < Gates().size() ? listGates[record.gateId].Get() : nullptr;
  engine::Quaternion rotation = gate ? gate->transform()->rotation() : engine::Quat::Identity;
  // The reference is handed back through made for the merge to place; unlike a spawned ship, a
  // mirror is not added to activeShips or a kind list here. It starts with level 0, no group and
  // the gate's rotation, or none if the gate is unknown.
  NetShip* ship = CreateShip(record, rotation, 0, nullptr, [&made](NetShip& mirror) { made = &mirror; });
  return ship != nullptr;
}

void ShipManager::ClientStep(double serverNow, int roundTripMs) {
  // Set ahead of both branches, so each Sync below runs with the age for this step.
  TimeSinceUpdate = MirrorSmoothing::MessageAge(roundTripMs, serverNow, sentServerTime);
  if (!syncShips || syncShips.get() == prevSyncShips) {
    for (const auto& entry : activeShips)
      if (NetShip* ship = entry.Get()) ship->Sync();
    return;
  }
  prevSyncShips = syncShips.get();
  // This second owner keeps the records alive through the merge even if syncShips is replaced
  // meanwhile.
  std::shared_ptr<const ShipList> list = syncShips;
  // Mirrors and records are matched by id. With mirrors 5, 7, 9 and records 7, 9, 12, ship 5 is
  // killed, 7 and 9 take their new records, and 12 is created.
  MergeById(
      activeShips, list->shipList, scratch_, IdOf, [](const ShipData& r) { return r.shipId; },
      [this](const ShipData& record, engine::Ref<NetShip>& made) { return CreateMirror(record, made); },
      [](engine::Ref<NetShip>& mirror, const ShipData& record) {
        if (NetShip* ship = mirror.Get()) {
          ship->Serialize(record);
          ship->Sync();
        }
      },
      [](engine::Ref<NetShip>& mirror) {
        if (NetShip* ship = mirror.Get()) ship->KillShip();
      });
}

void ShipManager::FixedUpdate() {
  // The owner of the view stops here, since its ships are the source of the lists.
  if (IsMine() || !Network::HasClient() || !Network::Client().IsConnectedAndReady()) return;
  ClientStep(Network::Client().ServerTime(), Network::Client().RoundTripTime());
}

// [SECTION] Network object

void ShipManager::OnStream(const engine::NetStreamMessage& message) {
  std::optional<std::vector<engine::NetValue>> values = Network::Client().DecodeValues(message.bytes);
  // The message must hold exactly one value, and that a ship list; anything else is counted as a
  // drop and leaves the last good list in use.
  const ShipList* list = values && values->size() == 1 ? (*values)[0].GetCustom<ShipList>() : nullptr;
  if (!list) {
    PeerDrops::Drop("a malformed ship list", std::to_string(message.bytes.size()) + " bytes");
    return;
  }
  ReceiveList(*list, message.sendTime);
}

void ShipManager::OnRpc(const engine::NetRpcCall& call) {
  bool connected = call.method == kConnectMethod;
  if (!connected && call.method != kDisconnectMethod) return;
  const engine::NetRoom* room = Network::Client().CurrentRoom();
  // With a room known and outside offline mode, only the master may announce who came or went.
  if (room && call.senderActor != room->masterActor && !Network::Client().OfflineMode()) {
    PeerDrops::Drop("a feed line from a player who is not the master", "actor " + std::to_string(call.senderActor));
    return;
  }
  const std::string* nick = call.args.empty() ? nullptr : call.args[0].Get<std::string>();
  if (!nick) {
    PeerDrops::Drop("a malformed feed line");
    return;
  }
  // The name is shortened before it is escaped, because a cut made afterwards could split an
  // escape sequence.
  std::string shown = EscapeRichText(LobbyText::Bounded(*nick, LobbyText::kMaxNickname));
  engine::Log::Info("match: " + shown + (connected ? " connected" : " disconnected"));
  OnFeedLine.Invoke(shown, connected);
}

void ShipManager::RegisterTemplate(std::function<void(ShipManager&)> configure) {
  Network::RegisterTemplate(kTemplate, [configure](const engine::NetViewInfo& info) -> engine::GameObject* {
    // One manager at a time: while an instance exists, a further view gets no object.
    if (Instance()) {
      engine::Log::Warning("match: a second ship manager was ignored");
      return nullptr;
    }
    NetView* netView = Network::CreateViewObject(info, kTemplate);
    auto* manager = netView->gameObject()->AddComponent<ShipManager>();
    manager->view = netView;
    if (configure) configure(*manager);
    // The callbacks below hold this reference and test it at each call, since they can be called
    // after the manager is gone.
    engine::Ref<ShipManager> owner = manager;
    Network::ReadControlledStream(*netView, "a ship list", [owner](const engine::NetStreamMessage& message) {
      if (ShipManager* m = owner.Get()) m->OnStream(message);
    });
    netView->onRpc = [owner](const engine::NetRpcCall& call) {
      if (ShipManager* m = owner.Get()) m->OnRpc(call);
    };
    // Returning false means no list this tick, whether the manager is gone, the encoding failed or
    // pacing skipped it.
    Network::WriteStreamIfMine(info.viewId, [owner](std::vector<uint8_t>& out) {
      ShipManager* m = owner.Get();
      if (!m) return false;
      std::optional<std::vector<uint8_t>> bytes = m->WriteList(Network::Client().SendRate());
      if (!bytes) return false;
      out = std::move(*bytes);
      return true;
    });
    // Switched on last, because Awake copies the pools and the compression setting that configure
    // may have filled in.
    netView->gameObject()->SetActive(true);
    return netView->gameObject();
  });
}

}  // namespace spacetd
