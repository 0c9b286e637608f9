// C2Profile.
#include "campaign2/C2Profile.h"

#include <cmath>
#include <map>

#include "campaign2/Campaign2.h"
#include "campaign2/EnemyGenerator.h"
#include "campaign2/Hyperdrive.h"
#include "campaign2/SpaceProfile.h"
#include "platform/storage/Resources.h"
#include "campaign2/ModuleController.h"
#include "campaign2/SmartExplosion.h"
#include "campaign2/SmartShip.h"
#include "core/ZPoolerObjects.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockManager.h"
#include "frontend/LanguageManager.h"
#include "frontend/LanguageProfileGame.h"
#include "platform/engine/Object.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

namespace {

// Reads a chapter and turns it into waves of enemy ships. Load checks the settings; Init builds
// one model and pool per kind and sets up the scenery; InitRound then computes the round's budgets
// and, when the generation's seed changes, rebuilds the models. After that GetRandomWave picks a
// kind and sizes its wave, and SpawnShip hands out its ships one by one, charging the round's
// points. The kinds borrow the chapter's pointer and its MyRandom, so the chapter must outlive
// their use, and Destroy releases what Init built.
template <class E>
E ReadEnum(const engine::JsonReader& reader, const std::string& field, const std::map<std::string, E>& names, E fallback) {
  if (!reader.Has(field)) return fallback;
  std::string text = reader.String(field);
  auto found = names.find(text);
  if (found == names.end()) reader.Fail(field, "\"" + text + "\" is not one of the known names");
  return found->second;
}

// "Structure" and "Boss" are two names for the same kind, so both share one list of live ships and
// count as the same type when waves alternate.
const std::map<std::string, EOwner> kKinds = {{"Fighter", EOwner::Fighter},   {"Frigate", EOwner::Frigate},
                                              {"Cruiser", EOwner::Cruiser},   {"Carrier", EOwner::Carrier},
                                              {"Suicider", EOwner::Suicider}, {"Worm", EOwner::Worm},
                                              {"Boss", EOwner::Boss},         {"Structure", EOwner::Boss}};
const std::map<std::string, EModelType> kModels = {
    {"Prefab", EModelType::Prefab}, {"Modular", EModelType::Modular}, {"ModularCarrier", EModelType::ModularCarrier}};
const std::map<std::string, EShipSpawn> kSpawns = {{"OutOfCameraView", EShipSpawn::OutOfCameraView},
                                                   {"SameOutOfCameraView", EShipSpawn::SameOutOfCameraView},
                                                   {"InFront", EShipSpawn::InFront}};

// A missing field keeps the fallback; a field that is present but unreadable fails the load
// instead of quietly using it.
engine::Color ReadColor(const engine::JsonReader& reader, const std::string& field, engine::Color fallback) {
  if (!reader.Has(field)) return fallback;
  engine::Color color;
  if (!engine::Color::FromHex(reader.String(field), color)) reader.Fail(field, "is not a colour (\"#RRGGBB\")");
  return color;
}

}  // namespace

// [SECTION] Loading

