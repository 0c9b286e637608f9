// ShipPrefab.
#include "enemies/ShipPrefab.h"

#include <algorithm>
#include <map>

#include "core/CursorProfile.h"
#include "core/ObjectCursor.h"
#include "core/ZBullet.h"
#include "core/ZPoolLifeTime.h"
#include "core/ZRocket.h"
#include "enemies/ActivateWarp.h"
#include "enemies/BotMultiWeapon.h"
#include "enemies/BotRocketBurst.h"
#include "enemies/BotRocketWeapon.h"
#include "enemies/BotTurret.h"
#include "enemies/BotTurretBurst.h"
#include "enemies/BountyProfile.h"
#include "enemies/CarrierShip.h"
#include "enemies/ChargeEngines.h"
#include "enemies/EffectTemplates.h"
#include "enemies/EnemyAssets.h"
#include "enemies/ExplodeOnDeath.h"
#include "enemies/FlockShip.h"
#include "enemies/ShipPrefabParts.h"
#include "enemies/SimpleBotTurret.h"
#include "enemies/SuicideShip.h"
#include "enemies/ZSpriteLookAtCamera.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/TrailRenderer.h"
#include "core/AssetFields.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

// [SECTION] Reading the asset

namespace {

// One number for all three axes, or three.
engine::Vector3 ReadScale(const engine::JsonReader& reader, const std::string& field, engine::Vector3 fallback) {
  if (!reader.Has(field)) return fallback;
  if (reader.Json().at(field).is_number()) return engine::Vector3(reader.Float(field));
  return reader.Vec3(field, fallback);
}

// Hands back the json unparsed, in one of the two shapes AddVisual can build: a bare list of parts
// or an object with a "parts" entry. An absent field becomes an empty list, which AddVisual takes
// as nothing to draw.
nlohmann::json ReadParts(const engine::JsonReader& reader, const std::string& field) {
  if (!reader.Has(field)) return nlohmann::json::array();
  const nlohmann::json& parts = reader.Json().at(field);
  if (!parts.is_array() && !(parts.is_object() && parts.contains("parts")))
    reader.Fail(field, "needs a list of model parts or a model with its materials and parts");
  return parts;
}

// An absent field leaves the attribute as it was, so the default set in the data class stays in
// force.
void ReadLevelAttr(const engine::JsonReader& reader, const std::string& field, LevelAttr& attr) {
  if (reader.Has(field)) attr.Load(reader.Object(field));
}

// Setting `present` here means that the mere existence of the object in the asset switches the
// blast on, even when it is empty and the other values stay at their defaults. Build tests that
// flag before it adds the component.
ShipExplodeData ReadExplode(const engine::JsonReader& reader) {
  ShipExplodeData e;
  e.present = true;
  e.hitLayer = ReadLayers(reader, "hitLayers", e.hitLayer);
  e.minExplosionSize = reader.Float("minExplosionSize", e.minExplosionSize);
  e.maxExplosionSize = reader.Float("maxExplosionSize", e.maxExplosionSize);
  // Compared after both reads, so the values in force are checked: a minimum given alone fails too
  // if it is above the default maximum.
  if (e.maxExplosionSize < e.minExplosionSize) reader.Fail("maxExplosionSize", "is below minExplosionSize");
  e.triggerDeathOnCollision = reader.Bool("triggerDeathOnCollision", e.triggerDeathOnCollision);
  e.targetTag = reader.String("targetTag", e.targetTag);
  e.addExplosionImpulse = reader.Bool("addExplosionImpulse", e.addExplosionImpulse);
  e.addExplosionDamage = reader.Bool("addExplosionDamage", e.addExplosionDamage);
  e.damageFactor = reader.Float("damageFactor", e.damageFactor);
  e.impulsePowerFactor = reader.Float("impulsePowerFactor", e.impulsePowerFactor);
  e.explosionRadiusFactor = reader.Float("explosionRadiusFactor", e.explosionRadiusFactor);
  if (e.explosionRadiusFactor < 0) reader.Fail("explosionRadiusFactor", "cannot be negative");
  return e;
}

EOwner ReadShipType(const engine::JsonReader& reader, const std::string& field) {
  // Built on the first call and kept for later ones. Names must match exactly, upper and lower
  // case included.
  static const std::map<std::string, EOwner> kTypes = {
      {"Player", EOwner::Player},     {"Fighter", EOwner::Fighter},   {"Frigate", EOwner::Frigate},
      {"Cruiser", EOwner::Cruiser},   {"Carrier", EOwner::Carrier},   {"Suicider", EOwner::Suicider},
      {"Boss", EOwner::Boss},         {"Dropship", EOwner::Dropship}, {"Worm", EOwner::Worm}};
  std::string text = reader.RequiredString(field);
  auto it = kTypes.find(text);
  // The return below relies on Fail not coming back, since an unknown name leaves `it` at the end
  // of the map.
  if (it == kTypes.end()) reader.Fail(field, "is not a ship type (Fighter, Frigate, Cruiser, ...)");
  return it->second;
}

// Reads the dimensions of all three shapes whatever the shape is; AddCollider later applies those
// that the chosen shape has.
ShipColliderData ReadCollider(const engine::JsonReader& reader) {
  ShipColliderData data;
  data.shape = reader.String("shape", data.shape);
  if (data.shape != "sphere" && data.shape != "box" && data.shape != "capsule")
    reader.Fail("shape", "is not sphere, box or capsule");
  data.center = reader.Vec3("center", data.center);
  data.radius = reader.Float("radius", data.radius);
  data.size = reader.Vec3("size", data.size);
  data.height = reader.Float("height", data.height);
  data.direction = reader.Int("direction", data.direction);
  // Checked for spheres and boxes as well, although only a capsule uses it.
  if (data.direction < 0 || data.direction > 2) reader.Fail("direction", "is 0, 1 or 2");
  return data;
}

// The names ReadWeapon accepts. AddWeapon leans on this list: its final branches take whatever
// name is left without testing it, so a new class needs an entry here and a branch there, or it is
// built as a plain BotWeapon.
const std::vector<std::string> kWeaponClasses = {"BotWeapon",       "BotMultiWeapon", "BotTurret",       "BotTurretBurst",
                                                 "SimpleBotTurret", "BotRocketWeapon", "BotRocketBurst", "BotLaserWeapon",
                                                 "BotLaser2Weapon", "BossLaserWeapon"};

// Turns one weapon entry into plain data that AddWeapon can build from later. Each optional field
// is read with the struct's present value as its fallback, so leaving a key out keeps the default.
// Fields of other weapon classes are read as well and do no harm, because AddWeapon copies just
// those its class has.
ShipWeaponData ReadWeapon(const engine::JsonReader& reader) {
  ShipWeaponData w;
  w.className = reader.String("class", w.className);
  if (std::find(kWeaponClasses.begin(), kWeaponClasses.end(), w.className) == kWeaponClasses.end())
    reader.Fail("class", "is not BotWeapon, BotMultiWeapon, BotTurret, BotTurretBurst, SimpleBotTurret, BotRocketWeapon, "
                         "BotRocketBurst, BotLaserWeapon, BotLaser2Weapon or BossLaserWeapon");
  // The name becomes the holder's name and part of the names its models are registered under, so
  // an unnamed weapon takes its class name instead of an empty one.
  w.name = reader.String("name", w.className);
  w.position = reader.Vec3("position", w.position);
  w.rotation = reader.Vec3("rotation", w.rotation);
  w.targetAngleToShoot = reader.Float("targetAngleToShoot", w.targetAngleToShoot);
  w.fireDelay = reader.Float("fireDelay", w.fireDelay);
  if (w.fireDelay <= 0) reader.Fail("fireDelay", "must be above 0 seconds");
  w.ammoSpeed = reader.Float("ammoSpeed", w.ammoSpeed);
  w.ammoLifetime = reader.Float("ammoLifetime", w.ammoLifetime);
  // The text is matched exactly, and an omitted field counts as None.
  std::string scale = reader.String("ammoScale", "None");
  if (scale == "None") w.ammoScale = EAmmoScale::None;
  else if (scale == "Original") w.ammoScale = EAmmoScale::Original;
  else if (scale == "Scaled") w.ammoScale = EAmmoScale::Scaled;
  else reader.Fail("ammoScale", "is not None, Original or Scaled");
  w.scaleFactor = reader.Float("scaleFactor", w.scaleFactor);
  w.shotSound = reader.String("shotSound", w.shotSound);

  // Asked for before the class is looked at, so a beam weapon must carry this object too.
  engine::JsonReader shot = reader.RequiredObject("projectile");
  w.projectile.hitLayer = ReadLayers(shot, "hitLayers", w.projectile.hitLayer);
  w.projectile.damageType = ReadDamageType(shot, "damageType");
  w.projectile.scale = shot.Float("scale", w.projectile.scale);
  w.projectile.parts = ReadParts(shot, "parts");
  w.turningSpeed = reader.Float("turningSpeed", w.turningSpeed);
  // Derived from the class and not read from the asset, so the weapon and its shot cannot
  // disagree. BuildProjectile chooses between ZRocket and ZBullet by this flag.
  w.projectile.rocket = w.className == "BotRocketWeapon" || w.className == "BotRocketBurst";
  if (w.projectile.rocket) {
    w.projectile.addExplosionImpulse = shot.Bool("addExplosionImpulse", w.projectile.addExplosionImpulse);
    w.projectile.addExplosionDamage = shot.Bool("addExplosionDamage", w.projectile.addExplosionDamage);
    w.projectile.mass = shot.Float("mass", w.projectile.mass);
    w.projectile.impulsePowerFactor = shot.Float("impulsePowerFactor", w.projectile.impulsePowerFactor);
    w.projectile.explosionRadiusFactor = shot.Float("explosionRadiusFactor", w.projectile.explosionRadiusFactor);
    if (shot.Has("trail")) {
      engine::JsonReader trail = shot.Object("trail");
      // A trail object without a time gets 0.6 seconds. BuildProjectile adds the trail for times
      // above 0, so an explicit 0 turns it off.
      w.projectile.trailTime = trail.Float("time", 0.6f);
      w.projectile.trailWidth = trail.Float("width", w.projectile.trailWidth);
      w.projectile.trailColor = trail.String("color", w.projectile.trailColor);
      // The parsed colour is thrown away. The text is what gets stored, and AddTrail parses it
      // again; trying it here makes a bad colour fail while the asset loads.
      engine::Color check;
      if (!engine::Color::FromHex(w.projectile.trailColor, check)) trail.Fail("color", "is not a #RRGGBB colour");
    }
  }
  if (reader.Has("hitEffect")) {
    engine::JsonReader effect = reader.Object("hitEffect");
    w.hitEffect.present = true;
    w.hitEffect.life = effect.Float("life", w.hitEffect.life);
    w.hitEffect.parts = ReadParts(effect, "parts");
    w.hitEffect.faceCamera = effect.Bool("faceCamera", w.hitEffect.faceCamera);
  }
  for (const engine::JsonReader& spawn : reader.Array("spawns")) {
    std::vector<float> values;
    if (spawn.Json().is_array())
      for (const nlohmann::json& number : spawn.Json())
        if (number.is_number()) values.push_back(number.get<float>());
    // Both counts are needed. `values` gathers numbers only, so [1, "x", 2, 3] yields three values
    // but has four entries and is refused.
    if (values.size() != 3 || spawn.Json().size() != 3) spawn.Fail("a spawn point needs three numbers");
    w.spawns.push_back({values[0], values[1], values[2]});
  }
  w.barrelDelayFactor = reader.Float("barrelDelayFactor", w.barrelDelayFactor);
  std::string mode = reader.String("turretMode", "Automatic");
  if (mode == "Automatic") w.turretMode = EBotTurretMode::Automatic;
  else if (mode == "Manual") w.turretMode = EBotTurretMode::Manual;
  else reader.Fail("turretMode", "is not Automatic or Manual");
  w.maxUpAngle = reader.Float("maxUpAngle", w.maxUpAngle);
  w.maxDownAngle = reader.Float("maxDownAngle", w.maxDownAngle);
  w.barrelHeight = reader.Float("barrelHeight", w.barrelHeight);
  w.limitHeadRotation = reader.Bool("limitHeadRotation", w.limitHeadRotation);
  w.maxHeadAngle = reader.Float("maxHeadAngle", w.maxHeadAngle);
  w.getInfoFromSpot = reader.Bool("getInfoFromSpot", w.getInfoFromSpot);
  w.damageMultiplier = reader.Float("damageMultiplier", w.damageMultiplier);
  std::string base = reader.String("baseDamage", "Ship");
  if (base == "Ship") w.baseDamage = ETurretBaseDamage::Ship;
  else if (base == "Custom") w.baseDamage = ETurretBaseDamage::Custom;
  else reader.Fail("baseDamage", "is not Ship or Custom");
  w.shootsAmount = reader.Int("shootsAmount", w.shootsAmount);
  if (w.shootsAmount < 0) reader.Fail("shootsAmount", "cannot be negative");
  w.reloadDelay = reader.Float("reloadDelay", w.reloadDelay);
  w.randomDelay = reader.Float("randomDelay", w.randomDelay);
  w.headParts = ReadParts(reader, "head");
  w.barrelParts = ReadParts(reader, "barrel");
  // Beam settings are read on top of the common ones, and only for the beam classes.
  if (IsBeamClass(w.className)) ReadBeamData(reader, w.beam);
  return w;
}

}  // namespace

