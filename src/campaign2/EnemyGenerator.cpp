// EnemyGenerator and its catalogue types.
#include "campaign2/EnemyGenerator.h"

#include "campaign2/SmartOnCollision.h"

#include <map>

#include "campaign2/SmartExplosion.h"
#include "campaign2/SmartShip.h"
#include "campaign2/StationMaterial.h"
#include "core/CursorProfile.h"
#include "core/ObjectCursor.h"
#include "enemies/BountyProfile.h"
#include "enemies/ShipPrefab.h"
#include "enemies/TurretSettings.h"
#include "enemies/WormParts.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include <functional>
#include "platform/render/ModelLibrary.h"
#include "platform/render/ParticleSystem.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

namespace {

// "Boss" and "Structure" both become EOwner::Boss, so a search by kind can't tell them apart;
// NewBody takes whichever body is listed first.
const std::map<std::string, EOwner> kKinds = {{"Fighter", EOwner::Fighter},   {"Frigate", EOwner::Frigate},
                                              {"Cruiser", EOwner::Cruiser},   {"Carrier", EOwner::Carrier},
                                              {"Suicider", EOwner::Suicider}, {"Worm", EOwner::Worm},
                                              {"Boss", EOwner::Boss},         {"Structure", EOwner::Boss}};

// Parts whose names start with this word are trim: they are left out when the hull material is
// handed out and get a material of their own or keep the one they have.
constexpr const char* kAccent = "Accent";

// Depth first, parent before children. A node that is switched off hides its whole subtree. The
// test is on the node's own switch, so templates under the inactive holder are still walked.
void WalkActive(engine::Transform& node, const std::function<void(engine::Transform&)>& visit) {
  if (!node.gameObject()->activeSelf()) return;
  visit(node);
  for (int i = 0; i < node.childCount(); ++i) WalkActive(*node.GetChild(i), visit);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Returns null when there are no parts or the library refuses the model, which leaves the parent
// without a visual. The model name is the library's key, so callers build it from a prefix and the
// entry's name.
engine::GameObject* BuildParts(const std::string& model, const nlohmann::json& parts, engine::GameObject* parent) {
  if (parts.empty() || !engine::ModelLibrary::Register(model, nlohmann::json{{"parts", parts}})) return nullptr;
  return engine::ModelLibrary::Build(model, parent);
}

// A structure's hull renders with its colouring's two materials (the trim, parts named
// "Accent...", with the cutout one), and its scattered death explosions burst inside its hull
// parts: one box over each part's mesh (the trim's hollow shapes are left out).
void DressStructure(SmartShip& ship, engine::GameObject* visual) {
  auto* colours = ship.gameObject()->AddComponent<StationMaterial>();
  colours->mainMaterial = engine::Material::Create("Standard", "StructureMain");
  colours->mainMaterial->SetFloat("_Metallic", 0.4f);
  colours->cutoutMaterial = engine::Material::Create("Standard", "StructureCutout");
  colours->cutoutMaterial->SetColor(engine::Color(0.35f, 0.35f, 0.35f, 1));
  colours->cutoutMaterial->EnableKeyword("_EMISSION");
  auto* sequence = ship.GetComponent<StructureExplosion>();
  // The colouring exists even without a model; only the materials on the parts and the explosion
  // boxes need one.
  if (!visual) return;
  engine::Transform& root = *ship.transform();
  for (engine::MeshRenderer* renderer : visual->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    bool trim = StartsWith(renderer->gameObject()->name, kAccent);
    renderer->SetSharedMaterial(trim ? colours->cutoutMaterial : colours->mainMaterial);
    auto* filter = renderer->GetComponent<engine::MeshFilter>();
    if (trim || !sequence || !filter || !filter->sharedMesh()) continue;
    const engine::Bounds& bounds = filter->sharedMesh()->bounds();
    engine::Transform& part = *renderer->transform();
    // The box hangs on the ship, not on the part, so its place, rotation and scale are carried
    // over from the part's world values.
    engine::GameObject* box = engine::GameObject::Create("ExplosionBox." + renderer->gameObject()->name, ship.gameObject());
    box->transform().SetPosition(part.TransformPoint(bounds.center));
    box->transform().SetRotation(part.rotation());
    engine::Vector3 scale = part.lossyScale(), rootScale = root.lossyScale();
    engine::Vector3 size = bounds.size();
    // The part's world size is divided by the ship's world scale, which the parent multiplies back
    // in. A mesh 3 wide on a part of scale 2, under a ship of scale 2, gets 2 * 3 / 2 = 3, which
    // is 6 in the world, as the part is. The ship's scale must not be zero.
    box->transform().SetLocalScale({scale.x * size.x / rootScale.x, scale.y * size.y / rootScale.y, scale.z * size.z / rootScale.z});
    sequence->explosionBoxes.emplace_back(&box->transform());
  }
}

// An effect that plays once: its parts, shown for `life` seconds.
engine::GameObject* BuildEffect(engine::GameObject* holder, const std::string& name, const nlohmann::json& parts, float life) {
  // The root is switched off before its parts and lifetime are added, so the template neither
  // plays nor counts down. With an empty part list it is still a valid effect that shows nothing.
  engine::GameObject* root = engine::GameObject::Create(name, holder);
  root->SetActive(false);
  BuildParts("C2." + name, parts, root);
  root->AddComponent<SmartLifetime>()->lifeTime = life;
  return root;
}

}  // namespace

// [SECTION] EnemyModule

void EnemyModule::GetSlots() {
  // The lists are rebuilt from nothing because this runs on a template in Init and again on its
  // copy in Attach, where the slots have to be the copy's own marks.
  for (auto* list : {&smallWeaponSlots, &mediumWeaponSlots, &largeWeaponSlots, &smallTurretSlots, &mediumTurretSlots,
                     &largeTurretSlots, &hangarSlots})
    list->clear();
  WalkActive(*transform(), [this](engine::Transform& node) {
    const std::string& name = node.gameObject()->name;
    // The name's prefix alone decides the list; a node with another name is passed over. A hangar
    // mark adds its children, the launch points, so one mark with three points counts as three
    // entries and one without points as none.
    if (StartsWith(name, "SmallTurret_")) smallTurretSlots.emplace_back(&node);
    else if (StartsWith(name, "MediumTurret_")) mediumTurretSlots.emplace_back(&node);
    else if (StartsWith(name, "LargeTurret_")) largeTurretSlots.emplace_back(&node);
    else if (StartsWith(name, "SmallWeapon_")) smallWeaponSlots.emplace_back(&node);
    else if (StartsWith(name, "MediumWeapon_")) mediumWeaponSlots.emplace_back(&node);
    else if (StartsWith(name, "LargeWeapon_")) largeWeaponSlots.emplace_back(&node);
    else if (StartsWith(name, "Hangar"))
      for (int i = 0; i < node.childCount(); ++i) hangarSlots.emplace_back(node.GetChild(i));
  });
}

// Templates sit under an inactive holder: their renderers count when they are switched on themselves.
void EnemyModule::ApplyMaterial(const std::shared_ptr<engine::Material>& material) {
  for (engine::MeshRenderer* renderer : GetComponentsInChildren<engine::MeshRenderer>(true))
    if (!StartsWith(renderer->gameObject()->name, kAccent)) renderer->SetSharedMaterial(material);
}

// [SECTION] Catalogues

engine::GameObject* ObjectList::GetRandom() const {
  if (objects.empty()) return nullptr;
  // The upper bound is exclusive. The draw comes from the shared generator that SetSeed seeds, so
  // the number and order of draws decide what later calls return; an empty list draws nothing.
  return objects[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(objects.size())))];
}