void C2Profile::Load(const engine::JsonReader& reader) {
  profileName = reader.RequiredString("name");
  title = reader.String("title", profileName);
  nextCampaign = reader.String("nextCampaign", "");
  shipSeed = reader.Int("shipSeed", shipSeed);
  spawnSeed = reader.Int("spawnSeed", spawnSeed);
  minRoundForModules = reader.Int("minRoundForModules", minRoundForModules);
  spaceSeed = reader.Int("spaceSeed", spaceSeed);
  spaceProfile = reader.String("spaceProfile", spaceProfile);
  maxRounds = reader.Int("maxRounds", maxRounds);
  if (maxRounds < 1) reader.Fail("maxRounds", "must be at least 1");
  enabledChangeEnemyShips = reader.Bool("enabledChangeEnemyShips", enabledChangeEnemyShips);
  generateEnemiesEveryWave = reader.Int("generateEnemiesEveryWave", generateEnemiesEveryWave);
  // Zero is allowed and means that the models never change; Generation tests for it before
  // dividing.
  if (generateEnemiesEveryWave < 0) reader.Fail("generateEnemiesEveryWave", "must not be negative");
  shipScaleIncrement = reader.Float("shipScaleIncrement", shipScaleIncrement);
  shipScaleMaxFactor = reader.Float("shipScaleMaxFactor", shipScaleMaxFactor);
  maxPlayerModules = reader.Int("maxPlayerModules", maxPlayerModules);
  enabledUpdateMaxPlayerModules = reader.Bool("enabledUpdateMaxPlayerModules", enabledUpdateMaxPlayerModules);
  incrementMaxModulesAfterRounds = reader.Int("incrementMaxModulesAfterRounds", incrementMaxModulesAfterRounds);
  limitMaxPlayerModules = reader.Int("limitMaxPlayerModules", limitMaxPlayerModules);
  roundPoints = reader.Float("roundPoints", roundPoints);
  incRoundPoints = reader.Float("incRoundPoints", incRoundPoints);
  wavePoints = reader.Float("wavePoints", wavePoints);
  incWavePointsByRound = reader.Float("incWavePointsByRound", incWavePointsByRound);
  // The negated test also refuses NaN, which would pass a plain "<= 0" check.
  if (!(wavePoints > 0)) reader.Fail("wavePoints", "must be above 0");
  mainColor = ReadColor(reader, "mainColor", mainColor);
  secondaryColor = ReadColor(reader, "secondaryColor", secondaryColor);
  shipLevel = reader.Float("shipLevel", shipLevel);
  incShipLevel = reader.Float("incShipLevel", incShipLevel);
  maxActiveShips = reader.Int("maxActiveShips", maxActiveShips);
  incMaxActiveShips = reader.Float("incMaxActiveShips", incMaxActiveShips);
  minActiveShips = reader.Int("minActiveShips", minActiveShips);
  incMinActiveShips = reader.Float("incMinActiveShips", incMinActiveShips);
  limitMaxActiveShips = reader.Int("limitMaxActiveShips", limitMaxActiveShips);
  limitMinActiveShips = reader.Int("limitMinActiveShips", limitMinActiveShips);
  if (maxActiveShips < 1) reader.Fail("maxActiveShips", "must be at least 1");
  // Waves are bought in ships' points: a kind worth nothing, or no kind at all, would never fill one.
  std::vector<engine::JsonReader> entries = reader.RequiredArray("listShips");
  if (entries.empty()) reader.Fail("listShips", "must name at least one kind of ship");
  listShips.clear();
  // Reserving first keeps the entries from being copied as the list grows. GetRandomWave later
  // hands out pointers into this vector, so it must not change while a wave is in use.
  listShips.reserve(entries.size());
  for (const engine::JsonReader& entry : entries) {
    C2ShipProfile& kind = listShips.emplace_back();
    kind.name = entry.String("name", "");
    kind.shipType = ReadEnum(entry, "shipType", kKinds, kind.shipType);
    kind.modelType = ReadEnum(entry, "modelType", kModels, kind.modelType);
    kind.spawnType = ReadEnum(entry, "spawnType", kSpawns, kind.spawnType);
    kind.prefabShip = entry.String("prefabShip", "");
    // Only the Prefab branch of C2ShipProfile::Init reads this name; modular kinds may leave it
    // empty.
    if (kind.modelType == EModelType::Prefab && kind.prefabShip.empty()) entry.Fail("prefabShip", "must name a template");
    kind.middleModules = entry.Int("middleModules", kind.middleModules);
    if (kind.middleModules < 0) entry.Fail("middleModules", "must not be negative");
    kind.modelScale = entry.Float("modelScale", kind.modelScale);
    kind.obligatoryTurrets = entry.Bool("obligatoryTurrets", kind.obligatoryTurrets);
    kind.maxTurretsPerModule = entry.Int("maxTurretsPerModule", kind.maxTurretsPerModule);
    kind.spawnDistance = entry.Float("spawnDistance", kind.spawnDistance);
    kind.randomAngle = entry.Float("randomAngle", kind.randomAngle);
    kind.chanceToSpawn = entry.Float("chanceToSpawn", kind.chanceToSpawn);
    // Zero is accepted: such a kind adds nothing to the total weight in GetRandomWave.
    if (!(kind.chanceToSpawn >= 0)) entry.Fail("chanceToSpawn", "must not be negative");
    kind.shipPoints = entry.Float("shipPoints", kind.shipPoints);
    // InitWave divides the wave's points by this cost, so zero and NaN are refused, and infinity
    // too, as it would buy no ships.
    if (!(kind.shipPoints > 0) || !std::isfinite(kind.shipPoints)) entry.Fail("shipPoints", "must be above 0");
    kind.minRound = entry.Int("minRound", kind.minRound);
    kind.useFlock = entry.Bool("useFlock", kind.useFlock);
    kind.baseHealth = entry.Float("baseHealth", kind.baseHealth);
    kind.baseDPS = entry.Float("baseDPS", kind.baseDPS);
    kind.minLimit = entry.Int("minLimit", kind.minLimit);
    kind.maxLimit = entry.Int("maxLimit", kind.maxLimit);
    kind.maxGlobalLimit = entry.Int("maxGlobalLimit", kind.maxGlobalLimit);
    kind.minDelay = entry.Float("minDelay", kind.minDelay);
    kind.maxDelay = entry.Float("maxDelay", kind.maxDelay);
  }
}

