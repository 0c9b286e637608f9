// ScriptableModulesShop: reading the catalogue and building its module templates.
#include "campaign2/ScriptableModulesShop.h"

#include <algorithm>

#include "campaign2/AlphanumericComparer.h"
#include "campaign2/ShipModule.h"
#include "campaign2/TurretSpot.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefabs.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/ParticleSystem.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

namespace {

// Turns the JSON catalogue into checked definitions and, on demand, into inactive module
// templates. Load reads each entry through the Read helpers, which fail on the offending field,
// and then checks the starting ship against the finished list. Init builds one template per
// definition, so Load has to come first, and the lookups go through Init each time. The sorted
// order is also the numbering behind the one-character codes, so it ties module names to saved or
// typed codes.
EModuleType ReadType(const engine::JsonReader& reader) {
  std::string text = reader.RequiredString("type");
  if (text == "Forward") return EModuleType::Forward;
  if (text == "Middle") return EModuleType::Middle;
  if (text == "Back") return EModuleType::Back;
  reader.Fail("type", "is not Forward, Middle or Back");
}

ETurretPrefab ReadSize(const engine::JsonReader& reader) {
  std::string text = reader.String("size", "Small");
  if (text == "Small") return ETurretPrefab::Small;
  if (text == "Medium") return ETurretPrefab::Medium;
  if (text == "Large") return ETurretPrefab::Large;
  reader.Fail("size", "is not Small, Medium or Large");
}

EEnemySide ReadSide(const engine::JsonReader& reader) {
  // The position in this table is cast straight to EEnemySide, so the order must match the enum
  // and the loop's 7 must match the table's length: "Top" is found at 5.
  static const char* const names[] = {"None", "Left", "Right", "ForwardAngle", "UpAngle", "Top", "Bottom"};
  std::string text = reader.String("side", "None");
  for (int i = 0; i < 7; ++i)
    if (text == names[i]) return static_cast<EEnemySide>(i);
  reader.Fail("side", "is not a side of the ship");
}

EnergyDistribution ReadEnergy(const engine::JsonReader& reader, const std::string& field) {
  if (!reader.Has(field)) return {};
  std::vector<float> values = reader.Floats(field);
  if (values.size() != 4) reader.Fail(field, "needs four numbers: damage, repair, cooling, variable");
  // Written as a negated comparison so that NaN, for which >= is false, is refused as well.
  for (float value : values)
    if (!(value >= 0)) reader.Fail(field, "must not be negative");
  return {values[0], values[1], values[2], values[3]};
}

ModuleData ReadModule(const engine::JsonReader& reader) {
  ModuleData data;
  data.name = reader.RequiredString("name");
  data.type = ReadType(reader);
  data.length = reader.Float("length", data.length);
  if (!(data.length > 0)) reader.Fail("length", "must be above 0");
  data.credits = reader.Int("credits", data.credits);
  data.crystals = reader.Int("crystals", data.crystals);
  if (data.credits < 0 || data.crystals < 0) reader.Fail("credits", "prices must not be negative");
  data.model = reader.String("model", "");
  data.icon = reader.String("icon", "");
  if (reader.Has("hull")) data.hull.Load(reader.Object("hull"));
  data.energy = ReadEnergy(reader, "energy");
  // Both dates are required once the block is present. Without it shopDates stays empty and
  // BuildTemplate sets no date window.
  if (reader.Has("visibleInShop")) {
    engine::JsonReader dates = reader.Object("visibleInShop");
    data.shopDates = std::make_pair(dates.RequiredString("start"), dates.RequiredString("end"));
  }
  // The default depth follows the module's length: with length 12 and no collider given, the box
  // is 6 by 4 by 12, not the 15 deep one of ModuleData.
  data.collider = reader.Vec3("collider", {6, 4, data.length});
  for (const engine::JsonReader& entry : reader.Array("engines")) data.engines.push_back(entry.Vec3("position", {0, 0, 0}));
  for (const engine::JsonReader& entry : reader.Array("spots")) {
    ModuleSpotData spot;
    spot.position = entry.Vec3("position", spot.position);
    spot.rotation = entry.Vec3("rotation", spot.rotation);
    spot.size = ReadSize(entry);
    spot.side = ReadSide(entry);
    spot.maxAngle = entry.Float("maxAngle", spot.maxAngle);
    data.spots.push_back(spot);
  }
  return data;
}

}  // namespace