void ObjectList::SetMaterial(const std::shared_ptr<engine::Material>& material) const {
  for (engine::GameObject* object : objects)
    for (engine::MeshRenderer* renderer : object->GetComponentsInChildren<engine::MeshRenderer>(true))
      if (!StartsWith(renderer->gameObject()->name, kAccent)) renderer->SetSharedMaterial(material);
}

EnemyModule* ModuleType::GetRandom() {
  if (modules.empty()) return nullptr;
  return modules[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(modules.size())))];
}

// Draws without putting back: with three modules, three calls give each once, and the fourth
// starts a refilled list. The list is still empty after a refill when the type has no modules, and
// the result is then null.
EnemyModule* ModuleType::GetRandomOnce() {
  if (randomList.empty()) ResetRandom();
  if (randomList.empty()) return nullptr;
  size_t k = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(randomList.size())));
  EnemyModule* pick = randomList[k];
  randomList.erase(randomList.begin() + static_cast<long>(k));
  return pick;
}

// Picks evenly among the modules whose CanRandom is set, and among all of them when none is.
// Unlike GetRandomOnce it takes nothing off randomList, so repeats are possible.
EnemyModule* ModuleType::GetLimitedRandom() {
  int count = 0;
  for (EnemyModule* module : modules) count += module->CanRandom ? 1 : 0;
  if (count == 0) return GetRandom();
  // k counts flagged modules only. With A unflagged, B and C flagged and k = 1, A leaves k alone,
  // B lowers it to 0 and C is returned.
  int k = engine::Random::Range(0, count);
  for (EnemyModule* module : modules)
    if (module->CanRandom && k-- == 0) return module;
  return GetRandom();
}

template <class Test>
EnemyModule* ModuleType::DrawOnceWhere(Test test) {
  // Counts the modules still in randomList that pass the test. It is a lambda because the count is
  // needed again after a refill.
  auto count = [&] {
    int n = 0;
    for (EnemyModule* module : randomList) n += test(*module) ? 1 : 0;
    return n;
  };
  int n = count();
  // When nothing left passes, the whole list is refilled, so modules that fail the test and were
  // already drawn come back as well. GetRandomOnce shares this list and sees the same refill.
  if (n == 0) {
    ResetRandom();
    n = count();
  }
  // Even the full list has no match. The module returned then ignores the test, so a caller that
  // asked for a turret or a hangar can't count on getting one.
  if (n == 0) return GetRandom();
  int k = engine::Random::Range(0, n);
  for (size_t i = 0; i < randomList.size(); ++i) {
    // The test comes first, so k goes down only on modules that pass, and the k-th passing one is
    // taken off the list and returned.
    if (!test(*randomList[i]) || k-- != 0) continue;
    EnemyModule* pick = randomList[i];
    randomList.erase(randomList.begin() + static_cast<long>(i));
    return pick;
  }
  return GetRandom();
}

EnemyModule* ModuleType::GetRandomWithTurret() {
  return DrawOnceWhere([](const EnemyModule& module) { return module.TurretsCount() > 0; });
}

