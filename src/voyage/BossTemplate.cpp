// BossContent.
#include "voyage/BossTemplate.h"

#include "core/BossModuleFilter.h"
#include "core/TurretFilter.h"
#include "enemies/BotWeapon.h"
#include "enemies/ShipPrefab.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"
#include "voyage/ScriptableSpeech.h"
#include "voyage/NetShipV2.h"

namespace spacetd {

namespace {

// Reads a boss description from JSON and assembles the object tree that serves as the boss's
// template. Load stores and checks the settings; Template later calls Build once and keeps the
// result, so Load has to come first. In the tree, Forward carries Roll, and Roll carries both the
// riding point and the Floating node with the modules below it, which lets AuroraBossFly move each
// layer on its own. The lists filled in Build are what AuroraBossShip and BossModule work from
// during the fight.
engine::GameObject* Child(const std::string& name, engine::GameObject* parent, const engine::Vector3& at = {0, 0, 0}) {
  engine::GameObject* child = engine::GameObject::Create(name, parent);
  child->transform().SetLocalPosition(at);
  return child;
}

/// Builds designer parts under `parent` as the model `modelName`.
void AddParts(const std::string& modelName, const nlohmann::json& parts, engine::GameObject* parent) {
  // With no parts, or when the model cannot be registered, nothing is drawn; a module then still
  // has its colliders and can be hit.
  if (parts.empty() || !engine::ModelLibrary::Register(modelName, nlohmann::json{{"parts", parts}})) return;
  engine::ModelLibrary::Build(modelName, parent);
}

nlohmann::json TurretHead() {
  return nlohmann::json::array({{{"name", "Base"}, {"mesh", "Cylinder"}, {"scale", {2.2, 0.6, 2.2}}, {"color", "#4A4F5C"}}});
}
nlohmann::json TurretBarrel() {
  // The capsule is longest along y, and the quarter turn about x lays it along z, the axis on
  // which Build places the muzzle.
  return nlohmann::json::array({{{"name", "Gun"}, {"mesh", "Capsule"}, {"position", {0, 0, 1.4}}, {"rotation", {90, 0, 0}},
                                 {"scale", {0.6, 1.6, 0.6}}, {"color", "#B03A2E"}}});
}

}  // namespace

// Most settings pass their present value as the fallback, so a key left out keeps its default. The
// module list is different: it is required and replaces whatever was loaded before.
void BossContent::Load(const engine::JsonReader& reader) {
  bossName = reader.String("name", bossName);
  damage = reader.Float("damage", damage);
  projectileFrom = reader.String("projectileFrom");
  if (std::string path = reader.String("speech"); !path.empty()) {
    speech = engine::Resources::TryLoad<ScriptableSpeech>(path);
    // Having no speech is allowed; a path that leads to none is reported, so a misspelt name does
    // not pass as silence.
    if (!speech) reader.Fail("speech", "names no speech \"" + path + "\"");
  }
  if (reader.Has("flight")) {
    engine::JsonReader f = reader.Object("flight");
    flight.bossSpeed = f.Float("bossSpeed", flight.bossSpeed);
    flight.forwardSpeed = f.Float("forwardSpeed", flight.forwardSpeed);
    flight.distanceForward = f.Float("distanceForward", flight.distanceForward);
    flight.minForwardTime = f.Float("minForwardTime", flight.minForwardTime);
    flight.maxForwardTime = f.Float("maxForwardTime", flight.maxForwardTime);
    flight.angleSpeed = f.Float("angleSpeed", flight.angleSpeed);
    flight.chanceToRotate = f.Float("chanceToRotate", flight.chanceToRotate);
    flight.minRotateTime = f.Float("minRotateTime", flight.minRotateTime);
    flight.maxRotateTime = f.Float("maxRotateTime", flight.maxRotateTime);
    flight.maxRange = f.Float("maxRange", flight.maxRange);
    flight.floatSpeed = f.Float("floatSpeed", flight.floatSpeed);
    // Local to the Roll node, so a roll swings it to the opposite side of the boss.
    flight.playerTarget = f.Vec3("playerTarget", flight.playerTarget);
  }
  if (reader.Has("turret")) {
    engine::JsonReader t = reader.Object("turret");
    turret.damageMultiplier = t.Float("damageMultiplier", turret.damageMultiplier);
    turret.accuracy = t.Float("accuracy", turret.accuracy);
    turret.shootsAmount = t.Int("shootsAmount", turret.shootsAmount);
    // Zero is accepted; a negative count is reported under the turret's own key.
    if (turret.shootsAmount < 0) t.Fail("shootsAmount", "must be 0 or more");
    turret.fireDelay = t.Float("fireDelay", turret.fireDelay);
    turret.reloadDelay = t.Float("reloadDelay", turret.reloadDelay);
    turret.addRandomDelay = t.Float("addRandomDelay", turret.addRandomDelay);
    turret.targetAngleToShoot = t.Float("targetAngleToShoot", turret.targetAngleToShoot);
    turret.ammoSpeed = t.Float("ammoSpeed", turret.ammoSpeed);
    turret.ammoLifetime = t.Float("ammoLifetime", turret.ammoLifetime);
    turret.raycastDelay = t.Float("raycastDelay", turret.raycastDelay);
    turret.hitDistance = t.Float("hitDistance", turret.hitDistance);
    turret.rotateSpeed = t.Float("rotateSpeed", turret.rotateSpeed);
    turret.maxAngleX = t.Float("maxAngleX", turret.maxAngleX);
    turret.minAngleX = t.Float("minAngleX", turret.minAngleX);
    turret.limitAngleY = t.Bool("limitAngleY", turret.limitAngleY);
    turret.maxAngleY = t.Float("maxAngleY", turret.maxAngleY);
    turret.shotSound = t.String("shotSound");
  }
  modules.clear();
  for (const engine::JsonReader& m : reader.RequiredArray("modules")) {
    Module module;
    // The list's size before the insertion gives the number, so an unnamed first entry becomes
    // "Module 1". The name also goes into the model's name in Build.
    module.name = m.String("name", "Module " + std::to_string(modules.size() + 1));
    module.health = m.Float("health", module.health);
    // A module starting without health would count as destroyed from the beginning, and hits on it
    // would be ignored. The negated test also catches a value that is not a number.
    if (!(module.health > 0)) m.Fail("health", "must be above 0");
    module.position = m.Vec3("position", module.position);
    if (m.Has("parts")) module.parts = m.Json().at("parts");
    for (const engine::JsonReader& c : m.Array("colliders")) module.colliders.push_back({c.Vec3("center", {0, 0, 0}), c.Vec3("size", {1, 1, 1})});
    // Hits reach a module through its colliders alone. One without any could never be destroyed,
    // and the boss dies only when no module is left alive.
    if (module.colliders.empty()) m.Fail("colliders", "a module needs a collider to be hit");
    module.explosionBox = m.Vec3("explosionBox", module.explosionBox);
    int type = m.Int("explosionType", 1);
    // The range is checked before the cast, because a cast alone would accept any number as an
    // explosion type. Zero turns the module's explosions off.
    if (type < 0 || type > 3) m.Fail("explosionType", "is not none, small, spikes or sparkles (0-3)");
    module.explosionType = static_cast<ESmallExplosion>(type);
    for (const engine::JsonReader& at : m.Array("turrets")) {
      std::vector<float> v = at.Json().get<std::vector<float>>();
      // Exactly three coordinates are expected, because the next line reads indexes 0 to 2.
      if (v.size() != 3) at.Fail("a turret's place needs three numbers");
      module.turrets.emplace_back(v[0], v[1], v[2]);
    }
    module.filter = m.String("filter");
    if (!module.filter.empty()) {
      // Loaded here just to report a wrong path early; the result is dropped and Build loads the
      // filter again for the module.
      auto filter = std::dynamic_pointer_cast<BossModuleFilter>(TurretFilter::LoadFilter(module.filter));
      if (!filter) m.Fail("filter", "names no boss module filter at " + module.filter);
    }
    modules.push_back(std::move(module));
  }
  if (modules.empty()) reader.Fail("modules", "a boss needs at least one module");
  // An index is the module's identity on the network, and ReceiveModuleExplosion refuses 64 and
  // above. A module beyond the limit could not be announced as destroyed.
  if (modules.size() > static_cast<size_t>(AuroraBossShip::kMaxModules)) reader.Fail("modules", "too many modules");
}

// Built on the first call and reused afterwards, so settings loaded later do not change an
// existing template.
engine::GameObject* BossContent::Template() const {
  if (!template_) template_ = engine::Prefabs::BuildTemplate([this] { return Build(); });
  return template_.Get();
}

engine::GameObject* BossContent::Build() const {
  engine::GameObject* root = engine::GameObject::Create("VoyageBoss " + bossName);
  // Kept inactive while it is assembled: AuroraBossShip builds its collider map from listModules
  // in Awake, and that list is still empty at this point.
  root->SetActive(false);
  root->SetTag(ShipPrefab::kEnemyTag);
  root->SetLayer(ShipPrefab::kEnemyLayer);
  auto* body = root->AddComponent<engine::Rigidbody>();
  // The flight sets the position directly, so physics forces must not push the body as well.
  body->isKinematic = true;

  engine::GameObject* forward = Child("Forward", root);
  engine::GameObject* roll = Child("Roll", forward);
  // Placed under Roll but beside Floating: the riding point turns over with the boss, yet does not
  // bob with the modules, which keeps the shared ship's ride steadier.
  engine::GameObject* riding = Child("PlayerTarget", roll, flight.playerTarget);
  engine::GameObject* floating = Child("Floating", roll);

  auto* boss = root->AddComponent<AuroraBossShip>();
  boss->shipType = EOwner::Boss;
  boss->scores = 0;
  boss->speedAtStart = false;
  // Death deactivates the boss and keeps the object, so it can be enabled again. The boss step's
  // loop ends on that deactivation.
  boss->destroyOnDeath = false;
  boss->disableOnDeath = true;
  boss->damage.value = damage;
  boss->speech = speech;

  engine::GameObject* bullet = nullptr;
  engine::GameObject* hit = nullptr;
  // The projectile and its hit effect are borrowed from an ordinary ship's weapon. If the name,
  // the ship or its weapon is missing, both stay null and the boss is still built, with a warning
  // in the log.
  if (!projectileFrom.empty())
    if (engine::GameObject* donor = ShipPrefab::TemplateOf(projectileFrom))
      if (BotWeapon* weapon = donor->GetComponentInChildren<BotWeapon>(true)) {
        bullet = weapon->ammoPrefab.Get();
        hit = weapon->hitEffectPrefab.Get();
      }
  if (!bullet) engine::Log::Warning("voyage: the boss's turrets have no projectile (from \"" + projectileFrom + "\")");

  for (const Module& data : modules) {
    engine::GameObject* object = Child(data.name, floating, data.position);
    auto* module = object->AddComponent<BossModule>();
    module->health = data.health;
    module->explosionType = data.explosionType;
    if (!data.filter.empty()) module->turretFilter = std::dynamic_pointer_cast<BossModuleFilter>(TurretFilter::LoadFilter(data.filter));
    // The boss's and the module's names are both part of the model name, so modules with different
    // parts need different names.
    AddParts("Voyage.Boss." + bossName + "." + data.name, data.parts, object);
    // Collected after the module's own parts but before its turrets exist. The list therefore
    // holds the hull meshes alone, and turrets neither flash nor burn with the module.
    for (engine::MeshRenderer* mesh : object->GetComponentsInChildren<engine::MeshRenderer>(true)) module->listMesh.push_back(mesh);
    for (const Box& box : data.colliders) {
      // Each box gets its own child with the enemy tag and layer. Registering it in listColliders
      // lets hits find the module and lets Explode switch the box off.
      engine::GameObject* hull = Child("Hull", object);
      hull->SetTag(ShipPrefab::kEnemyTag);
      hull->SetLayer(ShipPrefab::kEnemyLayer);
      auto* collider = hull->AddComponent<engine::BoxCollider>();
      collider->SetCenter(box.center);
      collider->SetSize(box.size);
      module->listColliders.push_back(collider);
    }
    // An empty object whose scale alone matters: Awake copies it as the size of the area in which
    // the wreck's fires appear.
    engine::GameObject* cube = Child("ExplosionBox", object);
    cube->transform().SetLocalScale(data.explosionBox);
    module->explosionCube = &cube->transform();
    for (size_t i = 0; i < data.turrets.size(); ++i) {
      // The parts are nested so that turning an outer one carries the inner ones along. At rest
      // the muzzle lies 0.6 above the mount and 3.2 ahead of it.
      engine::GameObject* mount = Child("Turret " + std::to_string(i + 1), object, data.turrets[i]);
      engine::GameObject* head = Child("Head", mount);
      AddParts("Voyage.Boss.TurretHead", TurretHead(), head);
      engine::GameObject* barrel = Child("Barrel", head, {0, 0.6f, 0});
      AddParts("Voyage.Boss.TurretBarrel", TurretBarrel(), barrel);
      engine::GameObject* muzzle = Child("Muzzle", barrel, {0, 0, 3.2f});
      auto* gun = mount->AddComponent<BossTurret>();
      gun->bulletPrefab = bullet;
      gun->hitPrefab = hit;
      gun->head = &head->transform();
      gun->barrel = &barrel->transform();
      gun->ammoSpawn.push_back(&muzzle->transform());
      // All turrets of the boss share one set of settings; they differ in their place and in the
      // module that carries them.
      gun->damageMultiplier = turret.damageMultiplier;
      gun->accuracy = turret.accuracy;
      gun->shootsAmount = turret.shootsAmount;
      gun->fireDelay = turret.fireDelay;
      gun->reloadDelay = turret.reloadDelay;
      gun->addRandomDelay = turret.addRandomDelay;
      gun->targetAngleToShoot = turret.targetAngleToShoot;
      gun->ammoSpeed = turret.ammoSpeed;
      gun->ammoLifetime = turret.ammoLifetime;
      gun->raycastDelay = turret.raycastDelay;
      gun->hitDistance = turret.hitDistance;
      gun->rotateSpeed = turret.rotateSpeed;
      gun->maxAngleX = turret.maxAngleX;
      gun->minAngleX = turret.minAngleX;
      gun->limitAngleY = turret.limitAngleY;
      gun->maxAngleY = turret.maxAngleY;
      gun->shotSoundClip = turret.shotSound;
      // The boss's own hull blocks the line of fire.
      gun->hitLayer = 1u << ShipPrefab::kEnemyLayer;
      // The mount is registered, not the head, so that switching it off takes the whole turret
      // with it.
      module->listTurrets.push_back(&mount->transform());
    }
    // The order of the JSON array becomes the module index that is announced. Peers must load the
    // same order, or an announcement would destroy a different module on another peer.
    boss->listModules.push_back(module);
  }

  auto* fly = root->AddComponent<AuroraBossFly>();
  // Each transform bound here belongs to one motion of the flight; GetLocalPosition also relies on
  // the riding point being below the forward and roll nodes.
  fly->playerTarget = &riding->transform();
  fly->forwardTransform = &forward->transform();
  fly->rotateTransform = &roll->transform();
  fly->floatingTransform = &floating->transform();
  fly->bossSpeed = flight.bossSpeed;
  fly->forwardSpeed = flight.forwardSpeed;
  fly->distanceForward = flight.distanceForward;
  fly->minForwardTime = flight.minForwardTime;
  fly->maxForwardTime = flight.maxForwardTime;
  fly->angleSpeed = flight.angleSpeed;
  fly->chanceToRotate = flight.chanceToRotate;
  fly->minRotateTime = flight.minRotateTime;
  fly->maxRotateTime = flight.maxRotateTime;
  fly->maxRange = flight.maxRange;
  fly->floatSpeed = flight.floatSpeed;

  // With this component present, the flight and the boss both decide by IsMaster whether they run
  // on this peer.
  auto* net = root->AddComponent<NetShipV2>();
  net->syncRotation = true;
  return root;
}

}  // namespace spacetd