const std::string& ScriptableModulesShop::CharCodes() {
  // A character's index is its value: "9" is 9, "a" is 10 and "v" is 31. Load takes its limit per
  // kind from the length and GetModuleByCode looks characters up here, so a new order would change
  // what existing codes mean.
  static const std::string codes = "0123456789abcdefghijklmnopqrstuv";
  return codes;
}

void ScriptableModulesShop::Load(const engine::JsonReader& reader) {
  definitions.clear();
  // Indexed by EModuleType, so the kinds must have values from 0 to 2. The count is raised before
  // it is compared: the 32nd module of a kind passes and the 33rd fails.
  int perKind[3] = {0, 0, 0};
  for (const engine::JsonReader& entry : reader.RequiredArray("modules")) {
    ModuleData data = ReadModule(entry);
    // Names must be unique because the starting ship and GetModuleByName find a module by name
    // alone and take the first match.
    for (const ModuleData& other : definitions)
      if (other.name == data.name) entry.Fail("name", "\"" + data.name + "\" is used twice");
    // One character codes a module's place among its kind: 32 of a kind at most.
    if (++perKind[static_cast<int>(data.type)] > static_cast<int>(CharCodes().size()))
      entry.Fail("type", "more modules of this kind than the ship codes can tell apart");
    definitions.push_back(std::move(data));
  }
  engine::JsonReader start = reader.RequiredObject("ship");
  ship.modules = start.Strings("modules");
  ship.turrets = start.Strings("turrets");
  ship.baseDistribution = ReadEnergy(start, "baseDistribution");
  ship.maxModules = start.Int("maxModules", ship.maxModules);
  if (ship.modules.size() < 2) start.Fail("modules", "needs a front and a back module at least");
  EnergyDistribution total = ship.baseDistribution;
  for (const std::string& name : ship.modules) {
    auto found = std::find_if(definitions.begin(), definitions.end(), [&name](const ModuleData& d) { return d.name == name; });
    if (found == definitions.end()) start.Fail("modules", "names \"" + name + "\", which the catalogue lacks");
    total.Add(found->energy);
  }
  // The power split's bars and sliders are scaled by the longest channel.
  if (!(total.MaxPower() > 0)) start.Fail("baseDistribution", "with the starting modules gives a maxPower of 0");
}

void ScriptableModulesShop::Init() {
  // all_of is true for an empty list, so initiated_ is needed to make the first call build. Later
  // a single dead reference rebuilds the whole set, so callers should ask again instead of keeping
  // ShipModule pointers.
  bool whole = std::all_of(templates_.begin(), templates_.end(), [](const engine::Ref<ShipModule>& t) { return t.Get(); });
  if (initiated_ && whole) return;
  initiated_ = true;
  templates_.clear();
  for (const ModuleData& data : definitions) {
    engine::GameObject* root = engine::Prefabs::BuildTemplate([this, &data] { return BuildTemplate(data); });
    templates_.emplace_back(root->GetComponent<ShipModule>());
  }
}

std::vector<ShipModule*> ScriptableModulesShop::Modules() {
  Init();
  std::vector<ShipModule*> modules;
  for (const auto& entry : templates_) modules.push_back(entry.Get());
  return modules;
}

namespace {

// An engine's flame: a glowing core and a stream of exhaust sparks blowing back along the ship.
void BuildEngine(engine::GameObject* module, const engine::Vector3& position, int number) {
  engine::GameObject* engine = engine::GameObject::Create("Engine " + std::to_string(number), module);
  engine->transform().SetLocalPosition(position);
  // Half a turn about the vertical axis points the flame and the spark cone at the module's back.
  engine->transform().SetLocalRotation(engine::Quat::Euler(0, 180, 0));
  engine::ModelLibrary::Build("C2EngineFlame", engine);
  auto* particles = engine->AddComponent<engine::ParticleSystem>();
  particles->main.startLifetime = engine::MinMaxFloat(0.35f, 0.6f);
  particles->main.startSpeed = engine::MinMaxFloat(14.0f, 20.0f);
  particles->main.startSize = engine::MinMaxFloat(0.5f, 0.9f);
  particles->main.startColor = engine::MinMaxColor(engine::Color(0.45f, 0.8f, 1, 1), engine::Color(0.8f, 0.95f, 1, 1));
  // At 60 sparks a second, each living at most 0.6 seconds, about 36 are alive at once, well under
  // this cap.
  particles->main.maxParticles = 120;
  particles->emission.rateOverTime = 60;
  particles->shape.shapeType = engine::EParticleShape::Cone;
  particles->shape.radius = 0.6f;
  particles->shape.angle = 6;
  particles->renderer.renderMode = engine::EParticleRenderMode::Stretch;
}

}  // namespace