std::string C2Profile::GetName(int round) const {
  // Rounds are counted from 0 inside and shown from 1, so round 0 reads "#1".
  return title + ", " + LanguageManager::GameTexts().titleRound + " #" + std::to_string(round + 1);
}

// [SECTION] Generations of models

int C2Profile::Generation(int round) const {
  // Integer division groups the rounds: with 10, rounds 0 to 9 are generation 0 and rounds 10 to
  // 19 are generation 1.
  return generateEnemiesEveryWave == 0 ? 0 : round / generateEnemiesEveryWave;
}

// Replays the sequence from shipSeed each time, so the seed depends only on the generation and not
// on which rounds were played before: generation 2 is the second draw. Generation 0 keeps shipSeed
// itself.
int C2Profile::GenerateNextShipSeed(int generation) const {
  if (generation <= 0) return shipSeed;
  engine::SeededRandom seeds(shipSeed);
  int seed = shipSeed;
  for (int i = 0; i < generation; ++i) seed = seeds.Next();
  return seed;
}

// The shared generator is seeded for two draws and then put back, so the colours follow from the
// seed while other users of engine::Random see no change. Only the hue varies; saturation and
// value stay at 1. The order of the two draws matters, as swapping them swaps the colours.
void C2Profile::GenerateColors(int seed, engine::Color& main, engine::Color& secondary) {
  engine::Random::State saved = engine::Random::GetState();
  engine::Random::InitState(static_cast<std::uint32_t>(seed));
  main = engine::Random::ColorHSV(0, 1, 1, 1, 1, 1);
  secondary = engine::Random::ColorHSV(0, 1, 1, 1, 1, 1);
  engine::Random::SetState(saved);
}

// Adds one module per full step of rounds up to the cap: with 5, a step of 30 and a cap of 8,
// round 60 gives 7 and round 120 gives 8, not 9. With growth off or a step of 0, the base limit is
// returned without the cap.
int C2Profile::MaxModules(int roundIndex) const {
  if (!enabledUpdateMaxPlayerModules || incrementMaxModulesAfterRounds == 0) return maxPlayerModules;
  int raised = maxPlayerModules + roundIndex / incrementMaxModulesAfterRounds;
  return raised < limitMaxPlayerModules ? raised : limitMaxPlayerModules;
}