// Fills this object from the ship asset and checks it on the way, so that Build can use the values
// without testing them again. Parts that may be missing, such as the warp, the blast, the bounty,
// the colliders and the weapons, are reset before they are read; otherwise a second Load into the
// same object would keep or double the earlier ones.
void ShipPrefab::Load(const engine::JsonReader& reader) {
  EnemyAssets::Register();
  shipName = reader.RequiredString("name");
  className = reader.String("class", className);
  if (className != "SpaceShip" && className != "FlockShip" && className != "SuicideShip" && className != "CarrierShip" &&
      className != "WormShip" && !IsCubeClass(className))
    reader.Fail("class", "is not SpaceShip, FlockShip, SuicideShip, CarrierShip, WormShip, ZazuShip, ZazuBoss, ZazuCharger or ZazuHealer");
  shipType = ReadShipType(reader, "shipType");
  speedAtStart = reader.Bool("speedAtStart", speedAtStart);
  scores = reader.Int("scores", scores);
  turningSpeed = reader.Float("turningSpeed", turningSpeed);
  attackDistance = reader.Float("attackDistance", attackDistance);
  attackRocketDistance = reader.Float("attackRocketDistance", attackRocketDistance);
  // The value is tested right after this read, so a ship that leaves the field out passes only if
  // its default hull is above 0.
  ReadLevelAttr(reader, "hull", hull);
  // A ship with no hull would die at the first touch and divide its health bar by zero.
  if (!(hull.value > 0)) reader.Fail("hull", "needs a value above 0");
  ReadLevelAttr(reader, "speed", speed);
  ReadLevelAttr(reader, "damage", damage);
  ReadLevelAttr(reader, "rocketDamage", rocketDamage);
  ReadLevelAttr(reader, "accuracy", accuracy);
  maxSpeed = reader.Float("maxSpeed", maxSpeed);
  chargeTime = reader.Float("chargeTime", chargeTime);
  ReadLevelAttr(reader, "acceleration", acceleration);
  ReadLevelAttr(reader, "explosionDamage", explosionDamage);
  engineGlowParts = ReadParts(reader, "engineGlow");
  // Reset first, so `present` goes back to its default when the asset has no warpIn.
  warpIn = ShipWarpData{};
  if (reader.Has("warpIn")) {
    engine::JsonReader warp = reader.Object("warpIn");
    warpIn.present = true;
    warpIn.warpTime = warp.Float("warpTime", warpIn.warpTime);
    warpIn.sizeFactor = warp.Float("sizeFactor", warpIn.sizeFactor);
    warpIn.fixedSize = warp.Bool("fixedSize", warpIn.fixedSize);
    warpIn.warpSize = warp.Float("warpSize", warpIn.warpSize);
    // Written as a negation, the test also refuses a NaN, which a plain "<= 0" would let through.
    if (!(warpIn.warpTime > 0)) warp.Fail("warpTime", "must be above 0 seconds");
  }
  explode = reader.Has("explodeOnDeath") ? ReadExplode(reader.Object("explodeOnDeath")) : ShipExplodeData{};
  ReadLevelAttr(reader, "shipLimit", shipLimit);
  ReadLevelAttr(reader, "shipLaunchDelay", shipLaunchDelay);
  useFlock = reader.Bool("useFlock", useFlock);
  leftHangar = reader.Vec3("leftHangar", leftHangar);
  rightHangar = reader.Vec3("rightHangar", rightHangar);
  collisionDelay = reader.Float("collisionDelay", collisionDelay);
  initLaunchDelay = reader.Float("initLaunchDelay", initLaunchDelay);
  forceForward = reader.Float("forceForward", forceForward);
  cube = ShipCubeData{};
  if (IsCubeClass(className)) ReadCubeData(reader, className, shipName, cube);
  // Kept as raw json. A worm without the field, and a ship of another class, gets an empty object,
  // so later readers find an object in either case.
  worm = className == "WormShip" && reader.Has("worm") ? reader.Json().at("worm") : nlohmann::json::object();
  if (className == "WormShip") CheckWormData(reader);
  // Read for all classes but required and checked for carriers alone.
  hangarShip = reader.String("hangarShip", "");
  if (className == "CarrierShip") {
    if (hangarShip.empty()) reader.Fail("hangarShip", "a carrier needs the ship asset it launches");
    // A carrier named Raven may not launch "Ships/Raven". The test stands before the Load below,
    // so a carrier naming itself is refused without asking for that asset.
    if (hangarShip == "Ships/" + reader.String("name", "")) reader.Fail("hangarShip", "a carrier cannot launch carriers of its own kind");
    // The result is not kept; AddCarrier finds the ship by its path again. Loading it here ties a
    // wrong path to the field that holds it.
    if (!engine::Resources::Load<ShipPrefab>(hangarShip)) reader.Fail("hangarShip", "no ship asset \"" + hangarShip + "\"");
    // A launch delay of 0 would empty the hangar in one step.
    if (!(shipLaunchDelay.value > 0)) reader.Fail("shipLaunchDelay", "needs a value above 0 seconds");
  }

  // Both sources are cleared before reading, so at most one of them is set afterwards: a path when
  // the field is text, an own profile when it is an object. bounty() depends on this when it picks
  // between them.
  bountyPath_.clear();
  ownBounty_.reset();
  if (reader.Has("bounty")) {
    if (reader.Json().at("bounty").is_string()) {
      bountyPath_ = reader.String("bounty");
      if (!engine::Resources::Load<BountyProfile>(bountyPath_)) reader.Fail("bounty", "no bounty profile \"" + bountyPath_ + "\"");
    } else {
      ownBounty_ = std::make_shared<BountyProfile>();
      ownBounty_->Load(reader.Object("bounty"));
    }
  }

  engine::JsonReader body = reader.Object("body");
  mass = body.Float("mass", mass);
  drag = body.Float("drag", drag);
  kinematic = body.Bool("kinematic", kinematic);
  colliders.clear();
  for (const engine::JsonReader& collider : reader.RequiredArray("colliders")) colliders.push_back(ReadCollider(collider));
  // RequiredArray asks for the field; this also refuses a list that is there but empty.
  if (colliders.empty()) reader.Fail("colliders", "a ship needs at least one collider to be hit");

  animatorPath = reader.RequiredString("animator");
  // Loaded for the check alone. Only the path is stored, and Build loads the controller again when
  // it adds the Animator.
  if (!engine::Resources::Load<engine::AnimatorController>(animatorPath))
    reader.Fail("animator", "no animator controller \"" + animatorPath + "\"");
  model = reader.String("model", model);
  // May be a single number: 2 becomes (2, 2, 2).
  modelScale = ReadScale(reader, "modelScale", modelScale);
  modelRotation = reader.Vec3("modelRotation", modelRotation);

  weapons.clear();
  for (const engine::JsonReader& weapon : reader.Array("weapons")) weapons.push_back(ReadWeapon(weapon));
  cursorProfile = reader.String("cursor", cursorProfile);
  // An empty path is allowed and means no cursor, in which case Build leaves ObjectCursor out.
  if (!cursorProfile.empty() && !engine::Resources::Load<CursorProfile>(cursorProfile))
    reader.Fail("cursor", "no cursor profile \"" + cursorProfile + "\"");
}

