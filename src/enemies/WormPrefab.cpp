// The worm of ship assets: a head that rolls and bites with its mouth beam, a chain of body cells
// that glow where they are hit, and an exhaust at the tail.
#include <string>

#include "enemies/ShipPrefabParts.h"
#include "enemies/WormParts.h"
#include "enemies/WormShip.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/ParticleSystem.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

namespace {

// Builds the worm's object tree and components under a root from the ship asset's raw JSON. Small
// helpers read optional fields and fall back when one is missing or has the wrong type, while
// CheckWormData reports bad values through the reader; AddWorm does not repeat those range checks.
// AddWorm makes the head first, then two inactive templates for the mouth weapon, then the body,
// and last the exhaust, which needs the finished chain to find the tail. One loop fills both the
// collider list and the chain, so both hold the cells in the same order.
float Num(const nlohmann::json& worm, const char* field, float fallback) {
  return worm.contains(field) && worm.at(field).is_number() ? worm.at(field).get<float>() : fallback;
}

// Turns a list of layer numbers into a bit mask: [8, 10] gives 256 + 1024 = 1280. Entries outside
// 0 to 31 are skipped, as a 32-bit value cannot be shifted that far. An empty array gives 0, not
// the fallback.
uint32_t Mask(const nlohmann::json& worm, const char* field, uint32_t fallback) {
  if (!worm.contains(field) || !worm.at(field).is_array()) return fallback;
  uint32_t mask = 0;
  for (const auto& layer : worm.at(field))
    if (layer.is_number_integer() && layer.get<int>() >= 0 && layer.get<int>() < 32) mask |= 1u << layer.get<int>();
  return mask;
}

// Returns null when the field is absent, empty or cannot be registered, so a look is optional and
// the caller must test the result before using it.
engine::GameObject* Model(const std::string& name, const nlohmann::json& worm, const char* field, engine::GameObject* parent) {
  if (!worm.contains(field) || !worm.at(field).is_array() || worm.at(field).empty()) return nullptr;
  if (!engine::ModelLibrary::Register(name, nlohmann::json{{"parts", worm.at(field)}})) return nullptr;
  return engine::ModelLibrary::Build(name, parent);
}

}  // namespace

void CheckWormData(const engine::JsonReader& reader) {
  if (!reader.Has("worm")) reader.Fail("worm", "a worm needs its \"worm\" object (cells, spacing, models)");
  const engine::JsonReader worm = reader.Object("worm");
  if (worm.Int("cells", 8) < 1) worm.Fail("cells", "a worm needs at least one body cell");
  // The negated test also rejects NaN, which a plain "<= 0" would let through.
  if (!(worm.Float("spacing", 1.5f) > 0)) worm.Fail("spacing", "needs a value above 0");
  if (worm.Float("flashFade", 0.5f) < 0 || worm.Float("flashDelay", 0.2f) < 0) worm.Fail("flashFade", "glow times cannot be negative");
}