EnemyModule* ModuleType::GetRandomHangar() {
  return DrawOnceWhere([](const EnemyModule& module) { return module.HangarsCount() > 0; });
}

void ModuleType::SetTurretLimit(int maxModuleTurrets) {
  for (EnemyModule* module : modules) module->SetTurretLimit(maxModuleTurrets);
}

// [SECTION] Building the catalogues from the asset

namespace {

engine::GameObject* BuildModule(engine::GameObject* holder, const engine::JsonReader& entry) {
  std::string name = entry.RequiredString("name");
  engine::GameObject* root = engine::GameObject::Create(name, holder);
  auto* module = root->AddComponent<EnemyModule>();
  module->_length = entry.Float("length", 2);
  // The negated form also turns away a value that is not a number. Layout places modules end to
  // end by their lengths, so a length of zero or less would make neighbours overlap.
  if (!(module->_length > 0)) entry.Fail("length", "must be above 0");
  BuildParts("C2.Module." + name, entry.Json().value("parts", nlohmann::json::array()), root);
  for (const engine::JsonReader& slot : entry.Array("slots")) {
    // The mark works as a slot only when its name starts with one of the prefixes GetSlots looks
    // for, such as "SmallTurret_" or "Hangar".
    engine::GameObject* mark = engine::GameObject::Create(slot.RequiredString("name"), root);
    mark->transform().SetLocalPosition(slot.Vec3("position", {0, 0, 0}));
    mark->transform().SetLocalRotation(engine::Quat::Euler(slot.Vec3("rotation", {0, 0, 0})));
    // A hangar mark holds its launch points as children.
    for (const engine::JsonReader& point : slot.Array("children")) {
      engine::GameObject* child = engine::GameObject::Create(point.RequiredString("name"), mark);
      child->transform().SetLocalPosition(point.Vec3("position", {0, 0, 0}));
      child->transform().SetLocalRotation(engine::Quat::Euler(point.Vec3("rotation", {0, 0, 0})));
    }
    // A slot may limit the turrets mounted on it (those set to read their spot's limits).
    if (slot.Has("maxUpAngle") || slot.Has("maxDownAngle") || slot.Has("maxHeadAngle")) {
      // One of the three keys is enough to add the limits; the missing angles keep the component's
      // defaults. The head's turn is limited only when maxHeadAngle itself is given.
      auto* limits = mark->AddComponent<TurretSettings>();
      limits->maxUpAngle = slot.Float("maxUpAngle", limits->maxUpAngle);
      limits->maxDownAngle = slot.Float("maxDownAngle", limits->maxDownAngle);
      limits->limitHeadRotation = slot.Has("maxHeadAngle");
      limits->maxHeadAngle = slot.Float("maxHeadAngle", limits->maxHeadAngle);
    }
  }
  return root;
}

SmartShip* BuildBody(engine::GameObject* holder, const engine::JsonReader& entry) {
  std::string className = entry.String("class", "SmartShip");
  auto kind = kKinds.find(entry.RequiredString("shipType"));
  // The code below relies on Fail not returning: kind is dereferenced later, and an unknown class
  // would leave ship null.
  if (kind == kKinds.end()) entry.Fail("shipType", "is not a ship kind");
  engine::GameObject* root = engine::GameObject::Create("Body." + entry.RequiredString("shipType"), holder);
  root->SetTag(ShipPrefab::kEnemyTag);
  root->SetLayer(ShipPrefab::kEnemyLayer);
  auto* body = root->AddComponent<engine::Rigidbody>();
  body->mass = entry.Float("mass", 1);
  // Rammers fly on a moving body: touches are reported only where one side moves by physics.
  body->isKinematic = entry.Bool("kinematic", true);
  SmartShip* ship = nullptr;
  if (className == "SmartStructure")
    ship = root->AddComponent<SmartStructure>();
  else if (className == "SmartWorm")
    ship = root->AddComponent<SmartWorm>();
  else if (className == "SmartShip")
    ship = root->AddComponent<SmartShip>();
  else
    entry.Fail("class", "must be SmartShip, SmartStructure or SmartWorm");
  ship->shipType = kind->second;
  ship->speedAtStart = entry.Bool("speedAtStart", true);
  ship->turningSpeed = entry.Float("turningSpeed", 90);
  ship->attackDistance = entry.Float("attackDistance", 80);
  ship->scores = entry.Int("scores", 10);
  // Without these keys the component keeps its own speed and damage.
  if (entry.Has("speed")) ship->speed.Load(entry.Object("speed"));
  if (entry.Has("damage")) ship->damage.Load(entry.Object("damage"));
  if (std::string bounty = entry.String("bounty", ""); !bounty.empty()) ship->bountyProfile = engine::Resources::TryLoad<BountyProfile>(bounty);
  ship->destroyOnDeath = false;
  // A plain ship is set to be disabled when it dies. Structures and worms are not, and neither
  // kind is set to be destroyed.
  ship->disableOnDeath = className == "SmartShip";
  // The exploder starts without a wreck. GenerateDestruction gives it one for ships assembled from
  // modules.
  root->AddComponent<SmartShipExploder>();
  // The frame, health ring and lead marker the turret view shows on every enemy.
  if (std::string cursor = entry.String("cursor", "Cursors/Enemy"); !cursor.empty())
    if (const CursorProfile* profile = engine::Resources::TryLoad<CursorProfile>(cursor))
      root->AddComponent<ObjectCursor>()->profile = profile;  // leads by the body's velocity
  if (className == "SmartStructure") root->AddComponent<StructureExplosion>();
  if (entry.Has("ram")) {
    engine::JsonReader ram = entry.Object("ram");
    auto* rammer = root->AddComponent<SmartOnCollision>();
    rammer->hitLayer = static_cast<uint32_t>(ram.Int("hitLayer", 1));
    rammer->damageLayer = static_cast<uint32_t>(ram.Int("damageLayer", 1));
    rammer->ship = ship;
  }
  if (std::string animator = entry.String("animator", ""); !animator.empty())
    root->AddComponent<engine::Animator>()->SetController(engine::Resources::TryLoad<engine::AnimatorController>(animator));
  return ship;
}

}  // namespace