void C2Profile::Init() {
  // Reset before the models are built, because each kind adds it to its scale.
  ModularShipScaleIncrement = 0;
  if (ModuleController* ship = ModuleController::Instance()) ship->maxModules = maxPlayerModules;
  Init(shipSeed, mainColor, secondaryColor);
  // A damaged space profile leaves the chapter in the space it had.
  space = spaceProfile.empty() ? nullptr : engine::Resources::TryLoad<BaseSpaceProfile>(spaceProfile);
  if (space) {
    // Set before Initialize and Apply, so the scenery has the selected round when it is built.
    if (Campaign2* campaign = Campaign2::Instance()) BaseSpaceProfile::SelectedRound = campaign->selectedRound;
    space->Initialize(spaceSeed);
    space->Apply(false);
  }
  // Dropping the old subscription first keeps a repeated Init from applying the scenery twice per
  // flash.
  Hyperdrive::OnHyperFlash.UnsubscribeOwner(this);
  Hyperdrive::OnHyperFlash.Subscribe([this](bool inWarp) { OnHyperFlash(inWarp); }, this);
  initialised = true;
}

void C2Profile::OnHyperFlash(bool inWarp) {
  if (!space) return;
  // Refreshed on each flash, since the selected round may have changed since Init.
  if (Campaign2* campaign = Campaign2::Instance()) BaseSpaceProfile::SelectedRound = campaign->selectedRound;
  space->Apply(inWarp);
}

// Builds every kind's model from one seed and colour pair. The generator's random state is saved
// before seeding and restored after the last kind, and the seed is set once for the whole list,
// not per kind. Kinds that still hold a model must be destroyed first, as Init overwrites their
// pool and model reference.
void C2Profile::Init(int seed, const engine::Color& color1, const engine::Color& color2) {
  CurrentShipSeed = seed;
  EnemyGenerator* generator = EnemyGenerator::Instance();
  if (generator) {
    generator->SaveRandomState();
    generator->SetSeed(seed);
    generator->SetColors(color1, color2);
  }
  for (C2ShipProfile& kind : listShips) kind.Init(*this);
  if (generator) generator->RestoreRandomState();
}

// CurrentShipSeed is left as it is, so InitRound with that same seed will not rebuild the models;
// call Init before using the chapter again.
void C2Profile::Destroy() {
  Hyperdrive::OnHyperFlash.UnsubscribeOwner(this);
  for (C2ShipProfile& kind : listShips) kind.Destroy();
  initialised = false;
}

void C2Profile::OnRoundSet(int roundIndex) {
  // With growth off, the limit set by Init stays.
  if (!enabledUpdateMaxPlayerModules) return;
  if (ModuleController* ship = ModuleController::Instance()) ship->maxModules = MaxModules(roundIndex);
}

void C2Profile::InitRound(int roundIndex) {
  RoundIndex = roundIndex;
  if (enabledChangeEnemyShips) {
    int generation = Generation(roundIndex);
    int seed = GenerateNextShipSeed(generation);
    // Compared by seed, so moving between rounds of one generation keeps the models and pools.
    // Going back to generation 0 rebuilds with the chapter's own colours.
    if (seed != CurrentShipSeed) {
      // Must come before Init, which reads it for the scale: generation 2 with 0.25 adds 0.5.
      ModularShipScaleIncrement = shipScaleIncrement * static_cast<float>(generation);
      for (C2ShipProfile& kind : listShips) kind.Destroy();
      engine::Color main = mainColor, secondary = secondaryColor;
      if (generation > 0) GenerateColors(seed, main, secondary);
      Init(seed, main, secondary);
    }
  }
  int position = 0;
  if (Campaign2* campaign = Campaign2::Instance()) position = campaign->ProfileIndex(this);
  // A chapter the campaign does not list is seeded as if it were the first.
  if (position < 0) position = 0;
  // Seeding by round makes a replayed round draw the same sequence. The factor of 100 keeps
  // chapters apart while they have no more than 100 rounds: round 5 gives 5 in the first and 105
  // in the second.
  MyRandom = std::make_unique<engine::SeededRandom>(roundIndex + 100 * position);
  SpawnRandom = std::make_unique<engine::SeededRandom>(roundIndex + spawnSeed);
  const float r = static_cast<float>(roundIndex);
  RoundPoints = roundPoints + incRoundPoints * r;
  WavePoints = wavePoints + incWavePointsByRound * r;
  MaxActiveShips = static_cast<int>(static_cast<float>(maxActiveShips) + incMaxActiveShips * r);
  // The growth is added as a fraction and cut to an integer at the end: 10 + 0.5 * 3 = 11.5 gives
  // 11, so a step of 0.5 shows every second round.
  MinActiveShips = static_cast<int>(static_cast<float>(minActiveShips) + incMinActiveShips * r);
  ShipLevel = static_cast<int>(shipLevel + incShipLevel * r);
  // Replacing MyRandom freed the generator the kinds pointed to, so each must get the new one
  // before it draws again.
  for (C2ShipProfile& kind : listShips) kind.SetRandom(MyRandom.get());
}

