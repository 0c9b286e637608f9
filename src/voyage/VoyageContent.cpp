// VoyageContent.
#include "voyage/VoyageContent.h"

#include "platform/storage/AssetRegistry.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"
#include "voyage/AsteroidFieldProfile.h"
#include "voyage/AuroraSpawner.h"
#include "voyage/BossEnv.h"
#include "voyage/BossTemplate.h"
#include "voyage/CoopFlockStates.h"
#include "voyage/Dropship.h"
#include "voyage/FieldSteps.h"
#include "voyage/RescueEnv.h"
#include "voyage/ScriptableSpeech.h"
#include "voyage/VoyageSteps.h"

namespace spacetd {

// Load fetches steps, speeches, commanders and bosses as assets of classes registered here, so
// this belongs before the first Load. A new asset class of the voyage needs its own line, with the
// name its assets use.
void VoyageContent::RegisterClasses() {
  using engine::AssetRegistry;
  AssetRegistry::Register<HyperWaitEnv>("HyperWaitEnv");
  AssetRegistry::Register<HyperdriveEnv>("HyperdriveEnv");
  AssetRegistry::Register<VictoryEnv>("VictoryEnv");
  AssetRegistry::Register<AuroraBossEnv>("AuroraBossEnv");
  AssetRegistry::Register<BossContent>("BossContent");
  AssetRegistry::Register<WaveFieldEnv>("WaveFieldEnv");
  AssetRegistry::Register<WaitAllKills>("WaitAllKills");
  AssetRegistry::Register<EnterFieldEnv>("EnterFieldEnv");
  AssetRegistry::Register<ExitFieldEnv>("ExitFieldEnv");
  AssetRegistry::Register<AsteroidFieldProfile>("AsteroidFieldProfile");
  AssetRegistry::Register<RescueFieldEnv>("RescueFieldEnv");
  AssetRegistry::Register<DerelictShip>("DerelictShip");
  AssetRegistry::Register<StateDropship>("StateDropship");
  AssetRegistry::Register<StateSimpleFlock>("StateSimpleFlock");
  AssetRegistry::Register<StateSoftFlock>("StateSoftFlock");
  AssetRegistry::Register<StateSwarmFlock>("StateSwarmFlock");
  AssetRegistry::Register<FlockSidePlayer>("FlockSidePlayer");
  AssetRegistry::Register<ScriptableSpeech>("ScriptableSpeech");
  AssetRegistry::Register<ScriptableHero>("ScriptableHero");
  AssetRegistry::Register<AuroraSpawnerProfile>("AuroraSpawnerProfile");
  AssetRegistry::Register<AuroraShipsProfile>("AuroraShipsProfile");
}

std::string VoyageContent::Text(const std::string& key) const {
  // Uses find because operator[] would add an empty entry for an unknown key and cannot be called
  // in a const method.
  auto it = texts.find(key);
  return it == texts.end() ? key : it->second.GetText();
}

// Fills the object in place. The lists and texts are rebuilt from the asset, while a plain field
// missing from it keeps its present value, which on a first load is the default from the header.
// The checks count on Fail not returning, since the lines after them use the value just checked.
void VoyageContent::Load(const engine::JsonReader& reader) {
  texts.clear();
  if (reader.Has("texts"))
    for (const auto& [key, value] : reader.Json().at("texts").items()) {
      (void)value;
      // The raw JSON is walked only for its keys; the entry itself is read through the reader,
      // which is why value goes unused.
      texts[key] = TurretLocalization::Read(reader.Object("texts").Object(key));
    }
  engine::JsonReader ship = reader.RequiredObject("ship");
  shipName = ship.String("name", shipName);
  if (ship.Has("parts")) shipParts = ship.Json().at("parts");
  shipSpeed = ship.Float("shipSpeed", shipSpeed);
  colliderRadius = ship.Float("colliderRadius", colliderRadius);
  camera = ship.Vec3("camera", camera);
  targets.clear();
  for (const engine::JsonReader& target : ship.Array("targets")) {
    std::vector<float> v = target.Json().get<std::vector<float>>();
    // Exactly three numbers are needed before v[0] to v[2] are read: [0, 0, 6] passes, [0, 6]
    // fails.
    if (v.size() != 3) target.Fail("is not a point [x, y, z]");
    targets.emplace_back(v[0], v[1], v[2]);
  }
  seats.clear();
  for (const engine::JsonReader& entry : ship.RequiredArray("seats")) {
    Seat seat;
    seat.position = entry.Vec3("position", seat.position);
    seat.rotation = entry.Vec3("rotation", seat.rotation);
    seat.turret = entry.RequiredString("turret");
    seat.botCanUse = entry.Bool("botCanUse", seat.botCanUse);
    seats.push_back(seat);
  }
  // Both ends are allowed: 1 and 16 seats pass, 0 and 17 fail.
  if (seats.empty() || seats.size() > 16) ship.Fail("seats", "needs from 1 to 16 seats");
  docks = ShipDock::ReadDocks(ship, "docks");
  dockDistance = ship.Float("dockDistance", dockDistance);
  steps.clear();
  for (const std::string& path : reader.Strings("steps")) {
    // Steps are kept in the order of the asset, and a path that does not load fails the whole
    // content instead of being skipped, which would shift the steps after it.
    auto* step = engine::Resources::TryLoad<ScriptableEnviroment>(path);
    if (!step) reader.Fail("steps", "names no step \"" + path + "\"");
    steps.push_back(step);
  }
  if (steps.empty()) reader.Fail("steps", "needs at least one step");
  speeches.clear();
  for (const std::string& path : reader.Strings("speeches")) {
    // An empty path is a deliberate gap: it stores a null so that later speeches keep their index.
    // With "A", "", "B" the speech B stays at index 2, and users of the list must expect nulls.
    const ScriptableSpeech* speech = path.empty() ? nullptr : engine::Resources::TryLoad<ScriptableSpeech>(path);
    if (!path.empty() && !speech) reader.Fail("speeches", "names no speech \"" + path + "\"");
    speeches.push_back(speech);
  }
  heroes.clear();
  for (const std::string& path : reader.Strings("heroes")) {
    // Unlike the speeches, commanders have no gaps, so this list holds no nulls.
    const ScriptableHero* hero = engine::Resources::TryLoad<ScriptableHero>(path);
    if (!hero) reader.Fail("heroes", "names no commander \"" + path + "\"");
    heroes.push_back(hero);
  }
  ships.clear();
  for (const engine::JsonReader& entry : reader.RequiredArray("ships")) {
    ShipTemplate row;
    row.boss = entry.String("boss");
    // A row must name a boss or a ship; the ship is optional only when a boss is given.
    row.ship = row.boss.empty() ? entry.RequiredString("ship") : entry.String("ship");
    // The boss is loaded here just to prove that the path is good; the row keeps only the path.
    if (!row.boss.empty() && !engine::Resources::TryLoad<BossContent>(row.boss)) entry.Fail("boss", "names no boss \"" + row.boss + "\"");
    row.animator = entry.String("animator");
    row.syncRotation = entry.Bool("syncRotation", row.syncRotation);
    row.cursorCalcSpeed = entry.Bool("cursorCalcSpeed", row.cursorCalcSpeed);
    row.useUpFromPlayer = entry.Bool("useUpFromPlayer", row.useUpFromPlayer);
    row.dropship = entry.Bool("dropship", row.dropship);
    // At least one of the two flags must be set, or a replica would have no source for its
    // orientation. The defaults, syncRotation off and useUpFromPlayer on, pass.
    if (!row.syncRotation && !row.useUpFromPlayer) entry.Fail("useUpFromPlayer", "is needed when the rotation is not sent");
    ships.push_back(row);
  }
  // The index of a template has to fit the uint8_t prefabId of ShipManagerV2; with 255 rows the
  // last index is 254. Reordering the rows changes these ids, so peers need the same list.
  if (ships.empty() || ships.size() > 255) reader.Fail("ships", "needs from 1 to 255 templates");
}

}  // namespace spacetd