// Builds the templates in order of need: turrets before the sets and weapon lists that name them,
// and the fixed prefabs last, since they mount copies of those turrets. Returns false when the
// asset can't be loaded; Init then still has to run before ships are generated, to give the
// templates their slots and materials.
bool EnemyGenerator::InitInstance() {
  instance_ = this;
  // Made before the catalogue is read, because SetColors uses it without a null test and must work
  // even when loading fails.
  myMaterial = engine::Material::Create("Standard", "EnemyShips");
  myMaterial->SetFloat("_Metallic", 0.4f);
  std::optional<nlohmann::json> json = engine::Resources::LoadJson(kPath);
  if (!json) {
    engine::Log::Error("The second campaign has no enemy generator catalogue at " + std::string(kPath));
    return false;
  }
  templates_ = engine::GameObject::Create("EnemyTemplates");
  // Whatever hangs under this holder is inactive in the scene, whatever its own switch says.
  // Templates therefore stay dormant, and a copy has to be placed under another parent, or none,
  // to come alive.
  templates_->SetActive(false);
  engine::JsonReader reader(*json, kPath);
  for (const engine::JsonReader& entry : reader.RequiredArray("bodies")) shipTemplates.push_back(BuildBody(templates_, entry));
  for (auto [field, type] : {std::pair{"front", &front}, std::pair{"middle", &middle}, std::pair{"back", &back}}) {
    std::vector<engine::JsonReader> entries = reader.RequiredArray(field);
    if (entries.empty()) reader.Fail(field, "must list at least one module");
    for (const engine::JsonReader& entry : entries)
      type->modules.push_back(BuildModule(templates_, entry)->GetComponent<EnemyModule>());
  }
  std::map<std::string, engine::GameObject*>& turrets = turrets_;
  for (const engine::JsonReader& entry : reader.Array("turrets")) {
    ShipWeaponData data = ReadShipWeapon(entry);
    engine::GameObject* root = engine::GameObject::Create("Turret." + data.name, templates_);
    // The place comes from the slot the turret is later mounted on, so an offset in the catalogue
    // entry must not be added to it.
    data.position = {0, 0, 0};
    AddShipWeapon(root, data, "C2.Turret.");
    // A later entry with the same name replaces the earlier one in the map, and the lists below
    // then find the later one.
    turrets[data.name] = root;
  }
  // Turns names into templates and fails on an unknown name instead of leaving it out. A name
  // listed twice is stored twice and weighs more in GetRandom: for A, A, B the odds of A are two
  // in three.
  auto list = [&](const engine::JsonReader& owner, const std::string& field, ObjectList& into) {
    for (const std::string& name : owner.Strings(field)) {
      auto found = turrets.find(name);
      if (found == turrets.end()) owner.Fail(field, "names no turret or weapon \"" + name + "\"");
      into.objects.push_back(found->second);
    }
  };
  for (const engine::JsonReader& entry : reader.RequiredArray("turretsProfiles")) {
    // The reference holds for this pass only, as the next emplace_back may move the vector's
    // contents.
    TurretsProfile& profile = turretsProfiles.emplace_back();
    profile.name = entry.String("name", "");
    list(entry, "large", profile.largeTurret);
    list(entry, "medium", profile.mediumTurret);
    list(entry, "small", profile.smallTurret);
  }
  if (turretsProfiles.empty()) reader.Fail("turretsProfiles", "must list at least one turret set");
  // Fixed weapons are optional: without this block the three lists stay empty and MountWeapons
  // leaves the weapon slots bare.
  if (reader.Has("weapons")) {
    engine::JsonReader weapons = reader.Object("weapons");
    list(weapons, "large", largeWeapon);
    list(weapons, "medium", mediumWeapon);
    list(weapons, "small", smallWeapon);
  }
  engine::JsonReader wreck = reader.RequiredObject("wreck");
  explosionTemplate = engine::GameObject::Create("Wreck", templates_);
  explosionTemplate->SetActive(false);  // copies wake when a wreck is first used, with its modules
  auto* explosion = explosionTemplate->AddComponent<SmartExplosion>();
  explosion->lifetime = wreck.Float("lifetime", 3);
  explosion->moduleExplosion = BuildEffect(templates_, "ModuleExplosion", wreck.Json().value("moduleExplosion", nlohmann::json::array()), 1.2f);
  explosion->shipExplosion = BuildEffect(templates_, "ShipExplosion", wreck.Json().value("shipExplosion", nlohmann::json::array()), 1.5f);
  explosion->dissolveMaterial = engine::Material::Create("Standard", "WreckDissolve");
  LoadPrefabs(reader);
  return true;
}

