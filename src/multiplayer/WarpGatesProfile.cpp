// WarpGatesProfile and WarpGatesContent.
#include "multiplayer/WarpGatesProfile.h"

#include "multiplayer/WarpGatesSpawner.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

namespace {

// Loads the two kinds of warp-gate asset from JSON and copies a mode's settings onto its spawner.
// The helpers here turn curves, colours and part lists into values, reporting a bad one through
// the reader. Most scalar fields pass their current value as the default, so a field left out
// keeps it, while the row lists are cleared first so that a second Load replaces them instead of
// adding to them. Counts that travel in a few bits are checked once read.
engine::AnimationCurve ReadCurve(const engine::JsonReader& reader, const std::string& field) {
  std::vector<engine::Keyframe> keys;
  for (const engine::JsonReader& key : reader.Array(field)) {
    const nlohmann::json& k = key.Json();
    if (!k.is_array() || k.size() < 2 || k.size() > 4) key.Fail("a key is [time, value] or [time, value, in, out]");
    engine::Keyframe frame;
    frame.time = k[0].get<float>();
    frame.value = k[1].get<float>();
    if (k.size() == 4) {
      frame.inTangent = k[2].get<float>();
      frame.outTangent = k[3].get<float>();
    }
    keys.push_back(frame);
  }
  return engine::AnimationCurve(keys);
}

// A missing colour takes the fallback, but one that is present and unreadable is reported, so a
// typing error does not pass for the default.
engine::Color ReadColor(const engine::JsonReader& reader, const std::string& field, engine::Color fallback) {
  if (!reader.Has(field)) return fallback;
  engine::Color color;
  if (!engine::Color::FromHex(reader.String(field), color)) reader.Fail(field, "is not a colour \"#RRGGBB\"");
  return color;
}

// A missing list gives an empty array, so callers can walk the result without a test. The list is
// returned as a copy, independent of the reader's document; only its being an array is checked
// here, not what its parts hold.
nlohmann::json Parts(const engine::JsonReader& reader, const std::string& field) {
  if (!reader.Has(field)) return nlohmann::json::array();
  const nlohmann::json& parts = reader.Json().at(field);
  if (!parts.is_array()) reader.Fail(field, "needs a list of model parts");
  return parts;
}

}  // namespace

void WarpGatesProfile::Load(const engine::JsonReader& reader) {
  startTurret = reader.String("startTurret", startTurret);
  station = reader.String("station", station);
  resourceMultiplier.Load(reader.RequiredObject("resourceMultiplier"));
  scoresMultiplier.Load(reader.RequiredObject("scoresMultiplier"));
  engine::JsonReader ring = reader.Object("ring");
  gatesAmount = ring.Int("gatesAmount", gatesAmount);
  // Four bits hold the indices 0 to 15, hence 16 gates at most. Raising the limit means widening
  // the index in the ship list too.
  if (gatesAmount < 2 || gatesAmount > 16) ring.Fail("gatesAmount", "must be 2 to 16 (a gate's index travels in 4 bits)");
  spawnAngle = ring.Float("spawnAngle", spawnAngle);
  distance = ring.Float("distance", distance);
  minHeight = ring.Float("minHeight", minHeight);
  maxHeight = ring.Float("maxHeight", maxHeight);
  randomAngle = ring.Float("randomAngle", randomAngle);
  randomDistance = ring.Float("randomDistance", randomDistance);
  startGateLevel = ring.Int("startGateLevel", startGateLevel);
  engine::JsonReader waves = reader.Object("waves");
  firstSpawnDelay = waves.Float("firstSpawnDelay", firstSpawnDelay);
  wavePoints = waves.Float("wavePoints", wavePoints);
  incWavePointsByLevel = waves.Float("incWavePointsByLevel", incWavePointsByLevel);
  minActiveShips = waves.Int("minActiveShips", minActiveShips);
  incMinActiveShips = waves.Int("incMinActiveShips", incMinActiveShips);
  limitMinActiveShips = waves.Int("limitMinActiveShips", limitMinActiveShips);
  maxActiveShips = waves.Int("maxActiveShips", maxActiveShips);
  incMaxActiveShips = waves.Int("incMaxActiveShips", incMaxActiveShips);
  limitMaxActiveShips = waves.Int("limitMaxActiveShips", limitMaxActiveShips);
  startShipLevel = waves.Int("startShipLevel", startShipLevel);
  ships.clear();
  for (const engine::JsonReader& row : reader.RequiredArray("ships")) {
    // The row is made first and loaded in place, so it starts from ShipSetup's own defaults and
    // takes nothing from the row before. Its position becomes the ship type, so moving a row
    // changes which pool its ships come from.
    ships.emplace_back();
    ships.back().Load(row);
  }
  // Three bits hold the types 0 to 7. An empty list is refused as well, as it would leave no kind
  // of ship to send.
  if (ships.empty() || ships.size() > 8) reader.Fail("ships", "needs 1 to 8 rows (a ship's type travels in 3 bits)");
}

