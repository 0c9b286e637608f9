// LevelProfile: reading, the round values and the completion mark.
#include "rounds/LevelProfile.h"

#include <algorithm>
#include <cmath>

#include "core/StationPrefab.h"
#include "core/StationSetup.h"
#include "enemies/ShipPrefab.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefabs.h"
#include "platform/render/Material.h"
#include "platform/render/ModelLibrary.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/ProtectedPrefs.h"
#include "platform/storage/Resources.h"
#include "rounds/RoundMath.h"
#include "rounds/ScriptableEvent.h"
#include "platform/storage/AssetRegistry.h"

namespace spacetd {

namespace {

// Turns a level's JSON into a profile and works out from it the values of a single round. Load
// fills the designer fields and refuses data that could not be played; Init then derives the
// current round's numbers, so it has to run for a round before the getters are read. The boss and
// station templates are looked up when asked for, and the station's is kept for later calls. The
// completion mark lives in the preference store under the level's name, not in the profile.
engine::Color ReadColor(const engine::JsonReader& reader, const std::string& field, engine::Color fallback) {
  if (!reader.Has(field)) return fallback;
  std::vector<float> rgba = reader.Floats(field);
  // The indexing below relies on Fail not returning: a shorter list would be read past its end.
  if (rgba.size() != 4) reader.Fail(field, "needs four numbers r, g, b, a");
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// The values are local, so they count from the parent. Callers create the object under the station
// root first and place it afterwards.
void Place(engine::Transform& transform, const StationPlacement& placement) {
  transform.SetLocalPosition(placement.position);
  transform.SetLocalRotation(engine::Quat::Euler(placement.rotation));
  transform.SetLocalScale(placement.scale);
}

}  // namespace

// Optional numbers and flags pass their present value as the fallback, so an absent key keeps the
// header's default. The level's name must be set before this runs, because the sky material takes
// its own name from it.
void LevelProfile::Load(const engine::JsonReader& reader) {
  localization = TurretLocalization::Read(reader.Object("localization"));
  stationName = TurretLocalization::Read(reader.Object("stationName"));
  startTransition = LocalizedTransition::Read(reader.Object("startTransition"));
  finishTransition = LocalizedTransition::Read(reader.Object("finishTransition"));
  if (reader.Has("skyboxMaterial")) {
    std::string error;
    skyboxMaterial = engine::Material::FromJson(reader.Json().at("skyboxMaterial"), name + ".sky", error);
    if (!skyboxMaterial) reader.Fail("skyboxMaterial", error);
  }
  for (const engine::JsonReader& entry : reader.Array("events"))
    events.push_back(std::shared_ptr<ScriptableEvent>(engine::AssetRegistry::Build<ScriptableEvent>(entry)));
  stationPrefab = reader.String("stationPrefab");
  warpColor = ReadColor(reader, "warpColor", warpColor);
  maxRounds = reader.Int("maxRounds", maxRounds);
  // Round indices run from 0 to maxRounds - 1, so a value of 0 would leave the level without a
  // playable round.
  if (maxRounds < 1) reader.Fail("maxRounds", "must be 1 or more");
  roundPoints = reader.Float("roundPoints", roundPoints);
  incRoundPoints = reader.Float("incRoundPoints", incRoundPoints);
  goldMultiplier = reader.Float("goldMultiplier", goldMultiplier);
  limitGoldMultiplier = reader.Float("limitGoldMultiplier", limitGoldMultiplier);
  scoreInitial = reader.Float("scoreInitial", scoreInitial);
  scoreMultiplier = reader.Float("scoreMultiplier", scoreMultiplier);
  useCountBug = reader.Bool("useCountBug", useCountBug);
  wavePoints = reader.Float("wavePoints", wavePoints);
  incWavePointsByRound = reader.Float("incWavePointsByRound", incWavePointsByRound);
  shipLevel = reader.Float("shipLevel", shipLevel);
  incShipLevel = reader.Float("incShipLevel", incShipLevel);
  maxActiveShips = reader.Int("maxActiveShips", maxActiveShips);
  minActiveShips = reader.Int("minActiveShips", minActiveShips);
  incMaxActiveShips = reader.Float("incMaxActiveShips", incMaxActiveShips);
  incMinActiveShips = reader.Float("incMinActiveShips", incMinActiveShips);
  useLimitActiveShips = reader.Bool("useLimitActiveShips", useLimitActiveShips);
  limitMaxActiveShips = reader.Int("limitMaxActiveShips", limitMaxActiveShips);
  limitMinActiveShips = reader.Int("limitMinActiveShips", limitMinActiveShips);
  // Rounds draw their waves from these setups; without one a round has nothing to send.
  listShips.clear();
  // A setup that Read refuses ends the loading of the whole level; it is not skipped.
  for (const engine::JsonReader& entry : reader.Array("listShips")) listShips.push_back(LevelShipSetup::Read(entry));
  if (listShips.empty()) reader.Fail("listShips", "holds no ship setup: the level's rounds would have no waves");
  bossPoints = reader.Int("bossPoints", bossPoints);
  bossLevel = reader.Int("bossLevel", bossLevel);
  bossPrefab = reader.String("bossPrefab");
  bossAmount = reader.Int("bossAmount", bossAmount);
  // Checked for levels without a boss too; they pass because an absent key keeps the default of 1.
  if (bossAmount < 1) reader.Fail("bossAmount", "must be 1 or more");
  spawnAfterWaveEnd = reader.Bool("spawnAfterWaveEnd", spawnAfterWaveEnd);
  spawnDelay = reader.Float("spawnDelay", spawnDelay);
  spawnWidth = reader.Float("spawnWidth", spawnWidth);
  spawnHeight = reader.Float("spawnHeight", spawnHeight);
}

// Takes a zero-based round. Every value is computed from the designer fields and not from the
// previous round's result, so rounds can be set up in any order, or twice, with the same outcome.
void LevelProfile::Init(int roundIndex) {
  const float r = static_cast<float>(roundIndex);
  // The limit is a floor, not a cap. With a multiplier of 0.9 and a limit of 0.5, round index 2
  // gives 0.81, while index 7 would give about 0.48 and is held at 0.5.
  goldMultiplierNow_ = std::max(std::pow(goldMultiplier, r), limitGoldMultiplier);
  scoreMultiplierNow_ = scoreInitial * std::pow(scoreMultiplier, r);
  // The sum is truncated, not the growth alone, so fractions of the base level count. A level of 1
  // growing by 0.4 is still 1 at index 2 (1.8) and becomes 2 at index 3 (2.2).
  shipLevelNow_ = TruncateToInt(shipLevel + incShipLevel * r);
  roundPointsNow_ = roundPoints + incRoundPoints * r;
  // The last round sets the bosses' points aside from its budget. With 3 rounds, 30 points growing
  // by 10 and bossPoints 20, index 2 gets 50 - 20 = 30.
  if (maxRounds == roundIndex + 1) roundPointsNow_ -= static_cast<float>(bossPoints);
  wavePointsNow_ = wavePoints + incWavePointsByRound * r;
  // Here only the growth is truncated. With the defaults, index 3 gives a maximum of 5 + 3 = 8 and
  // a minimum of 1 + 1 = 2, since 1.5 loses its half.
  maxActiveShipsNow_ = maxActiveShips + TruncateToInt(incMaxActiveShips * r);
  minActiveShipsNow_ = minActiveShips + TruncateToInt(incMinActiveShips * r);
  if (useLimitActiveShips) {
    // With the defaults the maximum stops growing at index 10 (15 ships) and the minimum at index
    // 8 (5 ships).
    maxActiveShipsNow_ = std::min(maxActiveShipsNow_, limitMaxActiveShips);
    minActiveShipsNow_ = std::min(minActiveShipsNow_, limitMinActiveShips);
  }
}

// Only the key's presence counts; the stored number is not read. Renaming a level loses its mark,
// and two levels of the same name would share one.
bool LevelProfile::WasCompleted() const { return engine::ProtectedPrefs::HasKey(kCompletedKeyPrefix + name); }

void LevelProfile::SetCompleted() const { engine::ProtectedPrefs::SetInt(kCompletedKeyPrefix + name, 1); }

engine::GameObject* LevelProfile::BossTemplate() const {
  return bossPrefab.empty() ? nullptr : ShipPrefab::TemplateOf(bossPrefab);
}

// The station asset describes a whole station; a level mounts only its model and turret spots
// on the scene's station, which keeps its hull and upgrades.
engine::GameObject* LevelProfile::StationTemplate() const {
  if (stationPrefab.empty()) return nullptr;
  // An empty reference means that the template was not built yet or no longer exists; both cases
  // lead to a new build. A failed build stores null, so the next call tries again.
  if (engine::GameObject* built = stationTemplate_.Get()) return built;
  stationTemplate_ = StationModelTemplate(stationPrefab);
  return stationTemplate_.Get();
}

// Does not touch the cache: each call builds another template, which the caller has to keep if it
// wants to reuse it.
engine::GameObject* LevelProfile::StationModelTemplate(const std::string& path) {
  const StationPrefab* data = engine::Resources::TryLoad<StationPrefab>(path);
  if (!data) return nullptr;
  return engine::Prefabs::BuildTemplate([data] {
    engine::GameObject* root = engine::GameObject::Create("StationModel");
    auto* setup = root->AddComponent<StationSetup>();
    for (size_t i = 0; i < data->spots.size(); ++i) {
      engine::GameObject* spot = engine::GameObject::Create("Spot " + std::to_string(i + 1), root);
      Place(spot->transform(), data->spots[i]);
      // Spots are added in the order of the asset, so a spot's index in listSpots matches its
      // index in the data, while its object name counts from 1.
      setup->listSpots.push_back(&spot->transform());
    }
    for (size_t i = 0; i < data->explosionBoxes.size(); ++i) {
      engine::GameObject* box = engine::GameObject::Create("ExplosionBox " + std::to_string(i + 1), root);
      Place(box->transform(), data->explosionBoxes[i]);
      setup->explosionCubes.push_back(&box->transform());
    }
    // The model is optional. If none is named or it cannot be built, the template still carries
    // its spots and explosion boxes.
    if (!data->model.empty())
      if (engine::GameObject* visual = engine::ModelLibrary::Build(data->model, root))
        visual->transform().SetLocalScale(engine::Vector3(data->modelScale));
    return root;
  });
}

void LevelProfile::ActivateEvents() {
  for (const auto& event : events) {
    if (!event) continue;
    // Initialize has to come before Activate for each event; one event is fully started before the
    // next is touched.
    event->Initialize();
    event->Activate();
  }
}

// Walks the same list as ActivateEvents, so the list must not lose entries in between, or a
// started event would not be stopped.
void LevelProfile::DeactivateEvents() {
  for (const auto& event : events)
    if (event) event->Deactivate();
}

}  // namespace spacetd