// The worm's head on its first cell: the mouth that casts the contact ray and the laser's ray,
// a skull that rolls at random while the laser is off, and the laser itself, which burns the
// module the worm clings to while the worm's attack has it firing.
void EnemyGenerator::AddWormHead(SmartWorm& worm, const engine::JsonReader& entry, float radius) {
  const std::string name = worm.gameObject()->name;
  // The head rides on the first cell, so that it goes when that cell bursts; it keeps the
  // worm's own scale, not the cell's.
  engine::GameObject* first = worm.listCollider.empty() || !worm.listCollider.front() ? worm.gameObject()
                                                                                       : worm.listCollider.front()->gameObject();
  engine::GameObject* head = engine::GameObject::Create("Head", first);
  if (first != worm.gameObject()) {
    // Cells are scaled evenly, so one axis is enough. With a cell radius of 1.5 the first cell has
    // scale 3, the head gets 1/3, and the two cancel out to 1. A scale of zero or less is left
    // alone to avoid a bad division.
    const float cellScale = first->transform().localScale().x;
    if (cellScale > 0) head->transform().SetLocalScale(engine::Vector3(1 / cellScale));
  }
  engine::GameObject* skull = engine::GameObject::Create("Skull", head);
  BuildParts("C2.Prefab." + name + ".Skull", entry.Json().value("skullParts", nlohmann::json::array()), skull);
  auto* roll = skull->AddComponent<RandomZRotation>();
  roll->maxAngle = entry.Float("rollAngle", roll->maxAngle);
  engine::GameObject* mouth = engine::GameObject::Create("Raycaster", head);
  // The first cell's sphere reaches out to radius, so the ray starts 0.4 in front of it and not
  // inside the worm's own collider. With radius 1 the mouth sits at 1.4. This works because the
  // head has been brought back to the worm's scale.
  mouth->transform().SetLocalPosition({0, 0, radius + 0.4f});
  worm.raycaster = &mouth->transform();

  engine::Color color{1, 0.3f, 0.85f, 1};
  // The colour set above stays when the key is absent; text that can't be read as a colour fails
  // the entry. The beam and the sparks share the result.
  if (entry.Has("beamColor") && !engine::Color::FromHex(entry.String("beamColor"), color)) entry.Fail("beamColor", "is not a colour (\"#RRGGBB\")");
  // The beam and the sparks are templates for the weapon to use, so they are kept under the
  // inactive holder and not on the head.
  engine::GameObject* beam = engine::GameObject::Create("WormBeam." + name, templates_);
  auto* line = beam->AddComponent<engine::LineRenderer>();
  line->widthMultiplier = entry.Float("beamWidth", 0.35f);
  line->SetColors(color, color);
  engine::GameObject* sparks = engine::GameObject::Create("WormBite." + name, templates_);
  auto* ps = sparks->AddComponent<engine::ParticleSystem>();
  ps->emission.rateOverTime = 40;
  ps->main.startLifetime = engine::MinMaxFloat{0.4f};
  ps->main.startSpeed = engine::MinMaxFloat{4.0f};
  ps->main.startSize = engine::MinMaxFloat{0.4f};
  ps->main.startColor = engine::MinMaxColor{color};

  auto* weapon = head->AddComponent<WormWeapon>();
  weapon->laserPrefab = beam;
  weapon->hitPrefab = sparks;
  weapon->raycaster = &mouth->transform();
  weapon->rayDistance = entry.Float("rayDistance", weapon->rayDistance);
  // Taken from the worm, so raycastMask has to be set before this method is called; LoadPrefabs
  // does so just before the call.
  weapon->hitMask = worm.raycastMask;
  weapon->zRotation = roll;
  weapon->headTransform = &head->transform();
}

