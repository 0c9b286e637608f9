// NetAsteroidsField and AsteroidGenerator.
#include "voyage/AsteroidField.h"

#include <algorithm>

#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "multiplayer/SyncedList.h"
#include "platform/engine/Log.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"
#include "voyage/Asteroid.h"
#include "voyage/PlayerShip.h"

namespace spacetd {

namespace {
// An empty reference reads as id 0, so the merge in Deserialize can ask a list entry for its id
// without checking it first.
uint16_t IdOf(const engine::Ref<Asteroid>& asteroid) { return asteroid ? asteroid->ObjectId : 0; }

// Shared by both active counts: an entry counts while its object still exists and has its own
// active flag set. Pooled rocks wait inactive, so they are left out.
bool Active(const engine::Ref<Asteroid>& entry) {
  Asteroid* asteroid = entry.Get();
  return asteroid && asteroid->gameObject()->activeSelf();
}
}  // namespace

// [SECTION] The field

void NetAsteroidsField::RegisterTemplate(std::function<void(NetAsteroidsField&)> configure) {
  // The callback is captured by value because the factory runs later, after the caller's own
  // function object may have gone.
  Network::RegisterTemplate(kTemplate, [configure](const engine::NetViewInfo& info) -> engine::GameObject* {
    // A single field is kept per peer, since the generators find it through Instance(). The
    // factory answers a further request with null and leaves the first field as it was.
    if (Instance()) {
      engine::Log::Warning("voyage: a second asteroid field was ignored");
      return nullptr;
    }
    NetView* netView = Network::CreateViewObject(info, kTemplate);
    auto* field = netView->gameObject()->AddComponent<NetAsteroidsField>();
    field->view = netView;
    if (configure) configure(*field);
    // The two stream callbacks can outlive the component, so they hold a reference and look it up
    // on each call. Once the field is destroyed, the reader ignores the message and the writer
    // returns false.
    engine::Ref<NetAsteroidsField> owner = field;
    Network::ReadControlledStream(*netView, "an asteroid list", [owner](const engine::NetStreamMessage& message) {
      NetAsteroidsField* f = owner.Get();
      if (!f) return;
      // The rotation flags decide how records are read, and Serialize passes the same kind of
      // table to Write. The peers must therefore list the same templates in the same order.
      std::optional<AsteroidWire::List> list = AsteroidWire::Read(message.bytes, f->Templates());
      if (!list) {
        PeerDrops::Drop("a malformed asteroid list", std::to_string(message.bytes.size()) + " bytes");
        return;
      }
      f->Deserialize(*list, message.sendTime);
    });
    Network::Client().SetStreamWriter(info.viewId, kDelivery, [owner](std::vector<uint8_t>& out) {
      NetAsteroidsField* f = owner.Get();
      if (!f) return false;
      // Serialize takes the ids it writes out of listDeleted, so its bytes have to be sent. A
      // second call would not repeat those ids.
      out = f->Serialize();
      return true;
    });
    return netView->gameObject();
  });
}

void NetAsteroidsField::Awake() {
  if (!instance_) instance_ = this;
  if (!view) view = GetComponent<NetView>();
  listPoolers_.assign(listPrefabs.size(), {});
}

void NetAsteroidsField::OnDestroy() {
  // Only the registered field clears the static reference, so destroying a duplicate does not
  // unregister the one in use.
  if (instance_.Get() == this) instance_ = nullptr;
  if (view && Network::HasClient()) Network::Client().ClearStreamWriter(view->ViewId());
}

// A field without a view counts as its own master. FixedUpdate then leaves its rocks alone, as it
// does for a field this peer controls.
bool NetAsteroidsField::IsMine() const {
  NetView* own = view.Get();
  return !own || own->IsMine();
}

// The position in this table is the prefabId, so the order of listPrefabs must not change while
// rocks are in use.
AsteroidWire::Templates NetAsteroidsField::Templates() const {
  AsteroidWire::Templates table;
  for (const AsteroidTemplate& entry : listPrefabs) table.push_back(entry.syncRotation);
  return table;
}

// Builds one inactive rock, or returns null for an unknown id, an empty template or a template
// without an Asteroid component. The caller decides where to keep the copy, because nothing is
// stored here.
Asteroid* NetAsteroidsField::MakeCopy(uint8_t prefabId) {
  if (prefabId >= listPrefabs.size()) return nullptr;
  engine::GameObject* prefab = listPrefabs[prefabId].prefab.Get();
  if (!prefab) return nullptr;
  engine::GameObject* copy = engine::Instantiate(prefab);
  copy->SetActive(false);
  auto* asteroid = copy->GetComponent<Asteroid>();
  if (!asteroid) {
    engine::Destroy(copy);
    return nullptr;
  }
  // The flag from the table replaces whatever the copy carries, so the rock agrees with the table
  // that Templates() gives to the wire code.
  asteroid->syncRotation = listPrefabs[prefabId].syncRotation;
  asteroid->InitManager(*this, prefabId);
  return asteroid;
}

// Returns the first inactive rock in the template's pool and makes a new one when there is none,
// so a pool grows to the largest number in use at once. The rock is still inactive on return: a
// caller that does not activate it will get the same rock from the next call, unless it passes it
// as excluded.
Asteroid* NetAsteroidsField::GetMasterAsteroid(uint8_t prefabId, const Asteroid* excluded) {
  if (prefabId >= listPrefabs.size()) {
    engine::Log::Warning("voyage: no asteroid template " + std::to_string(prefabId));
    return nullptr;
  }
  // Awake sizes the pools from listPrefabs as it was then. Templates added afterwards, for
  // instance by the configure callback, would otherwise index past the end.
  if (listPoolers_.size() < listPrefabs.size()) listPoolers_.resize(listPrefabs.size());
  for (const auto& entry : listPoolers_[prefabId])
    if (engine::GameObject* free = entry.Get(); free && !free->activeSelf())
      if (auto* asteroid = free->GetComponent<Asteroid>(); asteroid && asteroid != excluded) {
        asteroid->InitManager(*this, prefabId);
        return asteroid;
      }
  Asteroid* made = MakeCopy(prefabId);
  if (made) listPoolers_[prefabId].push_back(made->gameObject());
  return made;
}

// These copies go to loose_, which GetMasterAsteroid does not search. A rock kept by one generator
// is therefore never handed out as a piece or to another generator.
Asteroid* NetAsteroidsField::GetNewMasterAsteroid(uint8_t prefabId) {
  Asteroid* made = MakeCopy(prefabId);
  if (!made) engine::Log::Warning("voyage: no asteroid template " + std::to_string(prefabId));
  else loose_.push_back(made->gameObject());
  return made;
}

Asteroid* NetAsteroidsField::GetClientAsteroid(const AsteroidWire::Record& record) {
  _objectIdCounter = record.id;
  Asteroid* asteroid = GetMasterAsteroid(record.prefabId);
  if (!asteroid) return nullptr;
  // The pool may return a rock that was used before, so the record has to set it up again before
  // it counts as the new replica.
  asteroid->InitClient(*this, record);
  return asteroid;
}

int NetAsteroidsField::ActiveCount() const {
  int count = 0;
  for (const auto& entry : listSync) count += Active(entry) ? 1 : 0;
  return count;
}

// [SECTION] Master

void NetAsteroidsField::RegisterAsteroid(Asteroid& asteroid) {
  // The counter wraps from 65535 to 0; the peers order ids as serial numbers.
  asteroid.ObjectId = _objectIdCounter++;
  asteroid.registered = true;
  // Appending keeps the list in the order the ids were given, across the wrap as well: 65534,
  // 65535, 0, 1.
  listSync.push_back(&asteroid);
}

void NetAsteroidsField::DeregisterAsteroid(Asteroid& asteroid, bool destroyed) {
  // The flag makes a second call do nothing, so one destruction cannot put the same id in
  // listDeleted twice.
  if (!asteroid.registered) return;
  asteroid.registered = false;
  // The same pass also sweeps out references whose rock no longer exists.
  listSync.erase(std::remove_if(listSync.begin(), listSync.end(),
                                [&asteroid](const engine::Ref<Asteroid>& e) { return !e || e.Get() == &asteroid; }),
                 listSync.end());
  // Only a destroyed rock is reported: one taken away for distance merely leaves the list, so
  // the other peers drop it without an explosion or a bounty.
  if (destroyed) listDeleted.push_back(asteroid.ObjectId);
}

std::vector<uint8_t> NetAsteroidsField::Serialize() {
  AsteroidWire::List list;
  // Were the limit 100 with 130 ids waiting, 100 would go now and the last 30 would stay at the
  // front for the next message.
  const size_t removed = std::min(listDeleted.size(), AsteroidWire::kMaxRecords);
  list.removed.assign(listDeleted.begin(), listDeleted.begin() + static_cast<std::ptrdiff_t>(removed));
  // What did not fit goes in the next message.
  listDeleted.erase(listDeleted.begin(), listDeleted.begin() + static_cast<std::ptrdiff_t>(removed));
  // Unlike the removed ids, rocks stay in listSync after being written, so each message describes
  // their current state again.
  for (const auto& entry : listSync) {
    if (list.asteroids.size() >= AsteroidWire::kMaxRecords) break;
    if (Asteroid* asteroid = entry.Get()) list.asteroids.push_back(asteroid->Serialize());
  }
  return AsteroidWire::Write(list, Templates());
}

// [SECTION] Other peers

void NetAsteroidsField::Deserialize(const AsteroidWire::List& list, double sentServerTime) {
  _sentServerTime = sentServerTime;
  // This must come before the merge, because the removal callback looks ids up in listDeleted to
  // tell a destroyed rock from one taken away.
  listDeleted = list.removed;
  auto reported = [this](uint16_t id) { return std::find(listDeleted.begin(), listDeleted.end(), id) != listDeleted.end(); };
  // The callbacks make, update and remove a replica, in that order. With replicas 4, 5 and 6, and
  // a message listing 5, 6 and 7 with 4 as removed, 7 is made, 5 and 6 are updated, and 4 is
  // destroyed.
  MergeById(
      listSync, list.asteroids, scratch_, IdOf, [](const AsteroidWire::Record& r) { return r.id; },
      [this](const AsteroidWire::Record& record, engine::Ref<Asteroid>& made) {
        Asteroid* asteroid = GetClientAsteroid(record);
        if (!asteroid) return false;
        made = asteroid;
        return true;
      },
      [](engine::Ref<Asteroid>& replica, const AsteroidWire::Record& record) {
        if (Asteroid* asteroid = replica.Get()) asteroid->Deserialize(record);
      },
      [this, &reported](engine::Ref<Asteroid>& replica) {
        Asteroid* asteroid = replica.Get();
        if (!asteroid) return;
        if (reported(asteroid->ObjectId)) {
          // Health is set to zero while the object is still active. The deactivation below comes
          // last and applies to rocks taken away for distance too.
          asteroid->SetPercentHealth(0);
          asteroid->reportedDestroyed = true;
          ++destroyedApplied;
        }
        // An inactive object is what GetMasterAsteroid looks for, so this also returns the replica
        // to its pool.
        asteroid->gameObject()->SetActive(false);
      });
}

void NetAsteroidsField::ClientStep(double serverNow, int roundTripMs) {
  // The age is worked out once per step, so all replicas are moved to the same moment.
  TimeSinceUpdate = MirrorSmoothing::MessageAge(roundTripMs, serverNow, _sentServerTime);
  for (const auto& entry : listSync)
    if (Asteroid* asteroid = entry.Get()) asteroid->Tick(TimeSinceUpdate);
}

void NetAsteroidsField::FixedUpdate() {
  if (IsMine() || !Network::HasClient() || !Network::Client().IsConnectedAndReady()) return;
  ClientStep(Network::Client().ServerTime(), Network::Client().RoundTripTime());
}

// [SECTION] Generators

std::vector<engine::Ref<AsteroidGenerator>> AsteroidGenerator::ListInstances;

// The squared distance is computed here once. A later change to dissapearDistance has no effect,
// so it must be set before the generator wakes. The default 250 gives 62500.
void AsteroidGenerator::Awake() {
  ListInstances.push_back(this);
  _sqrDissapear = dissapearDistance * dissapearDistance;
  if (!ship)
    if (PlayerShip* shared = PlayerShip::Instance()) ship = shared->gameObject();
}

void AsteroidGenerator::OnDestroy() {
  ListInstances.erase(std::remove_if(ListInstances.begin(), ListInstances.end(),
                                     [this](const engine::Ref<AsteroidGenerator>& e) { return !e || e.Get() == this; }),
                      ListInstances.end());
}

void AsteroidGenerator::StartSpawn() {
  // The loop runs over a copy, because starting a generator can create objects and so change
  // ListInstances during the walk.
  std::vector<engine::Ref<AsteroidGenerator>> listed = ListInstances;
  for (const auto& entry : listed)
    if (AsteroidGenerator* generator = entry.Get()) generator->DoStart();
}

void AsteroidGenerator::StopSpawn() {
  std::vector<engine::Ref<AsteroidGenerator>> listed = ListInstances;
  for (const auto& entry : listed)
    if (AsteroidGenerator* generator = entry.Get()) generator->DoStop();
}

// Uses the existing field, or creates one over the network when this peer is in a room. Without
// either it logs a warning and starts nothing.
void AsteroidGenerator::DoStart() {
  if (!netField) netField = NetAsteroidsField::Instance();
  if (!netField && Network::HasClient() && Network::Client().InRoom()) {
    int viewId = Network::Client().Instantiate(asteroidField, {}, {});
    if (NetView* view = Network::FindView(viewId)) netField = view->gameObject()->GetComponent<NetAsteroidsField>();
  }
  if (!netField) {
    engine::Log::Warning("voyage: no asteroid field to place rocks in");
    return;
  }
  if (!ship)
    if (PlayerShip* shared = PlayerShip::Instance()) ship = shared->gameObject();
  // Stopping first means that a repeated start replaces the running routine instead of adding a
  // second one that would also place rocks.
  DoStop();
  if (gameObject()->activeInHierarchy()) routine_ = StartRoutine(Spawning());
}

void AsteroidGenerator::DoStop() {
  StopRoutine(routine_);
  routine_ = {};
}

engine::Vector3 AsteroidGenerator::ShipPosition() const {
  engine::GameObject* shared = ship.Get();
  return shared ? shared->transform().position() : transform()->position();
}

int AsteroidGenerator::GetActiveAsteroids() const {
  int count = 0;
  for (const auto& entry : _asteroids) count += Active(entry) ? 1 : 0;
  return count;
}

// Prefers an inactive rock this generator already owns, and asks the field for a new copy of a
// random template only when all of them are in use.
Asteroid* AsteroidGenerator::GetNewAsteroid() {
  NetAsteroidsField* owner = netField.Get();
  if (!owner || listPrefabIds.empty()) return nullptr;
  for (const auto& entry : _asteroids)
    if (Asteroid* free = entry.Get(); free && !free->gameObject()->activeSelf()) return free;
  // The upper bound is exclusive: with three ids the draw is 0, 1 or 2.
  const uint8_t prefabId = listPrefabIds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(listPrefabIds.size())))];
  return owner->GetNewMasterAsteroid(prefabId);
}

