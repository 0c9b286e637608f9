// WarpGatesSpawner.
#include "multiplayer/WarpGatesSpawner.h"

#include "core/GameLog.h"

#include <algorithm>

#include "core/MatchHub.h"
#include "enemies/FlockManager.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "multiplayer/RoomSeed.h"
#include "multiplayer/ShipManager.h"
#include "multiplayer/WarpGate.h"
#include "multiplayer/WarpGatesSettings.h"
#include "platform/engine/Log.h"

namespace spacetd {

namespace {
// Builds the ring of warp gates and runs the waves that come out of it. Every player builds the
// ring from the room's seed at wake and counts gate deaths; only the master runs the Director
// routine, which draws a ship row, awaits its Wave and polls the number of live ships in between.
// Each gate death raises currentLevel, which feeds the wave budget, the ship limits and the ship
// levels, and can start an extra Wave beside the director's. Gates are referred to by their index
// in the hub's ListGates, so that order must stay fixed during a match.
constexpr float kPollSeconds = 1;
}

float WarpGatesSpawner::ResourceMultiplier() { return MatchHub::ResourceMultiplier; }

bool WarpGatesSpawner::IsMaster() const {
  return Network::HasClient() && Network::Client().InRoom() && Network::Client().IsMasterClient();
}

void WarpGatesSpawner::Awake() { BuildRing(); }

void WarpGatesSpawner::OnEnable() {
  gateSubscription_ = WarpGate::OnGateDestroyed.Subscribe([this] { OnGateDestroyed(); }, this);
}

void WarpGatesSpawner::OnDisable() { WarpGate::OnGateDestroyed.Unsubscribe(gateSubscription_); }

// [SECTION] The gate ring

std::vector<WarpGatesSpawner::GatePlace> WarpGatesSpawner::RingPlaces(int32_t seed) const {
  // All players must get the same ring from the same seed, so the five draws per gate have to keep
  // their number and order. Adding, removing or swapping one shifts every value after it.
  engine::SeededRandom random(seed);
  std::vector<GatePlace> places;
  // At least two gates, because the step divides by count - 1.
  int count = std::max(2, gatesAmount);
  // The gates are spread evenly from -spawnAngle to +spawnAngle. With 5 gates and 80 degrees the
  // step is 160 / 4 = 40, giving -80, -40, 0, 40 and 80.
  float step = 2 * spawnAngle / static_cast<float>(count - 1);
  float base = -spawnAngle;
  for (int i = 0; i < count; ++i, base += step) {
    float d1 = random.NextFloat();
    // The draw moves the gate by up to half a step to either side, so neighbours keep their order
    // around the ring.
    engine::Vector3 direction = engine::Quat::Euler(0, base + step * (d1 - 0.5f), 0) * engine::Vec3::Forward;
    float d2 = random.NextFloat();
    // With distance 400 and randomDistance 50 the range lies between 375 and 425.
    float range = distance + randomDistance * (d2 - 0.5f);
    // Neighbouring gates alternate between the low and the high level, starting low.
    float height = i % 2 == 0 ? minHeight : maxHeight;
    float d3 = random.NextFloat();
    engine::Vector3 position = direction * range + engine::Vec3::Up * height + engine::Vec3::Up * ((d3 - 0.5f) * randomDistance);
    // Turned half a circle from the gate's base angle, so it looks back towards the middle; the
    // sideways shift of its position is not counted in.
    engine::Quaternion facing = engine::Quat::Euler(0, base + 180, 0);
    float d4 = random.NextFloat();
    float d5 = random.NextFloat();
    engine::Quaternion tilt = engine::Quat::Euler((d4 - 0.5f) * randomAngle, (d5 - 0.5f) * randomAngle, 0);
    // Multiplying in this order applies the tilt in the gate's own frame, after it has been turned
    // to face inwards.
    places.push_back({position, facing * tilt});
  }
  return places;
}

void WarpGatesSpawner::BuildRing() {
  LobbyManager* hub = LobbyManager::Instance();
  engine::GameObject* prefab = prefabGate.Get();
  if (!hub || !prefab) {
    engine::Log::Warning("match: no gate ring without a hub and a gate template");
    return;
  }
  hub->ListGates.clear();
  for (const GatePlace& place : RingPlaces(RoomSeed::Current())) {
    engine::GameObject* object = engine::Instantiate(prefab, place.position, place.rotation);
    object->name = "Gate " + std::to_string(hub->ListGates.size());
    auto* gate = object->GetComponent<WarpGate>();
    if (!gate) continue;
    // Gates cannot be destroyed before the match begins; StartGame lifts this on the master.
    gate->isImmortal = true;
    object->SetActive(true);
    gate->SetLevel(startGateLevel);
    hub->ListGates.push_back(gate);
  }
  // Counts the gates really listed, which can differ from gatesAmount.
  currentGatesAmount = static_cast<int>(hub->ListGates.size());
  ShowCounter();
}

void WarpGatesSpawner::ShowCounter() {
  engine::Text* text = textGatesAmount.Get();
  if (!text) return;
  if (engine::GameObject* panel = text->gameObject()->parent()) panel->SetActive(true);
  LobbyManager* hub = LobbyManager::Instance();
  size_t total = hub ? hub->ListGates.size() : 0;
  // Live gates over the full ring: after the first of five deaths it reads "4/5", since a
  // destroyed gate keeps its place in the list.
  text->text = std::to_string(currentGatesAmount) + "/" + std::to_string(total);
}

// [SECTION] Game start and levels

void WarpGatesSpawner::Init() {
  if (!IsMaster()) return;
  if (!ShipManager::Instance()) Network::Client().Instantiate(prefabShipManager, {}, {});
}

ShipManager* WarpGatesSpawner::GetShipManager() const { return ShipManager::Instance(); }

void WarpGatesSpawner::UpdateSpawnStats(int level) {
  // Both limits grow with the level up to a cap. With the default numbers, level 3 gives a floor
  // of 5 + 2 * 3 = 11, a ceiling of 10 + 4 * 3 = 22 and a budget of 30 + 5 * 3 = 45 points; the
  // budget has no cap.
  MinActiveShips = std::min(minActiveShips + static_cast<int>(static_cast<float>(incMinActiveShips) * level), limitMinActiveShips);
  MaxActiveShips = std::min(maxActiveShips + static_cast<int>(static_cast<float>(incMaxActiveShips) * level), limitMaxActiveShips);
  WavePoints = wavePoints + incWavePointsByLevel * static_cast<float>(level);
  MatchHub::ResourceMultiplier = resourceMultiplier.GetCurrentValue(level);
  MatchHub::ScoresMultiplier = scoresMultiplier.GetCurrentValue(level);
}

void WarpGatesSpawner::StartGame() {
  UpdateSpawnStats(currentLevel);
  bool master = IsMaster();
  if (LobbyManager* hub = LobbyManager::Instance())
    for (const auto& entry : hub->ListGates)
      if (WarpGate* gate = entry.Get()) {
        gate->Activate();
        gate->isImmortal = !master;
      }
  // The flag keeps a second StartGame from running two directors side by side.
  if (master && !directorRunning) {
    directorRunning = true;
    // OnGateDestroyed reads this to decide whether this player raises the gate levels and sends
    // the death waves.
    directorOwner_ = true;
    StartRoutine(Director());
  }
}

// [SECTION] Choices

int WarpGatesSpawner::ChooseSetup() const {
  if (listShips.empty()) return -1;
  float total = 0;
  // The row of the last wave is left out of both the total and the walk below. With weights 1, 2,
  // 3 and row 1 current, the total is 4; a draw of 2.5 passes row 0, leaves 1.5 and lands on row
  // 2.
  for (size_t i = 0; i < listShips.size(); ++i)
    if (static_cast<int>(i) != currentSetup) total += listShips[i].chanceToSpawn;
  float r = engine::Random::Range(0.0f, total);
  for (size_t i = 0; i < listShips.size(); ++i) {
    if (static_cast<int>(i) == currentSetup) continue;
    if (r <= listShips[i].chanceToSpawn) return static_cast<int>(i);
    r -= listShips[i].chanceToSpawn;
  }
  // Reached when rounding carries the draw past the end, or when the only row is the current one,
  // which is then used again.
  return static_cast<int>(listShips.size()) - 1;
}

int WarpGatesSpawner::ChooseGateDeathSetup() const {
  float total = 0;
  int last = -1;
  for (size_t i = 0; i < listShips.size(); ++i)
    if (listShips[i].spawnOnGateDeath) {
      total += listShips[i].chanceToSpawn;
      // Remembers the last marked row, both as the answer if the draw falls past the end and as
      // the sign that there is one at all.
      last = static_cast<int>(i);
    }
  if (last < 0) return -1;
  float r = engine::Random::Range(0.0f, total);
  for (size_t i = 0; i < listShips.size(); ++i) {
    if (!listShips[i].spawnOnGateDeath) continue;
    if (r < listShips[i].chanceToSpawn) return static_cast<int>(i);
    r -= listShips[i].chanceToSpawn;
  }
  return last;
}

int WarpGatesSpawner::PickGate() const {
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub) return -1;
  // The draw counts active gates only, while the result is an index into the whole list. With
  // gates 1 and 3 of five gone, n = 1 means the second active gate, which is index 2.
  int n = engine::Random::Range(0, currentGatesAmount);
  int seen = 0, lastActive = -1;
  for (size_t i = 0; i < hub->ListGates.size(); ++i) {
    WarpGate* gate = hub->ListGates[i].Get();
    if (!gate || !gate->gameObject()->activeSelf()) continue;
    if (seen++ == n) return static_cast<int>(i);
    lastActive = static_cast<int>(i);
  }
  // Covers a count that is ahead of the gates still active; it is -1 when none is.
  return lastActive;
}