// Fixed templates: a body, its model, its turrets on named places; a worm's cells in a row.
void EnemyGenerator::LoadPrefabs(const engine::JsonReader& reader) {
  for (const engine::JsonReader& entry : reader.Array("prefabs")) {
    std::string name = entry.RequiredString("name");
    SmartShip* ship = BuildBody(templates_, entry);
    // Replaces the "Body." name from BuildBody. AddWormHead reads this name to label the head's
    // model and its effects.
    ship->gameObject()->name = name;
    engine::GameObject* visual = BuildParts("C2.Prefab." + name, entry.Json().value("parts", nlohmann::json::array()), ship->gameObject());
    for (const engine::JsonReader& place : entry.Array("turrets")) {
      auto found = turrets_.find(place.RequiredString("turret"));
      if (found == turrets_.end()) place.Fail("turret", "names no turret");
      // Turrets are mounted on the template itself, so a copy of the prefab brings them along and
      // needs no call to MountWeapons.
      engine::GameObject* copy = engine::Instantiate(found->second, ship->transform(), false);
      copy->transform().SetLocalPosition(place.Vec3("position", {0, 0, 0}));
      copy->transform().SetLocalRotation(engine::Quat::Euler(place.Vec3("rotation", {0, 0, 0})));
    }
    if (auto* worm = dynamic_cast<SmartWorm*>(ship)) {
      int cells = entry.Int("cells", 10);
      if (cells < 1) entry.Fail("cells", "must be at least 1");
      float spacing = entry.Float("cellSpacing", 1.6f);
      float radius = entry.Float("cellRadius", 1);
      nlohmann::json cellParts = entry.Json().value("cellParts", nlohmann::json::array());
      for (int i = 0; i < cells; ++i) {
        engine::GameObject* cell = engine::GameObject::Create("Cell" + std::to_string(i), ship->gameObject());
        // The first cell sits at the worm's origin and the others trail behind it along negative
        // z.
        cell->transform().SetLocalPosition({0, 0, -spacing * static_cast<float>(i)});
        // Cells taper towards the tail to a little over half size. With radius 1 and 10 cells, the
        // first is 1, the sixth 0.75 and the last 0.55.
        float size = radius * (1.0f - 0.5f * static_cast<float>(i) / static_cast<float>(cells));
        // The scale is the cell's diameter: together with the collider's radius of 0.5 it gives a
        // sphere whose radius is size.
        cell->transform().SetLocalScale(engine::Vector3(size * 2));
        auto* collider = cell->AddComponent<engine::SphereCollider>();
        collider->SetRadius(0.5f);
        // One mesh is built on first use and shared by the cells of all worms; their sizes come
        // from the scale.
        static const auto cellMesh = std::make_shared<engine::Mesh>(engine::MeshPrimitives::Icosphere(2));
        cell->AddComponent<engine::MeshFilter>()->SetSharedMesh(cellMesh);
        cell->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create("Standard", "WormCell"));
        worm->listCollider.emplace_back(collider);
      }
      (void)cellParts;
      worm->raycastDistance = entry.Float("raycastDistance", 2);
      // The default of -1 becomes a mask with all 32 bits set, so the ray tests every layer.
      worm->raycastMask = static_cast<uint32_t>(entry.Int("raycastMask", -1));
      AddWormHead(*worm, entry, radius);
      worm->explosionPrefab = BuildEffect(templates_, "WormCellExplosion." + name,
                                          entry.Json().value("cellExplosion", nlohmann::json::array()), 1.0f);
      worm->explosionSize = entry.Float("explosionSize", 2);
    }
    if (auto* structure = dynamic_cast<SmartStructure*>(ship)) {
      structure->disableDistance = entry.Float("disableDistance", 300);
      if (auto* sequence = ship->GetComponent<StructureExplosion>()) {
        nlohmann::json boom = entry.Json().value("explosion", nlohmann::json::array());
        // The three effects are built from the same parts and differ in how long they are shown:
        // 1.5 seconds for the main one, 1 second for the others.
        sequence->mainExplosionPrefab = BuildEffect(templates_, "StructureMain." + name, boom, 1.5f);
        sequence->secondaryExplosionPrefab = BuildEffect(templates_, "StructureSecondary." + name, boom, 1.0f);
        sequence->explosionPrefab = BuildEffect(templates_, "StructurePart." + name, boom, 1.0f);
      }
      // Comes after BuildBody has added the StructureExplosion, which receives one box for each
      // hull part here.
      DressStructure(*ship, visual);
    }
    float capsule = entry.Float("capsuleLength", 0);
    // Without a positive length no capsule is added. A worm can do without one, since its cells
    // carry their own sphere colliders.
    if (capsule > 0) ApplyCollider(*ship->transform(), capsule);
    // Names are not checked for duplicates; CopyPrefab returns the first match.
    prefabs.emplace_back(name, ship->gameObject());
  }
}

// Needs the templates and myMaterial from InitInstance, and has to run before the first ship is
// generated.
void EnemyGenerator::Init() {
  accentMaterial = engine::Material::Create("Standard", "EnemyAccent");
  accentMaterial->EnableKeyword("_EMISSION");
  for (ModuleType* type : {&front, &middle, &back})
    for (EnemyModule* module : type->modules) {
      module->CanRandom = true;
      // The templates need their slots too, because the draws for a turret or a hangar test the
      // template before it is copied.
      module->GetSlots();
      module->ApplyMaterial(myMaterial);
      // ApplyMaterial has skipped the trim, which gets the second shared material here. As both
      // are shared, SetColors recolours the modules without visiting them.
      for (engine::MeshRenderer* renderer : module->GetComponentsInChildren<engine::MeshRenderer>(true))
        if (StartsWith(renderer->gameObject()->name, kAccent)) renderer->SetSharedMaterial(accentMaterial);
    }
  for (const TurretsProfile& profile : turretsProfiles)
    for (const ObjectList* list : {&profile.largeTurret, &profile.mediumTurret, &profile.smallTurret}) list->SetMaterial(myMaterial);
  for (const ObjectList* list : {&largeWeapon, &mediumWeapon, &smallWeapon}) list->SetMaterial(myMaterial);
}

void EnemyGenerator::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

// Seeds the generator first, then refills the three draw lists so that nothing drawn earlier
// affects the result, then draws the turret set. The same seed followed by the same calls in the
// same order gives the same ships, provided nothing else draws from the generator in between.
void EnemyGenerator::SetSeed(int seed) {
  engine::Random::InitState(static_cast<std::uint32_t>(seed));
  front.ResetRandom();
  middle.ResetRandom();
  back.ResetRandom();
  // This points into the vector, so turretsProfiles must not grow while the selection is in use.
  // With no sets it is null, and turret slots stay empty.
  selectedTurretsProfile = turretsProfiles.empty()
                               ? nullptr
                               : &turretsProfiles[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(turretsProfiles.size())))];
}