SpaceShip* AddWorm(engine::GameObject* root, const ShipPrefab& data) {
  const nlohmann::json& w = data.worm;
  const std::string prefix = "Ship." + data.shipName + ".";
  auto* worm = root->AddComponent<WormShip>();
  if (w.contains("wormHealth") && w.at("wormHealth").is_object()) {
    worm->wormHealth.value = Num(w.at("wormHealth"), "value", 0);
    worm->wormHealth.incPerLvl = Num(w.at("wormHealth"), "incPerLvl", 0);
  }
  // Passing the member's own value as the fallback keeps the class default when the asset leaves
  // the field out.
  worm->flashDelay = Num(w, "flashDelay", worm->flashDelay);
  worm->flashFade = Num(w, "flashFade", worm->flashFade);
  worm->animationDelay = Num(w, "animationDelay", worm->animationDelay);
  worm->raycastDistance = Num(w, "raycastDistance", worm->raycastDistance);
  worm->raycastMask = Mask(w, "latchLayers", 1u);
  const float spacing = Num(w, "spacing", 1.5f);
  const float cellRadius = Num(w, "cellRadius", 1);
  const float mouth = Num(w, "mouth", 1.2f);

  // The head: it rolls at random and turns into the hull while biting.
  engine::GameObject* head = engine::GameObject::Create("Head", root);
  // The skull and the mouth are siblings under the head. The roll component goes on the skull, so
  // rolling that object does not swing the point the rays start from.
  engine::GameObject* skull = engine::GameObject::Create("Skull", head);
  Model(prefix + "Head", w, "head", skull);
  engine::GameObject* mouthPoint = engine::GameObject::Create("Mouth", head);
  mouthPoint->transform().SetLocalPosition({0, 0, mouth});
  worm->raycaster = &mouthPoint->transform();
  auto* roll = skull->AddComponent<RandomZRotation>();
  roll->maxAngle = Num(w, "rollAngle", roll->maxAngle);

  engine::GameObject* beam = engine::GameObject::Create(prefix + "Beam");
  // The beam and the sparks serve the weapon as templates; they have no parent and stay inactive
  // so that they neither show nor run by themselves.
  beam->SetActive(false);
  auto* line = beam->AddComponent<engine::LineRenderer>();
  line->widthMultiplier = Num(w, "beamWidth", 0.35f);
  engine::Color color{1, 0.3f, 0.9f, 1};
  // This one colour tints the beam, the bite sparks and the tail exhaust; without the field the
  // default above stands.
  if (w.contains("beamColor") && w.at("beamColor").is_string()) engine::Color::FromHex(w.at("beamColor").get<std::string>(), color);
  line->SetColors(color, color);
  engine::GameObject* sparks = engine::GameObject::Create(prefix + "BiteSparks");
  sparks->SetActive(false);
  auto* ps = sparks->AddComponent<engine::ParticleSystem>();
  ps->emission.rateOverTime = 40;
  ps->main.startLifetime = engine::MinMaxFloat{0.4f};
  ps->main.startSpeed = engine::MinMaxFloat{4.0f};
  ps->main.startSize = engine::MinMaxFloat{0.4f};
  ps->main.startColor = engine::MinMaxColor{color};

  auto* weapon = head->AddComponent<WormWeapon>();
  weapon->laserPrefab = beam;
  weapon->hitPrefab = sparks;
  weapon->raycaster = &mouthPoint->transform();
  weapon->rayDistance = Num(w, "rayDistance", weapon->rayDistance);
  weapon->hitMask = Mask(w, "hitLayers", 1u);
  weapon->zRotation = roll;
  weapon->headTransform = &head->transform();

  // The body: a chain of cells behind the head, each struck on its own collider.
  auto* chain = root->AddComponent<WormTransform>();
  chain->distance = spacing;
  // The root leads the chain, so the list holds one entry more than there are cells.
  chain->transformList.push_back(&root->transform());
  const int cells = w.contains("cells") && w.at("cells").is_number_integer() ? w.at("cells").get<int>() : 8;
  for (int i = 0; i < cells; ++i) {
    engine::GameObject* cell = engine::GameObject::Create("Cell " + std::to_string(i), root);
    cell->SetTag(ShipPrefab::kEnemyTag);
    cell->SetLayer(ShipPrefab::kEnemyLayer);
    // Cells start in a straight line behind the root: with spacing 1.5 the first sits at -1.5 and
    // the eighth at -12.
    cell->transform().SetLocalPosition({0, 0, -spacing * static_cast<float>(i + 1)});
    auto* collider = cell->AddComponent<engine::SphereCollider>();
    collider->SetRadius(cellRadius);
    // Looks shrink toward the tail: of 8 cells the first has scale 1 and the last 1 - 0.5 * 7 / 8
    // = 0.5625. Only the model is scaled; the collider keeps the full cellRadius.
    const float taper = 1.0f - 0.5f * static_cast<float>(i) / static_cast<float>(cells);
    if (engine::GameObject* look = Model(prefix + "Cell", w, "cell", cell)) look->transform().SetLocalScale(engine::Vector3(taper));
    // The position in this list is the cell's index in WormShip, which uses it to find the glow to
    // light and to stagger the animation.
    worm->listCollider.push_back(collider);
    chain->transformList.push_back(&cell->transform());
  }
  // The exhaust at the tail flares when the worm speeds up.
  engine::GameObject* exhaust = engine::GameObject::Create("Exhaust", chain->transformList.back().Get()->gameObject());
  exhaust->transform().SetLocalPosition({0, 0, -cellRadius});
  // Half a turn about y points the exhaust's forward axis away from the head.
  exhaust->transform().SetLocalRotation(engine::Quat::Euler(0, 180, 0));
  auto* flame = exhaust->AddComponent<engine::ParticleSystem>();
  flame->main.startLifetime = engine::MinMaxFloat{0.5f};
  flame->main.startSpeed = engine::MinMaxFloat{3.0f};
  flame->main.startSize = engine::MinMaxFloat{0.6f};
  flame->main.startColor = engine::MinMaxColor{color};
  auto* engineFx = exhaust->AddComponent<ShipEngine>();
  engineFx->ps = flame;
  return worm;
}

}  // namespace spacetd