// [SECTION] The director (master)

engine::Routine WarpGatesSpawner::Director() {
  co_await engine::Wait::Seconds(firstSpawnDelay);
  // No row is excluded from the first draw.
  currentSetup = -1;
  holding = false;
  for (;;) {
    if (currentGatesAmount <= 0) {
      co_await EndPhase();
      co_return;
    }
    ShipManager* ships = GetShipManager();
    int live = ships ? ships->ShipsAmount() : 0;
    if (holding) {
      // Two limits keep the waves from flickering on and off. With 5 and 10, reaching 10 ships
      // stops new waves, and they resume only when 5 or fewer are left.
      holding = live > MinActiveShips;
      co_await engine::Wait::Seconds(kPollSeconds);
      continue;
    }
    // Checked between waves only, so a wave already under way can go beyond the ceiling.
    if (live >= MaxActiveShips) {
      holding = true;
      co_await engine::Wait::Seconds(kPollSeconds);
      continue;
    }
    int chosen = ChooseSetup();
    if (chosen >= 0) {
      currentSetup = chosen;
      // Awaited, so the director's own waves never overlap; waves for gate deaths run beside them.
      co_await Wave(chosen, false);
    }
    co_await engine::Wait::Seconds(kPollSeconds);
  }
}

engine::Routine WarpGatesSpawner::Wave(int setupIndex, bool gateDeath) {
  // This reference is held across the waits below, so listShips must not be resized while a wave
  // is running.
  ShipSetup& setup = listShips[static_cast<size_t>(setupIndex)];
  setup.Init(currentLevel);
  // The size is fixed here for the whole wave, whereas the ship level further down is read anew
  // for each ship and follows a gate death in mid-wave.
  int size = setup.WaveSize(WavePoints);
  // A gate's death wave picks a gate for every ship; a director's wave keeps to one gate or, half
  // the time unless the row says otherwise, changes gate for every ship.
  bool changeGate = gateDeath || (!setup.onlySameGate && engine::Random::Value() < 0.5f);
  int gate = gateDeath ? -1 : PickGate();
  // One group is shared by all ships of the wave; it stays null when the row does not flock or
  // there is no flock manager.
  std::shared_ptr<FlockGroup> group;
  if (setup.useFlock)
    if (FlockManager* flocks = FlockManager::GetInstance()) group = flocks->GetNewGroup();
  LobbyManager* hub = LobbyManager::Instance();
  for (int i = 0; i < size; ++i) {
    if (changeGate) gate = PickGate();
    WarpGate* at = hub && gate >= 0 ? hub->ListGates[static_cast<size_t>(gate)].Get() : nullptr;
    // The gate went while the wave was under way: the rest of the wave is called off.
    if (!at || !at->gameObject()->activeSelf()) co_return;
    // Gate and row travel as single bytes, so both indices must stay below 256.
    if (ShipManager* ships = GetShipManager())
      ships->SpawnGateShip(static_cast<uint8_t>(gate), static_cast<uint8_t>(setupIndex), startShipLevel + currentLevel, group);
    co_await engine::Wait::Seconds(setup.SpawnDelay());
  }
}