// Copies field by field, so a new wave or ring setting needs a line here as well as in Load, or
// the spawner keeps its own value. The start turret and the station are not passed on here.
void WarpGatesProfile::ApplyTo(WarpGatesSpawner& spawner) const {
  spawner.resourceMultiplier = resourceMultiplier;
  spawner.scoresMultiplier = scoresMultiplier;
  spawner.gatesAmount = gatesAmount;
  spawner.spawnAngle = spawnAngle;
  spawner.distance = distance;
  spawner.minHeight = minHeight;
  spawner.maxHeight = maxHeight;
  spawner.randomAngle = randomAngle;
  spawner.randomDistance = randomDistance;
  spawner.startGateLevel = startGateLevel;
  spawner.firstSpawnDelay = firstSpawnDelay;
  spawner.wavePoints = wavePoints;
  spawner.incWavePointsByLevel = incWavePointsByLevel;
  spawner.minActiveShips = minActiveShips;
  spawner.incMinActiveShips = incMinActiveShips;
  spawner.limitMinActiveShips = limitMinActiveShips;
  spawner.maxActiveShips = maxActiveShips;
  spawner.incMaxActiveShips = incMaxActiveShips;
  spawner.limitMaxActiveShips = limitMaxActiveShips;
  spawner.startShipLevel = startShipLevel;
  // The spawner gets its own rows: ShipSetup::Init writes the level and delays into a row, and on
  // a copy that leaves the asset as loaded.
  spawner.listShips = ships;
}

void WarpGatesContent::Load(const engine::JsonReader& reader) {
  engine::JsonReader gate = reader.RequiredObject("gate");
  gateHull.Load(gate.RequiredObject("hull"));
  gateBounty = gate.String("bounty", gateBounty);
  warpColor = ReadColor(gate, "warpColor", warpColor);
  freezeTimeAt = gate.Float("freezeTimeAt", freezeTimeAt);
  delay = gate.Float("delay", delay);
  // Read by WarpGate with time as the fraction of the spin-up and value as the ring's speed: keys
  // [0, 0] and [1, 180] bring a ring to 180 when freezeTimeAt has passed. Keys past time 1 have
  // next to no effect, since the spin-up stops there.
  speedOuter = ReadCurve(gate, "speedOuter");
  speedInner = ReadCurve(gate, "speedInner");
  outerRadius = gate.Float("outerRadius", outerRadius);
  innerRadius = gate.Float("innerRadius", innerRadius);
  colliderRadius = gate.Float("colliderRadius", colliderRadius);
  outerParts = Parts(gate, "outer");
  innerParts = Parts(gate, "inner");
  compressData = reader.Bool("compressData", compressData);
  pools.clear();
  for (const engine::JsonReader& entry : reader.RequiredArray("pools")) {
    // A fresh entry each time, so the flags an entry leaves out take ShipPoolData's defaults and
    // not the previous pool's values.
    ShipPoolData pool;
    pool.ship = entry.RequiredString("ship");
    pool.animator = entry.String("animator");
    pool.syncRotation = entry.Bool("syncRotation", pool.syncRotation);
    pool.syncData = entry.Bool("syncData", pool.syncData);
    pool.calcSpeed = entry.Bool("calcSpeed", pool.calcSpeed);
    pool.noSpeedLimit = entry.Bool("noSpeedLimit", pool.noSpeedLimit);
    pools.push_back(pool);
  }
  // The same 3-bit limit as for a mode's ship rows, since a row's index picks the pool at that
  // index; keep the two limits equal.
  if (pools.empty() || pools.size() > 8) reader.Fail("pools", "needs 1 to 8 ship pools (a ship's type travels in 3 bits)");
  bufferHittedAmmo = reader.Int("bufferHittedAmmo", bufferHittedAmmo);
  if (bufferHittedAmmo < 1 || bufferHittedAmmo > 256) reader.Fail("bufferHittedAmmo", "must be 1 to 256");
  rockets.clear();
  for (const engine::JsonReader& entry : reader.Array("rockets")) {
    RocketPoolData rocket;
    rocket.initialSpeed = entry.Float("initialSpeed", rocket.initialSpeed);
    rocket.parts = Parts(entry, "parts");
    engine::JsonReader trail = entry.Object("trail");
    rocket.trailTime = trail.Float("time", rocket.trailTime);
    rocket.trailWidth = trail.Float("width", rocket.trailWidth);
    // The colour is looked up inside the trail object, and white stays when it is left out.
    rocket.trailColor = ReadColor(trail, "color", rocket.trailColor);
    engine::JsonReader hit = entry.Object("hitEffect");
    rocket.hitLife = hit.Float("life", rocket.hitLife);
    rocket.hitParts = Parts(hit, "parts");
    rockets.push_back(rocket);
  }
}

}  // namespace spacetd