void EnemyGenerator::SetColors(const engine::Color& main, const engine::Color& secondary) {
  MainColor = main;
  SecondaryColor = secondary;
  // The renderer tints a material's "_Color" by its "_MainColor": the colours go into the
  // second alone, or they would come out squared.
  myMaterial->SetColor("_MainColor", main);
  myMaterial->SetColor("_SecondaryColor", secondary);
  if (accentMaterial) {
    // Trim uses the secondary colour as its main one and glows at 60 percent of it: a red of 1
    // gives an emission of 0.6.
    accentMaterial->SetColor("_MainColor", secondary);
    accentMaterial->SetColor("_EmissionColor", secondary * 0.6f);
  }
  // New wrecks are copied from this template in GenerateDestruction, so the colours are set on it
  // as well.
  if (explosionTemplate)
    if (auto* explosion = explosionTemplate->GetComponent<SmartExplosion>()) explosion->SetColors(main, secondary);
}

// [SECTION] Generating

SmartShip* EnemyGenerator::NewBody(EOwner shipType) {
  for (SmartShip* body : shipTemplates)
    if (body->shipType == shipType) {
      engine::GameObject* copy = engine::Instantiate(body->gameObject(), nullptr, false);
      // The copy has no parent and so has left the inactive holder. It is switched off to keep a
      // half-built ship out of the scene, and the generating methods return it in that state for
      // the caller to switch on.
      copy->SetActive(false);
      copy->name = body->gameObject()->name;
      return copy->GetComponent<SmartShip>();
    }
  engine::Log::Error("The enemy generator has no ship body of this kind");
  return nullptr;
}

// A null pick gives null, so an empty module list makes the ship shorter instead of stopping the
// build. The module's position is left for Layout, which knows the full length.
EnemyModule* EnemyGenerator::Attach(SmartShip& ship, EnemyModule* pick) {
  if (!pick) return nullptr;
  engine::GameObject* copy = engine::Instantiate(pick->gameObject(), ship.transform(), false);
  copy->name = pick->gameObject()->name;
  copy->transform().SetLocalRotation(engine::Quat::Identity);
  if (!copy->activeSelf()) copy->SetActive(true);
  auto* module = copy->GetComponent<EnemyModule>();
  module->GetSlots();
  return module;
}

// Places the modules nose to tail along z, centred on the ship's origin. The total must be the sum
// of their lengths, or the ship sits off centre and the capsule doesn't fit it.
void EnemyGenerator::Layout(SmartShip& ship, const std::vector<EnemyModule*>& layout, float total, float size) {
  // The cursor is the front edge of the next module. For lengths 2, 3 and 2 it starts at 3.5, and
  // the centres come out at 2.5, 0 and -2.5.
  float cursor = total / 2;
  for (EnemyModule* module : layout) {
    module->transform()->SetLocalPosition({0, 0, cursor - module->Length() / 2});
    cursor -= module->Length();
  }
  ship.transform()->SetLocalScale(engine::Vector3(size));
  ApplyCollider(*ship.transform(), total);
  // Comes last because the wreck copies the modules' final places and the ship's scale. Weapons
  // are mounted by a separate call, so the wreck gets bare modules.
  GenerateDestruction(ship);
}

SmartShip* EnemyGenerator::GenerateShip(EOwner shipType, int sections, float size, bool needTurrets) {
  SmartShip* ship = NewBody(shipType);
  if (!ship) return nullptr;
  std::vector<EnemyModule*> layout;
  EnemyModule* first = Attach(*ship, front.GetRandomOnce());
  int turrets = first ? first->TurretsCount() : 0;
  float total = first ? first->Length() : 0;
  if (first) layout.push_back(first);
  // Sections counts the middle modules alone; with zero the ship is just a front and a back.
  for (int i = 0; i < sections; ++i)
    if (EnemyModule* module = Attach(*ship, middle.GetLimitedRandom())) {
      turrets += module->TurretsCount();
      layout.push_back(module);
      total += module->Length();
    }
  // The back is drawn last, when the turret count of the rest is known. If that is zero and
  // turrets are needed, it is drawn from the backs that have one; should none exist, the ship
  // still goes without.
  EnemyModule* last = Attach(*ship, turrets == 0 && needTurrets ? back.GetRandomWithTurret() : back.GetRandomOnce());
  if (last) {
    layout.push_back(last);
    total += last->Length();
  }
  Layout(*ship, layout, total, size);
  return ship;
}

SmartShip* EnemyGenerator::GenerateCarrier(EOwner shipType, int sections, float size) {
  SmartShip* ship = NewBody(shipType);
  if (!ship) return nullptr;
  std::vector<EnemyModule*> layout;
  int hangars = 0, turrets = 0;
  float total = 0;
  // The middle comes first here, since its hangars and turrets decide what the two ends have to
  // supply.
  for (int i = 0; i < sections; ++i)
    if (EnemyModule* module = Attach(*ship, middle.GetLimitedRandom())) {
      hangars += module->HangarsCount();
      turrets += module->TurretsCount();
      layout.push_back(module);
      total += module->Length();
    }
  // With no hangar in the middle, the front is drawn from those that have one. Its turrets join
  // the count before the back is chosen.
  if (EnemyModule* first = Attach(*ship, hangars > 0 ? front.GetRandomOnce() : front.GetRandomHangar())) {
    turrets += first->TurretsCount();
    // The middle modules are already listed, so the front goes in ahead of them; Layout reads the
    // list from nose to tail.
    layout.insert(layout.begin(), first);
    total += first->Length();
  }
  if (EnemyModule* last = Attach(*ship, turrets > 0 ? back.GetRandomOnce() : back.GetRandomWithTurret())) {
    layout.push_back(last);
    total += last->Length();
  }
  Layout(*ship, layout, total, size);
  return ship;
}