engine::Routine WarpGatesSpawner::EndPhase() {
  for (;;) {
    ShipManager* ships = GetShipManager();
    int noted = ships ? ships->ShipsAmount() : 0;
    co_await engine::Wait::Seconds(kPollSeconds);
    // Tests the count taken before the wait, so victory comes one poll after the ships are found
    // to be gone.
    if (noted == 0) {
      engine::Log::Info("match: no gate and no ship left");
      // The settings must sit on the same object as the spawner, or no victory is reported.
      if (auto* settings = GetComponent<WarpGatesSettings>()) settings->Victory();
      co_return;
    }
  }
}

// [SECTION] Gate deaths (every player)

void WarpGatesSpawner::OnGateDestroyed() {
  currentGatesAmount = std::max(0, currentGatesAmount - 1);
  ShowCounter();
  // Raised on every player, while the steps after the directorOwner_ check run only where the
  // director was started.
  ++currentLevel;
  engine::Log::Info(currentGatesAmount == 0 ? std::string("match: the last gate was destroyed")
                                            : "match: a gate was destroyed, " + std::to_string(currentGatesAmount) + " left");
  if (GameLog* feed = GameLog::GetInstance()) feed->LogGateDestroyed(currentGatesAmount == 0);
  if (!directorOwner_) return;
  UpdateSpawnStats(currentLevel);
  if (LobbyManager* hub = LobbyManager::Instance())
    for (const auto& entry : hub->ListGates)
      if (WarpGate* gate = entry.Get(); gate && gate->gameObject()->activeSelf()) gate->SetLevel(currentLevel);
  // The last gate sends no death wave, as there is no gate left for it to come out of.
  if (currentGatesAmount <= 0) return;
  int chosen = ChooseGateDeathSetup();
  // Started without waiting and without touching currentSetup, so the director's rule against
  // repeating a row ignores death waves.
  if (chosen >= 0) StartRoutine(Wave(chosen, true));
}

}  // namespace spacetd