engine::GameObject* ScriptableModulesShop::BuildTemplate(const ModuleData& data) const {
  engine::GameObject* root = engine::GameObject::Create(data.name);
  // Switched off before any component is added, so the template itself stays dormant. PlaceNewDemo
  // switches its copies on.
  root->SetActive(false);
  auto* hullCollider = root->AddComponent<engine::BoxCollider>();
  hullCollider->SetSize(data.collider);
  auto* module = root->AddComponent<ShipModule>();
  module->length = data.length;
  module->credits = data.credits;
  module->crystals = data.crystals;
  module->icon = data.icon;
  module->moduleType = data.type;
  module->hull = data.hull;
  module->energyDistribution = data.energy;
  if (data.shopDates) {
    auto window = std::make_shared<ActivatorDateBetween>();
    window->startDateInclude = data.shopDates->first;
    window->endDateInclude = data.shopDates->second;
    module->visibleInShop = window;
  }
  // With no model name, or when the library returns nothing, listMeshes stays empty and the module
  // still gets its collider, engines and spots.
  if (!data.model.empty())
    if (engine::GameObject* visual = engine::ModelLibrary::Build(data.model, root))
      for (engine::MeshRenderer* mesh : visual->GetComponentsInChildren<engine::MeshRenderer>(true))
        module->listMeshes.emplace_back(mesh);
  for (size_t i = 0; i < data.engines.size(); ++i) BuildEngine(root, data.engines[i], static_cast<int>(i) + 1);
  for (size_t i = 0; i < data.spots.size(); ++i) {
    engine::GameObject* spotObject = engine::GameObject::Create("Spot " + std::to_string(i + 1), root);
    spotObject->transform().SetLocalPosition(data.spots[i].position);
    spotObject->transform().SetLocalRotation(engine::Quat::Euler(data.spots[i].rotation));
    auto* spot = spotObject->AddComponent<TurretSpot>();
    spot->prefabType = data.spots[i].size;
    spot->targetSide = data.spots[i].side;
    spot->maxAngle = data.spots[i].maxAngle;
    module->listSpots.emplace_back(spot);
  }
  return root;
}

std::vector<ShipModule*> ScriptableModulesShop::SortedModules() {
  std::vector<ShipModule*> sorted = Modules();
  const auto& byName = AlphanumericComparers::ShipModuleByName();
  // The sort is stable, so names the comparer holds equal keep the asset's order and their ranks
  // do not change from call to call.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&byName](const ShipModule* a, const ShipModule* b) { return byName.Compare(a, b) < 0; });
  return sorted;
}

ShipModule* ScriptableModulesShop::GetModuleByName(const std::string& name) {
  for (ShipModule* module : Modules())
    if (module->gameObject()->name == name) return module;
  return nullptr;
}

// The code is a rank among modules of one kind in sorted order. With Bow1, Bow2 and Hold1, code
// "1" and kind Forward, Bow1 is counted as 0 and Bow2 matches at 1. A character outside the
// alphabet, or a rank past the last module, gives null. Adding a module whose name sorts earlier
// shifts the codes after it.
ShipModule* ScriptableModulesShop::GetModuleByCode(EModuleType kind, char code) {
  size_t rank = CharCodes().find(code);
  if (rank == std::string::npos) return nullptr;
  size_t count = 0;
  for (ShipModule* module : SortedModules()) {
    if (module->moduleType != kind) continue;
    if (count++ == rank) return module;
  }
  return nullptr;
}

}  // namespace spacetd