SmartShip* EnemyGenerator::CopyPrefab(const std::string& name) {
  for (auto& [key, prefab] : prefabs)
    if (key == name) {
      engine::GameObject* copy = engine::Instantiate(prefab, nullptr, false);
      copy->SetActive(false);
      copy->name = name;
      auto* ship = copy->GetComponent<SmartShip>();
      if (ship) {
        // The template's turrets came along with the copy, so the weapons can be set up at once. A
        // generated ship gets this call at the end of MountWeapons.
        ship->InitPrefabWeapons();
        ship->ApplyMaterial(myMaterial);
      }
      return ship;
    }
  // An unknown name is logged and gives null, which the caller has to expect.
  engine::Log::Error("The enemy generator has no template \"" + name + "\"");
  return nullptr;
}

void EnemyGenerator::MountWeapons(SmartShip& ship) {
  for (int i = 0; i < ship.transform()->childCount(); ++i)
    if (auto* module = ship.transform()->GetChild(i)->gameObject()->GetComponent<EnemyModule>()) MountWeapons(*module);
  // Runs after all modules have been filled, so that the ship's weapon set-up finds every mounted
  // copy.
  ship.InitPrefabWeapons();
}

void EnemyGenerator::MountWeapons(EnemyModule& module) {
  auto mount = [](const std::vector<engine::Ref<engine::Transform>>& slots, const ObjectList* list) {
    for (const auto& slot : slots) {
      // Each slot makes its own draw, so equal slots on one ship can carry different weapons. The
      // draw comes before the slot is tested, so a lost slot doesn't shift the random sequence for
      // those after it.
      engine::GameObject* pick = list ? list->GetRandom() : nullptr;
      if (!pick || !slot) continue;
      engine::GameObject* copy = engine::Instantiate(pick, slot.Get(), false);
      copy->transform().SetLocalPosition({0, 0, 0});
      copy->transform().SetLocalRotation(engine::Quat::Identity);
      copy->SetActive(true);
    }
  };
  // Turrets come from the set chosen in SetSeed, so ships made under one seed share a style.
  // Without a set the turret slots stay bare, but the weapon slots are still filled.
  const TurretsProfile* profile = selectedTurretsProfile;
  mount(module.largeTurretSlots, profile ? &profile->largeTurret : nullptr);
  mount(module.mediumTurretSlots, profile ? &profile->mediumTurret : nullptr);
  mount(module.smallTurretSlots, profile ? &profile->smallTurret : nullptr);
  mount(module.largeWeaponSlots, &largeWeapon);
  mount(module.mediumWeaponSlots, &mediumWeapon);
  mount(module.smallWeaponSlots, &smallWeapon);
}

void EnemyGenerator::GenerateDestruction(SmartShip& ship) {
  if (!explosionTemplate) return;
  // The wreck has no parent, so it isn't tied to the ship's own object, and it stays switched off
  // until it is used.
  engine::GameObject* wreck = engine::Instantiate(explosionTemplate, nullptr, false);
  wreck->SetActive(false);
  wreck->name = "Wreck." + ship.gameObject()->name;
  for (int i = 0; i < ship.transform()->childCount(); ++i) {
    engine::Transform* child = ship.transform()->GetChild(i);
    // Children that are not modules have no place in the wreck.
    if (!child->gameObject()->GetComponent<EnemyModule>()) continue;
    engine::GameObject* copy = engine::Instantiate(child->gameObject(), &wreck->transform(), false);
    copy->transform().SetLocalPosition(child->localPosition());
    copy->transform().SetLocalRotation(child->localRotation());
  }
  // A wreck's modules carry no flames or other effects of the living ship.
  std::vector<engine::Ref<engine::GameObject>> effects;
  for (engine::ParticleSystem* effect : wreck->GetComponentsInChildren<engine::ParticleSystem>(true))
    effects.emplace_back(effect->gameObject());
  // The effects were gathered as references first, because destroying one can take nested ones
  // with it. Those references then give null and are skipped.
  for (const auto& effect : effects)
    if (engine::GameObject* object = effect.Get()) engine::DestroyImmediate(object);
  // With the ship's scale, the copied local positions put the pieces where the living ship's
  // modules were. Layout must have set that scale already.
  wreck->transform().SetLocalScale(ship.transform()->localScale());
  if (auto* exploder = ship.GetComponent<SmartShipExploder>()) exploder->shipPrefab = wreck;
}

void EnemyGenerator::ApplyCollider(engine::Transform& ship, float length) {
  auto* capsule = ship.gameObject()->AddComponent<engine::CapsuleCollider>();
  // Direction 2 is the z axis, along which Layout lines up the modules. Radius and height are in
  // the ship's local units and grow with its scale: at size 2, a length of 7 becomes 14 and the
  // radius 1.4.
  capsule->SetDirection(2);
  capsule->SetRadius(0.7f);
  capsule->SetHeight(length);
}

}  // namespace spacetd