// Picks a kind by weight among those whose minRound is reached and whose type differs from the
// previous wave's. The type is compared, not the entry, so two Fighter kinds never follow each
// other through the weighted draw.
C2ShipProfile* C2Profile::GetRandomWave(const C2ShipProfile* prevWave) {
  if (listShips.empty()) return nullptr;
  auto eligible = [&](const C2ShipProfile& kind) {
    return (!prevWave || kind.shipType != prevWave->shipType) && kind.minRound <= RoundIndex;
  };
  float sum = 0;
  for (const C2ShipProfile& kind : listShips)
    if (eligible(kind)) sum += kind.chanceToSpawn;
  float x = sum * (SpawnRandom ? SpawnRandom->NextFloat() : 0.0f);
  C2ShipProfile* chosen = nullptr;
  for (C2ShipProfile& kind : listShips) {
    if (!eligible(kind)) continue;
    // Walks the list, taking each weight off the draw: with weights 3 and 1 and a draw of 0.8, x
    // starts at 3.2, passes the first kind, drops to 0.2 and stops at the second.
    if (kind.chanceToSpawn >= x) {
      chosen = &kind;
      break;
    }
    x -= kind.chanceToSpawn;
  }
  // Reached when no kind is eligible, as after the first wave of a chapter with a single kind, or
  // when rounding leaves a remainder. The last entry is then used even if it fails the filter, so
  // a non-empty list yields a wave.
  if (!chosen) chosen = &listShips.back();
  chosen->InitWave();
  return chosen;
}

// [SECTION] One kind

C2ShipProfile::C2ShipProfile(const C2ShipProfile& other)
    : name(other.name), shipType(other.shipType), modelType(other.modelType), spawnType(other.spawnType),
      prefabShip(other.prefabShip), middleModules(other.middleModules), modelScale(other.modelScale),
      obligatoryTurrets(other.obligatoryTurrets), maxTurretsPerModule(other.maxTurretsPerModule),
      spawnDistance(other.spawnDistance), randomAngle(other.randomAngle), chanceToSpawn(other.chanceToSpawn),
      shipPoints(other.shipPoints), minRound(other.minRound), useFlock(other.useFlock), baseHealth(other.baseHealth),
      baseDPS(other.baseDPS), minLimit(other.minLimit), maxLimit(other.maxLimit), maxGlobalLimit(other.maxGlobalLimit),
      minDelay(other.minDelay), maxDelay(other.maxDelay) {}

// Defined here, where ZPoolerObjects is a complete type, because the unique_ptr needs that to
// delete it.
C2ShipProfile::~C2ShipProfile() = default;

// Links the kind to its chapter and to the live ships of its type, then builds the model its pool
// copies. Without a generator or a model the pool stays unset, and SpawnShip returns null.
void C2ShipProfile::Init(C2Profile& chapter) {
  profile = &chapter;
  SmartSpawner* director = SmartSpawner::Instance();
  listShips = director ? director->GetShipsByType(shipType) : nullptr;
  EnemyGenerator* generator = EnemyGenerator::Instance();
  if (!generator) return;
  // The growth is capped relative to the kind's own scale: scale 1, increment 2.5 and factor 2
  // give min(3.5, 2) = 2. The Prefab branch does not use it.
  float scale = std::min(modelScale + chapter.ModularShipScaleIncrement, modelScale * chapter.shipScaleMaxFactor);
  SmartShip* model = nullptr;
  switch (modelType) {
    case EModelType::ModularCarrier:
      generator->SetMaxModuleTurrets(maxTurretsPerModule);
      model = generator->GenerateCarrier(shipType, middleModules, scale);
      if (model) generator->MountWeapons(*model);
      break;
    case EModelType::Modular:
      generator->SetMaxModuleTurrets(maxTurretsPerModule);
      model = generator->GenerateShip(shipType, middleModules, scale, obligatoryTurrets);
      if (model) generator->MountWeapons(*model);
      break;
    case EModelType::Prefab:
      model = generator->CopyPrefab(prefabShip);
      break;
  }
  if (!model) return;
  // The model is prepared before the pool is given it as the source of its copies.
  model->InitPrefab();
  innerPrefab = model->gameObject();
  pooler = std::make_unique<ZPoolerObjects>(innerPrefab.Get(), 0);
}

