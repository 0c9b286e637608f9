// StationPrefab.
#include "core/StationPrefab.h"

#include "core/StationSetup.h"
#include "platform/physics/Collider.h"
#include "platform/render/ModelLibrary.h"
#include "core/AssetFields.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

namespace {

// Turns a station asset into live objects in two stages. Load reads and checks the JSON through
// the small Read helpers, which fall back to the defaults of the structs they fill. Create then
// builds the station object, copies the loaded values into its components and mounts the model
// that CreateModel makes. CreateModel can also be called alone, and hands back its root inactive,
// so the caller decides when it appears. Spots and explosion boxes become empty child transforms,
// which StationSetup refers to.
std::vector<StationPlacement> ReadPlacements(const engine::JsonReader& reader, const std::string& field) {
  std::vector<StationPlacement> placements;
  for (const engine::JsonReader& entry : reader.Array(field)) {
    StationPlacement placement;
    placement.position = entry.Vec3("position", placement.position);
    placement.rotation = entry.Vec3("rotation", placement.rotation);
    placement.scale = entry.Vec3("scale", placement.scale);
    placements.push_back(placement);
  }
  return placements;
}

// Fields left out keep the struct's defaults: delays from 0 to 0.2 and sizes from 1 to 2.
ExplosionSettings ReadSettings(const engine::JsonReader& reader, const std::string& field) {
  ExplosionSettings settings;
  engine::JsonReader entry = reader.Object(field);
  settings.minDelay = entry.Float("minDelay", settings.minDelay);
  settings.maxDelay = entry.Float("maxDelay", settings.maxDelay);
  settings.minSize = entry.Float("minSize", settings.minSize);
  settings.maxSize = entry.Float("maxSize", settings.maxSize);
  // A zero delay would set off an explosion every step.
  if (!(settings.maxDelay > 0)) reader.Fail(field, "needs a maxDelay above 0");
  return settings;
}

// A missing field reads as "small", while an unknown word is refused with the field's name rather
// than replaced by a default.
ESmallExplosion ReadSmall(const engine::JsonReader& reader, const std::string& field) {
  std::string text = reader.String(field, "small");
  if (text == "none") return ESmallExplosion::none;
  if (text == "small") return ESmallExplosion::small;
  if (text == "spikes") return ESmallExplosion::spikes;
  if (text == "sparkles") return ESmallExplosion::sparkles;
  reader.Fail(field, "is not none, small, spikes or sparkles");
}

EBigExplosion ReadBig(const engine::JsonReader& reader, const std::string& field) {
  std::string text = reader.String(field, "big");
  if (text == "none") return EBigExplosion::none;
  if (text == "big") return EBigExplosion::big;
  if (text == "bigBoss") return EBigExplosion::bigBoss;
  if (text == "sparkles") return EBigExplosion::sparkles;
  reader.Fail(field, "is not none, big, bigBoss or sparkles");
}

// Values are local, so a placement is relative to whichever parent the object was created under;
// the rotation is given as Euler angles.
void Place(engine::Transform& t, const StationPlacement& placement) {
  t.SetLocalPosition(placement.position);
  t.SetLocalRotation(engine::Quat::Euler(placement.rotation));
  t.SetLocalScale(placement.scale);
}

}  // namespace

void StationPrefab::Load(const engine::JsonReader& reader) {
  stationName = reader.RequiredString("name");
  model = reader.String("model", model);
  modelScale = reader.Float("modelScale", modelScale);
  maxHealth = reader.Float("maxHealth", maxHealth);
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(maxHealth > 0)) reader.Fail("maxHealth", "must be above 0");
  colliderRadius = reader.Float("colliderRadius", colliderRadius);
  // Both upgrade tables are optional; without its block an attribute is left as it was.
  if (reader.Has("hull")) hull.Load(reader.Object("hull"));
  if (reader.Has("repair")) repair.Load(reader.Object("repair"));
  // Only an enabled hull needs a positive minimum, since a disabled one may leave its values
  // unset.
  if (hull.isEnabled && !(hull.minValue > 0)) reader.Fail("hull", "needs a minValue above 0");
  smallExplosion = ReadSmall(reader, "smallExplosion");
  smallSettings = ReadSettings(reader, "smallSettings");
  bigExplosion = ReadBig(reader, "bigExplosion");
  bigSettings = ReadSettings(reader, "bigSettings");
  spots = ReadPlacements(reader, "spots");
  explosionBoxes = ReadPlacements(reader, "explosionBoxes");
  // The sets are appended one by one below, so a repeated load must start from an empty list or it
  // would double them.
  multiplayer.clear();
  for (const engine::JsonReader& set : reader.Array("multiplayer")) {
    PlayerSpots entry;
    entry.players = set.RequiredInt("players");
    if (entry.players < 1) set.Fail("players", "must be at least 1");
    entry.spots = ReadPlacements(set, "spots");
    multiplayer.push_back(entry);
  }
}