// Pieces come from the field's shared pools, while a generator's main rocks do not. Pieces are
// kept in their own list, so they do not count towards maxAsteroids.
Asteroid* AsteroidGenerator::GetChildAsteroid(const Asteroid* excluded) {
  for (const auto& entry : _splittedAsteroids)
    if (Asteroid* free = entry.Get(); free && free != excluded && !free->gameObject()->activeSelf()) return free;
  NetAsteroidsField* owner = netField.Get();
  if (!owner || listPrefabIds.empty()) return nullptr;
  const uint8_t prefabId = listPrefabIds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(listPrefabIds.size())))];
  Asteroid* piece = owner->GetMasterAsteroid(prefabId, excluded);
  if (piece && std::none_of(_splittedAsteroids.begin(), _splittedAsteroids.end(),
                            [piece](const engine::Ref<Asteroid>& e) { return e.Get() == piece; }))
    _splittedAsteroids.push_back(piece);
  return piece;
}

// The overlap test comes before any change to the rock, so a failed attempt leaves it as it was
// and the caller can try again.
bool AsteroidGenerator::Place(Asteroid& asteroid) {
  const engine::Vector3 point = ShipPosition() + engine::Random::OnUnitSphere() * spawnDistance;
  // One is added because the upper bound is exclusive: sizes 1 to 7 are drawn with Range(1, 8).
  const uint8_t size = static_cast<uint8_t>(engine::Random::Range(static_cast<int>(minSize), static_cast<int>(maxSize) + 1));
  if (engine::Physics::CheckSphere(point, asteroid.GetColliderRadius(size), asteroidLayer)) return false;
  // A reused rock may still carry the split count from its last use.
  asteroid.CurSplitIteration = 0;
  const engine::Vector3 velocity = engine::Random::InsideUnitSphere() * engine::Random::Range(0.0f, maxForce);
  const engine::Vector3 spin = engine::Random::InsideUnitSphere() * engine::Random::Range(0.0f, maxTorque);
  asteroid.InitMaster(this, size, point, velocity, spin);
  asteroid.gameObject()->SetActive(true);
  return true;
}