// Clears the pool before destroying the model it copies. Both references are emptied, so a second
// call does nothing.
void C2ShipProfile::Destroy() {
  if (pooler) {
    pooler->Clear();
    pooler.reset();
  }
  if (engine::GameObject* model = innerPrefab.Get()) {
    if (auto* exploder = model->GetComponent<SmartShipExploder>())
      if (engine::GameObject* wreck = exploder->shipPrefab.Get()) engine::DestroyImmediate(wreck);
    engine::DestroyImmediate(model);
  }
  innerPrefab = nullptr;
}

// Starts a new wave: a fresh flock group, so its ships do not join the previous wave's, and a new
// count of ships left to spawn.
void C2ShipProfile::InitWave() {
  group = nullptr;
  if (useFlock)
    if (FlockManager* flocks = FlockManager::GetInstance()) group = flocks->GetNewGroup();
  float points = profile ? profile->WavePoints : 0;
  // Rounded down to whole ships: 40 points at a cost of 6 buy 6.
  int n = static_cast<int>(points / shipPoints);
  if (maxLimit != 0 && n > maxLimit) n = maxLimit;
  // Varies the wave between about two thirds of n and n: for n = 6 the bounds passed are 4 and 7.
  // Without a generator the full n is used.
  int draw = random ? random->Next(2 * n / 3, n + 1) : n;
  shipsAmount = draw;
  // Checked after the draw, so the minimum wins over both maxLimit and what the points could buy.
  // Without a minimum, a wave too dear for its points still gets one ship.
  if (minLimit != 0 && draw < minLimit)
    shipsAmount = minLimit;
  else if (draw <= 0)
    shipsAmount = 1;
}

SmartShip* C2ShipProfile::SpawnShip(float healthFactor, float dpsFactor) {
  engine::GameObject* object = pooler ? pooler->GetPooledObject() : nullptr;
  SmartShip* ship = object ? object->GetComponent<SmartShip>() : nullptr;
  // The ship is counted and paid for even when the pool gives none, so the wave still reaches its
  // end instead of retrying forever.
  --shipsAmount;
  if (profile) profile->TakeRoundPoints(shipPoints);
  if (!ship) return nullptr;
  ship->Group = group;
  // Set on every spawn, since a pooled copy may carry values from an earlier use.
  ship->SetLevel(profile ? profile->ShipLevel : 0);
  ship->SetHull(baseHealth * healthFactor);
  ship->baseDPS = baseDPS * dpsFactor;
  return ship;
}

// The limit counts the director's whole list for this ship type, so kinds of one type share it. A
// limit of 0, or no list, means no restriction.
bool C2ShipProfile::CanSpawn() const {
  return maxGlobalLimit == 0 || !listShips || static_cast<int>(listShips->size()) < maxGlobalLimit;
}

// Takes one draw from the round's generator, which all kinds share, so an extra call shifts the
// later draws. Without a generator it returns minDelay.
float C2ShipProfile::RandomDelay() const {
  return minDelay + (maxDelay - minDelay) * (random ? random->NextFloat() : 0.0f);
}

// Centred on zero: randomAngle 20 gives -10 to 10. It draws from engine::Random, so it leaves the
// round's own sequence untouched.
float C2ShipProfile::RandomAngle() const { return randomAngle * (engine::Random::Value() - 0.5f); }

}  // namespace spacetd