// Every call gives an independent station, because the tables and settings are copied and the
// asset itself is not changed.
engine::GameObject* StationPrefab::Create() const {
  engine::GameObject* object = engine::GameObject::Create(stationName);
  // Kept inactive until the components are filled in and the model is mounted, so the station is
  // not enabled half built.
  object->SetActive(false);
  object->SetTag(kTag);
  object->AddComponent<engine::SphereCollider>()->SetRadius(colliderRadius);
  auto* station = object->AddComponent<Station>();
  station->maxHealth = maxHealth;
  station->destroyOnDeath = false;
  station->disableOnDeath = false;
  station->hull = hull;
  station->repair = repair;
  station->smallExplosion = smallExplosion;
  station->smallSettings = smallSettings;
  station->bigExplosion = bigExplosion;
  station->bigSettings = bigSettings;

  // The model comes back inactive and is switched on first; its parent is still off, so the whole
  // station comes alive with the next call.
  CreateModel(object)->SetActive(true);
  object->SetActive(true);
  return object;
}

engine::GameObject* StationPrefab::CreateModel(engine::GameObject* parent) const {
  engine::GameObject* modelRoot = engine::GameObject::Create("StationModel", parent);
  modelRoot->SetActive(false);
  auto* setup = modelRoot->AddComponent<StationSetup>();
  // Spot names count from 1, but the list keeps the asset's order, and that order is the slot
  // order.
  for (size_t i = 0; i < spots.size(); ++i) {
    engine::GameObject* spot = engine::GameObject::Create("Spot " + std::to_string(i + 1), modelRoot);
    Place(spot->transform(), spots[i]);
    setup->listSpots.push_back(&spot->transform());
  }
  for (const PlayerSpots& set : multiplayer) {
    engine::GameObject* holder = engine::GameObject::Create("Spots for " + std::to_string(set.players), modelRoot);
    // Holder and spots both start hidden. StationSetup::InitMultiplayer has to switch on both
    // levels for the chosen set, as an active spot under an inactive holder would stay hidden.
    holder->SetActive(false);
    MultiplayerSpots spotSet;
    spotSet.playersCount = set.players;
    for (size_t i = 0; i < set.spots.size(); ++i) {
      engine::GameObject* spot = engine::GameObject::Create("Spot " + std::to_string(i + 1), holder);
      Place(spot->transform(), set.spots[i]);
      spot->SetActive(false);
      spotSet.activateSpots.push_back(spot);
      spotSet.listSpots.push_back(&spot->transform());
    }
    setup->multiplayer.push_back(spotSet);
  }
  for (size_t i = 0; i < explosionBoxes.size(); ++i) {
    engine::GameObject* box = engine::GameObject::Create("ExplosionBox " + std::to_string(i + 1), modelRoot);
    Place(box->transform(), explosionBoxes[i]);
    setup->explosionCubes.push_back(&box->transform());
  }
  // Without a model name, or when the library builds nothing, the root still carries its spots and
  // boxes. The scale goes on the visual alone, so it does not move or stretch them.
  if (!model.empty())
    if (engine::GameObject* visual = engine::ModelLibrary::Build(model, modelRoot))
      visual->transform().SetLocalScale(engine::Vector3(modelScale));
  return modelRoot;
}

}  // namespace spacetd