// [SECTION] Building the template

namespace {

/// A list of parts, or a whole model with its own materials.
void AddVisual(const std::string& modelName, const nlohmann::json& parts, engine::GameObject* parent) {
  // Holds for both shapes ReadParts can return, so callers pass optional visuals without testing
  // them first.
  if (parts.empty()) return;
  // A bare list [a, b] becomes {"parts": [a, b]}, so Register gets an object in either case.
  const nlohmann::json model = parts.is_array() ? nlohmann::json{{"parts", parts}} : parts;
  // Registration comes first because Build finds the model by its name; when it is refused the
  // parent simply stays without a visual.
  if (!engine::ModelLibrary::Register(modelName, model)) return;
  engine::ModelLibrary::Build(modelName, parent);
}

void AddTrail(engine::GameObject* root, const ShipProjectileData& data) {
  engine::GameObject* exhaust = engine::GameObject::Create("Trail", root);
  // Behind the projectile, in its own scaled space: the root already carries data.scale, so at
  // scale 2 the trail starts 0.6 world units back.
  exhaust->transform().SetLocalPosition({0, 0, -0.3f});
  auto* trail = exhaust->AddComponent<engine::TrailRenderer>();
  trail->time = data.trailTime;
  trail->startWidth = data.trailWidth;
  trail->endWidth = 0;
  trail->minVertexDistance = 0.1f;
  engine::Color color = engine::Color::white;
  engine::Color::FromHex(data.trailColor, color);
  // The tail end has the same colour with alpha 0, so the trail fades out without changing hue
  // while its width runs down to a point.
  engine::Color fade = color;
  fade.a = 0;
  trail->SetColors(color, fade);
}

// Makes the template a weapon copies its shots from. The rocket settings are set on the concrete
// type inside the branch; what both kinds share, the hit layer, the damage type and the visual, is
// set once afterwards through the ZBullet pointer.
engine::GameObject* BuildProjectile(const std::string& name, const ShipProjectileData& data) {
  engine::GameObject* root = engine::GameObject::Create(name);
  root->transform().SetLocalScale(engine::Vector3(data.scale));
  ZBullet* bullet = nullptr;
  if (data.rocket) {
    auto* rocket = root->AddComponent<ZRocket>();
    rocket->addExplosionImpulse = data.addExplosionImpulse;
    rocket->addExplosionDamage = data.addExplosionDamage;
    rocket->mass = data.mass;
    rocket->impulsePowerFactor = data.impulsePowerFactor;
    rocket->explosionRadiusFactor = data.explosionRadiusFactor;
    if (data.trailTime > 0) AddTrail(root, data);
    bullet = rocket;
  } else {
    bullet = root->AddComponent<ZBullet>();
  }
  bullet->hitLayer = data.hitLayer;
  bullet->damageType = data.damageType;
  AddVisual(name, data.parts, root);
  // Left switched off, since this object is a pattern for copies and not a shot in flight.
  root->SetActive(false);
  return root;
}

engine::GameObject* BuildEffect(const std::string& name, const ShipEffectData& effect) {
  // A weapon without a hitEffect object ends up with a null effect template.
  if (!effect.present) return nullptr;
  engine::GameObject* root = engine::GameObject::Create(name);
  // Gives the effect its life in seconds as read from the asset.
  root->AddComponent<ZPoolLifeTime>()->lifeTime = effect.life;
  AddVisual(name, effect.parts, root);
  if (effect.faceCamera) root->AddComponent<ZSpriteLookAtCamera>();
  root->SetActive(false);
  return root;
}

// A name that is neither box nor capsule makes a sphere; ReadCollider has already narrowed the
// choice to these three. The centre applies to all of them, so it is set last through the common
// base.
void AddCollider(engine::GameObject* root, const ShipColliderData& data) {
  engine::Collider* collider = nullptr;
  if (data.shape == "box") {
    auto* box = root->AddComponent<engine::BoxCollider>();
    box->SetSize(data.size);
    collider = box;
  } else if (data.shape == "capsule") {
    auto* capsule = root->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(data.radius);
    capsule->SetHeight(data.height);
    capsule->SetDirection(data.direction);
    collider = capsule;
  } else {
    auto* sphere = root->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(data.radius);
    collider = sphere;
  }
  collider->SetCenter(data.center);
}

CarrierShip* AddCarrier(engine::GameObject* root, const ShipPrefab& data) {
  auto* carrier = root->AddComponent<CarrierShip>();
  carrier->shipLimit = data.shipLimit;
  carrier->shipLaunchDelay = data.shipLaunchDelay;
  carrier->useFlock = data.useFlock;
  carrier->collisionDelay = data.collisionDelay;
  carrier->initLaunchDelay = data.initLaunchDelay;
  // Fetches the template of the launched ship while the carrier's own is still being built. This
  // is why Load refuses a carrier that names itself: it would ask here for the very template under
  // construction.
  carrier->hangarShipPrefab = ShipPrefab::TemplateOf(data.hangarShip);
  engine::GameObject* left = engine::GameObject::Create("LeftHangar", root);
  // The hangars are children of the ship, so these offsets move and turn with it, and the carrier
  // keeps their transforms rather than fixed points.
  left->transform().SetLocalPosition(data.leftHangar);
  carrier->leftHangar = &left->transform();
  engine::GameObject* right = engine::GameObject::Create("RightHangar", root);
  right->transform().SetLocalPosition(data.rightHangar);
  carrier->rightHangar = &right->transform();
  return carrier;
}

// Adds the component for the asset's class and returns it as a SpaceShip, so that Build can fill
// the common fields in one place. Settings that belong to a single class have to be applied here,
// while the concrete type is still known.
SpaceShip* AddShip(engine::GameObject* root, const ShipPrefab& data) {
  if (data.className == "FlockShip") return root->AddComponent<FlockShip>();
  if (data.className == "CarrierShip") return AddCarrier(root, data);
  if (IsCubeClass(data.className)) return AddCube(root, data);
  if (data.className == "WormShip") return AddWorm(root, data);
  // Turns the last choice around: names not handled so far get a plain SpaceShip, and only the
  // suicide ship goes on to the lines below.
  if (data.className != "SuicideShip") return root->AddComponent<SpaceShip>();
  auto* suicider = root->AddComponent<SuicideShip>();
  suicider->maxSpeed = data.maxSpeed;
  suicider->acceleration = data.acceleration;
  suicider->explosionDamage = data.explosionDamage;
  auto* charge = root->AddComponent<ChargeEngines>();
  charge->chargeTime = data.chargeTime;
  // Without glow parts no child is made and `engine` keeps its default.
  if (!data.engineGlowParts.empty()) {
    engine::GameObject* glow = engine::GameObject::Create("EngineGlow", root);
    AddVisual("Ship." + data.shipName + ".EngineGlow", data.engineGlowParts, glow);
    charge->engine = glow;
  }
  return suicider;
}

// Copies field by field, so a new setting in ShipExplodeData needs a line here as well as in
// ReadExplode to reach the ship.
void AddExplode(engine::GameObject* root, const ShipExplodeData& data) {
  auto* blast = root->AddComponent<ExplodeOnDeath>();
  blast->hitLayer = data.hitLayer;
  blast->minExplosionSize = data.minExplosionSize;
  blast->maxExplosionSize = data.maxExplosionSize;
  blast->triggerDeathOnCollision = data.triggerDeathOnCollision;
  blast->targetTag = data.targetTag;
  blast->addExplosionImpulse = data.addExplosionImpulse;
  blast->addExplosionDamage = data.addExplosionDamage;
  blast->damageFactor = data.damageFactor;
  blast->impulsePowerFactor = data.impulsePowerFactor;
  blast->explosionRadiusFactor = data.explosionRadiusFactor;
}

// Sets what the guns built from BotWeapon share, whatever their concrete type. It also builds the
// weapon's own projectile and effect templates: with the prefix "Ship.Raven.Gun." the shot is
// named "Ship.Raven.Gun.Projectile".
void FillCommon(BotWeapon& weapon, const ShipWeaponData& w, const std::string& prefix) {
  weapon.targetAngleToShoot = w.targetAngleToShoot;
  weapon.fireDelay = w.fireDelay;
  weapon.ammoSpeed = w.ammoSpeed;
  weapon.ammoLifetime = w.ammoLifetime;
  weapon.ammoScale = w.ammoScale;
  weapon.scaleFactor = w.scaleFactor;
  weapon.shotSoundClip = w.shotSound;
  weapon.ammoPrefab = BuildProjectile(prefix + "Projectile", w.projectile);
  weapon.hitEffectPrefab = BuildEffect(prefix + "HitEffect", w.hitEffect);
}

// Makes an empty child for each point and returns the transforms in the order of the list. The
// parent decides what the muzzles follow: the holder for a fixed gun, the barrel for a turret. An
// empty list gives an empty result, which the caller has to allow for.
std::vector<engine::Ref<engine::Transform>> MakeSpawns(engine::GameObject* parent, const std::vector<engine::Vector3>& at) {
  std::vector<engine::Ref<engine::Transform>> spawns;
  for (size_t i = 0; i < at.size(); ++i) {
    engine::GameObject* spawn = engine::GameObject::Create("Spawn " + std::to_string(i), parent);
    spawn->transform().SetLocalPosition(at[i]);
    spawns.push_back(&spawn->transform());
  }
  return spawns;
}

// Builds one weapon as a child object of the ship and picks one of three routes by class: beams,
// fixed guns and turrets. The fixed guns sit directly on the holder, while a turret gets a
// separate barrel under it.
void AddWeapon(engine::GameObject* root, const ShipWeaponData& w, const std::string& shipPrefix) {
  // Ship prefix "Ship.Raven." and weapon name "Gun" give "Ship.Raven.Gun.", which keeps the models
  // of different weapons apart in the model library.
  const std::string prefix = shipPrefix + w.name + ".";
  engine::GameObject* holder = engine::GameObject::Create(w.name, root);
  holder->transform().SetLocalPosition(w.position);
  holder->transform().SetLocalRotation(engine::Quat::Euler(w.rotation));
  // BotRocketBurst counts as a turret and gets a barrel; BotRocketWeapon is a fixed launcher and
  // does not.
  bool turret = w.className == "BotTurret" || w.className == "BotTurretBurst" || w.className == "SimpleBotTurret" ||
                w.className == "BotRocketBurst";
  // Beams leave before FillCommon, so no projectile or hit effect template is built for them here.
  if (IsBeamClass(w.className)) {
    AddBeamWeapon(holder, w, prefix);
    return;
  }
  if (!turret) {
    if (w.className == "BotRocketWeapon") {
      auto* launcher = holder->AddComponent<BotRocketWeapon>();
      launcher->turningSpeed = w.turningSpeed;
      FillCommon(*launcher, w, prefix);
    } else if (w.className == "BotMultiWeapon") {
      auto* gun = holder->AddComponent<BotMultiWeapon>();
      gun->bulletSpawns = MakeSpawns(holder, w.spawns);
      gun->barrelDelayFactor = w.barrelDelayFactor;
      FillCommon(*gun, w, prefix);
    } else {
      // Reached by BotWeapon alone, the one accepted class that has no branch of its own.
      FillCommon(*holder->AddComponent<BotWeapon>(), w, prefix);
    }
    return;
  }
  // A turret: the holder turns (yaw) on the ship, its barrel pitches above it.
  AddVisual(prefix + "Head", w.headParts, holder);
  engine::GameObject* barrel = engine::GameObject::Create("Barrel", holder);
  // The height places the point the barrel pitches about, measured from the holder's origin.
  barrel->transform().SetLocalPosition({0, w.barrelHeight, 0});
  AddVisual(prefix + "Barrel", w.barrelParts, barrel);
  // Hung under the barrel and not the holder, so the muzzles follow the pitch as well as the yaw.
  std::vector<engine::Ref<engine::Transform>> spawns = MakeSpawns(barrel, w.spawns);
  if (w.className == "BotTurret") {
    auto* gun = holder->AddComponent<BotTurret>();
    gun->turretMode = w.turretMode;
    gun->maxUpAngle = w.maxUpAngle;
    gun->maxDownAngle = w.maxDownAngle;
    gun->turretBarrel = &barrel->transform();
    // This turret has a single muzzle: the first spawn point, or the barrel's own pivot when the
    // asset lists none.
    gun->ammoSpawn = spawns.empty() ? engine::Ref<engine::Transform>(&barrel->transform()) : spawns.front();
    FillCommon(*gun, w, prefix);
  } else if (w.className == "BotTurretBurst" || w.className == "BotRocketBurst") {
    // The two burst classes share all settings but turningSpeed, so that one is set on the
    // concrete type and the rest through this base pointer.
    BotTurretBurst* gun = nullptr;
    if (w.className == "BotRocketBurst") {
      auto* rockets = holder->AddComponent<BotRocketBurst>();
      rockets->turningSpeed = w.turningSpeed;
      gun = rockets;
    } else {
      gun = holder->AddComponent<BotTurretBurst>();
    }
    gun->turretMode = w.turretMode;
    gun->maxUpAngle = w.maxUpAngle;
    gun->maxDownAngle = w.maxDownAngle;
    gun->limitHeadRotation = w.limitHeadRotation;
    gun->maxHeadAngle = w.maxHeadAngle;
    gun->getInfoFromSpot = w.getInfoFromSpot;
    gun->damageMultiplier = w.damageMultiplier;
    gun->baseDamage = w.baseDamage;
    gun->shootsAmount = w.shootsAmount;
    gun->reloadDelay = w.reloadDelay;
    gun->randomDelay = w.randomDelay;
    gun->turretBarrel = &barrel->transform();
    // Unlike BotTurret, a burst turret takes the whole list of muzzles, and there is no fallback
    // to the barrel when it is empty.
    gun->ammoSpawn = spawns;
    FillCommon(*gun, w, prefix);
  } else {
    // What is left is SimpleBotTurret, which takes the barrel and the common settings; the angle
    // limits and the turret mode are not passed on.
    auto* gun = holder->AddComponent<SimpleBotTurret>();
    gun->turretBarrel = &barrel->transform();
    FillCommon(*gun, w, prefix);
  }
}

}  // namespace