engine::Routine AsteroidGenerator::Spawning() {
  // A random delay of up to a second keeps generators started together from working in step.
  co_await engine::Wait::Seconds(engine::Random::Range(0.0f, 1.0f));
  while (true) {
    // A pass adds one rock at most and ends with a wait of a second, so filling a field of 20
    // takes about 20 seconds or more.
    if (GetActiveAsteroids() < maxAsteroids) {
      // A rock that found no room stays in _held and is tried at a new point on the next pass, so
      // failures do not pile up unused copies.
      if (!_held) _held = GetNewAsteroid();
      if (Asteroid* next = _held.Get(); next && Place(*next)) {
        if (std::none_of(_asteroids.begin(), _asteroids.end(), [next](const engine::Ref<Asteroid>& e) { return e.Get() == next; }))
          _asteroids.push_back(next);
        _held = nullptr;
      }
    }
    // Far rocks are taken away and placed again at once, one every 0.1 s.
    for (size_t i = 0; i < _asteroids.size(); ++i) {
      Asteroid* asteroid = _asteroids[i].Get();
      if (!asteroid || !asteroid->gameObject()->activeSelf()) continue;
      // Squares are compared to avoid a root. With a limit of 250, a rock 240 away (57600) stays
      // and one 300 away (90000) is moved.
      if (engine::Vec3::SqrMagnitude(asteroid->Position() - ShipPosition()) < _sqrDissapear) continue;
      asteroid->TakeAway();
      // The result is not needed: if the new place is blocked, a rock left inactive is still in
      // _asteroids, where GetNewAsteroid finds it.
      Place(*asteroid);
      co_await engine::Wait::Seconds(0.1);
    }
    // Far pieces are taken away but not placed again. Once inactive they can be reused by
    // GetChildAsteroid.
    for (const auto& entry : _splittedAsteroids)
      if (Asteroid* piece = entry.Get(); piece && piece->gameObject()->activeSelf() &&
                                         engine::Vec3::SqrMagnitude(piece->Position() - ShipPosition()) >= _sqrDissapear)
        piece->TakeAway();
    // This wait is what lets the loop give up control when no rock is far away; without it the
    // routine would spin forever.
    co_await engine::Wait::Seconds(1);
  }
}

}  // namespace spacetd