// The profile written into the asset wins over a path, and null means that the ship has none. The
// result is a borrowed pointer, so callers must not delete it.
const BountyProfile* ShipPrefab::bounty() const {
  if (ownBounty_) return ownBounty_.get();
  return bountyPath_.empty() ? nullptr : engine::Resources::Load<BountyProfile>(bountyPath_);
}

engine::GameObject* ShipPrefab::Template() const {
  const std::string key = "Ships/" + name;
  // A reloaded asset makes its template afresh.
  static std::map<std::string, const ShipPrefab*> sources;
  // The source is compared by address. A key with no entry in `sources` reads as null there, which
  // differs from this and so leads to a fresh registration.
  if (!engine::Prefabs::Has(key) || sources[key] != this) {
    // The builder holds a copy instead of this, so it does not depend on the asset object still
    // being there when it runs. The copy shares ownBounty_, which keeps an inline bounty profile
    // alive for the ships that point to it.
    auto data = std::make_shared<ShipPrefab>(*this);
    engine::Prefabs::Register(key, [data] { return data->Build(); });
    sources[key] = this;
  }
  return engine::Prefabs::Get(key);
}

// Looks a ship up by asset path. A missing asset is logged and gives null instead of failing, so
// callers such as AddCarrier may be handed no template.
engine::GameObject* ShipPrefab::TemplateOf(const std::string& path) {
  ShipPrefab* asset = engine::Resources::TryLoad<ShipPrefab>(path);
  if (!asset) {
    engine::Log::Error("No ship asset \"" + path + "\"");
    return nullptr;
  }
  return asset->Template();
}

// Puts the ship's template together from the data Load has checked. The body and the colliders
// come first, then the ship component with its common fields, then the visuals, the weapons and
// the optional extras. Names built from the prefix keep its weapon models apart from those of
// other ships.
engine::GameObject* ShipPrefab::Build() const {
  const std::string prefix = "Ship." + shipName + ".";
  engine::GameObject* root = engine::GameObject::Create(shipName);
  // Switched off before the first component is added, so the half-built template does not take
  // part in the scene.
  root->SetActive(false);
  root->SetTag(kEnemyTag);
  root->SetLayer(kEnemyLayer);

  auto* body = root->AddComponent<engine::Rigidbody>();
  body->mass = mass;
  body->drag = drag;
  body->isKinematic = kinematic;
  for (const ShipColliderData& collider : colliders) AddCollider(root, collider);

  // Returns the concrete class through its base; the fields set below are common to all ship
  // classes.
  SpaceShip* ship = AddShip(root, *this);
  ship->shipType = shipType;
  ship->speedAtStart = speedAtStart;
  ship->scores = scores;
  ship->bountyProfile = bounty();
  ship->turningSpeed = turningSpeed;
  ship->attackDistance = attackDistance;
  ship->attackRocketDistance = attackRocketDistance;
  ship->hull = hull;
  ship->speed = speed;
  ship->damage = damage;
  ship->rocketDamage = rocketDamage;
  ship->accuracy = accuracy;
  // Pooled: death switches the ship off, which hands it back to its pool.
  ship->destroyOnDeath = false;
  ship->disableOnDeath = true;
  // A starting value taken from the hull, so the template does not keep the component's default
  // health.
  ship->maxHealth = hull.GetCurrentValue(0);

  if (!model.empty())
    if (engine::GameObject* visual = engine::ModelLibrary::Build(model, ModelHolder(root))) {
      // Scale and rotation go on the visual and not on the root, so they leave the colliders,
      // hangars and weapon positions as the asset states them.
      visual->transform().SetLocalScale(modelScale);
      visual->transform().SetLocalRotation(engine::Quat::Euler(modelRotation));
    }
  for (const ShipWeaponData& weapon : weapons) AddWeapon(root, weapon, prefix);
  if (!cursorProfile.empty()) root->AddComponent<ObjectCursor>()->profile = engine::Resources::Load<CursorProfile>(cursorProfile);
  // At 0 or below the component is left out altogether.
  if (forceForward > 0) root->AddComponent<ForceForward>()->speed = forceForward;
  EffectTemplates::AddDeathEffects(root, shipName, model);
  if (explode.present) AddExplode(root, explode);
  if (warpIn.present) {
    auto* warp = root->AddComponent<ActivateWarp>();
    warp->warpTime = warpIn.warpTime;
    warp->sizeFactor = warpIn.sizeFactor;
    warp->fixedSize = warpIn.fixedSize;
    warp->warpSize = warpIn.warpSize;
  }
  // The Animator has to sit on the root: the state handlers look for the ship and its rigid body
  // on the animator's own object.
  root->AddComponent<engine::Animator>()->SetController(engine::Resources::Load<engine::AnimatorController>(animatorPath));
  return root;
}

}  // namespace spacetd

namespace spacetd {
// These two functions open the file-local reader and builder to other sources, so weapons mounted
// elsewhere follow the same checks, defaults and naming.
ShipWeaponData ReadShipWeapon(const engine::JsonReader& reader) { return ReadWeapon(reader); }
// The prefix is joined to the weapon name as it stands, so it must bring its own separator, as
// "Ship.Raven." does.
void AddShipWeapon(engine::GameObject* root, const ShipWeaponData& weapon, const std::string& prefix) {
  AddWeapon(root, weapon, prefix);
}
}  // namespace spacetd
