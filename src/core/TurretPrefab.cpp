// TurretPrefab.
#include "core/TurretPrefab.h"

#include <algorithm>
#include <map>

#include "core/OverheatAnimation.h"
#include "core/ShootAnimation.h"
#include "core/ShootAnimation2.h"
#include "core/SkinsManager.h"
#include "core/TurretSkin.h"
#include "core/UpgradeTurret.h"
#include "core/ZBullet.h"
#include "core/ZPiercingBullet.h"
#include "core/ZPoolLifeTime.h"
#include "core/ZScaledBullet.h"
#include "core/ZRocket.h"
#include "core/ZWeaponLaser.h"
#include "core/ZWeaponRocket.h"
#include "core/ZWeaponShotgun.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VolumetricLine.h"
#include "core/AssetFields.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Turns one turret asset in JSON into data and then into an inactive template object. Load reads
// and checks the asset, handing the shot to ReadProjectile and the geometry, animations and
// upgrade ranges to ReadModel. Template registers a builder holding its own copy of that data
// under the asset's name, and through it Build assembles the object tree, weapon, targeting,
// upgrades, animations and skin. Checks belong in the reading half, because the building half
// picks classes by name and falls back to a plain type for a name it doesn't know.
const std::array<const char*, 10> TurretPrefab::kAttributeNames = {
    "accuracy", "damage", "DPS", "ammoSpeed", "ammoTurningSpeed",
    "rotateSpeed", "fireRate", "heatCapacity", "heatPerShot", "heatPerSecond"};

// [SECTION] Reading the asset

namespace {

// A missing field gives an empty list, which AddVisual later treats as "no model", so each visual
// is optional. A field that is present but isn't a list is reported under its own name.
nlohmann::json ReadParts(const engine::JsonReader& reader, const std::string& field) {
  if (!reader.Has(field)) return nlohmann::json::array();
  const nlohmann::json& parts = reader.Json().at(field);
  if (!parts.is_array()) reader.Fail(field, "needs a list of model parts");
  return parts;
}

// A missing field means "camera". Words are matched exactly, and no value is returned after the
// final Fail, so the function relies on Fail not coming back.
TTrack ReadTrack(const engine::JsonReader& reader, const std::string& field) {
  std::string text = reader.String(field, "camera");
  if (text == "target") return TTrack::target;
  if (text == "camera") return TTrack::camera;
  if (text == "auto") return TTrack::autoTrack;
  if (text == "net") return TTrack::net;
  if (text == "off") return TTrack::off;
  reader.Fail(field, "is not target, camera, auto, net or off");
}

// When the field is missing the effect stays as it was, including `present`, and BuildEffect makes
// nothing for an effect that isn't present. An effect block with no parts still counts as present:
// it becomes an object with a life time and no model.
void ReadEffect(const engine::JsonReader& parent, const std::string& field, EffectData& effect) {
  if (!parent.Has(field)) return;
  engine::JsonReader reader = parent.Object(field);
  effect.present = true;
  effect.life = reader.Float("life", effect.life);
  effect.parts = ReadParts(reader, "parts");
}

}  // namespace

// Most optional fields pass the member's current value as the default, so a key left out of the
// asset keeps what the member already held. The weapon class has to be settled before the rest of
// the weapon is read, since it decides whether a beam or a projectile is required.
void TurretPrefab::Load(const engine::JsonReader& reader) {
  turretName = reader.RequiredString("name");
  uniqueChar = reader.String("uniqueChar", uniqueChar);
  credits = reader.Int("credits", credits);
  crystals = reader.Int("crystals", crystals);
  creditsMultiplier = reader.Float("creditsMultiplier", creditsMultiplier);
  crystalsMultiplier = reader.Float("crystalsMultiplier", crystalsMultiplier);
  crystalsAfterLvl = reader.Int("crystalsAfterLvl", crystalsAfterLvl);
  if (credits < 0) reader.Fail("credits", "must not be negative");
  if (crystals < 0) reader.Fail("crystals", "must not be negative");
  needToNotify = reader.Bool("needToNotify", needToNotify);
  // Filter, localization and description are replaced by fresh values when their blocks are
  // missing, unlike the plain fields above, which keep their current ones.
  filter = TurretFilter{};
  if (reader.Has("filter")) filter.Load(reader.Object("filter"));
  localization = reader.Has("localization") ? TurretLocalization::Read(reader.Object("localization")) : TurretLocalization{};
  description = reader.Has("description") ? TurretLocalization::Read(reader.Object("description")) : TurretLocalization{};
  icon = reader.String("icon");
  // The icon doubles as the default for the sprite, so it must be read first.
  sprite = reader.String("sprite", icon);

  engine::JsonReader tracking = reader.Object("tracking");
  track = ReadTrack(tracking, "track");
  targetTags = tracking.Strings("targetTags");
  predictPosition = tracking.Bool("predictPosition", predictPosition);
  autoSearchTargets = tracking.Bool("autoSearchTargets", autoSearchTargets);
  maxRotAngleY = tracking.Float("maxRotAngleY", maxRotAngleY);
  maxRotAngleX = tracking.Float("maxRotAngleX", maxRotAngleX);
  maxAngSpeedY = tracking.Float("maxAngSpeedY", maxAngSpeedY);
  maxAngSpeedX = tracking.Float("maxAngSpeedX", maxAngSpeedX);
  maxAttackDist = tracking.Float("maxAttackDist", maxAttackDist);
  autoFindInterval = tracking.Float("autoFindInterval", autoFindInterval);

  engine::JsonReader weapon = reader.RequiredObject("weapon");
  weaponClass = weapon.String("class", weaponClass);
  const bool laser = weaponClass == "ZWeaponLaser", rocket = weaponClass == "ZWeaponRocket";
  // AddWeapon builds a ZWeaponProjectile for every name it doesn't recognise, so a misspelt class
  // has to be stopped here or it would quietly become an ordinary gun.
  if (weaponClass != "ZWeaponProjectile" && weaponClass != "ZWeaponShotgun" && !laser && !rocket)
    weapon.Fail("class", "is not ZWeaponProjectile, ZWeaponShotgun, ZWeaponLaser or ZWeaponRocket");
  heatCapacity = weapon.Float("heatCapacity", heatCapacity);
  heatPerShot = weapon.Float("heatPerShot", heatPerShot);
  heatRecoveryDelay = weapon.Float("heatRecoveryDelay", heatRecoveryDelay);
  overheatPenalty = weapon.Float("overheatPenalty", overheatPenalty);
  heatEffect = weapon.Bool("heatEffect", heatEffect);
  lifeTime = weapon.Float("lifeTime", lifeTime);
  velocity = weapon.Float("velocity", velocity);
  fireRate = weapon.Float("fireRate", fireRate);
  // This rate is in seconds per cycle, so a smaller number fires faster. The upgrade attribute of
  // the same name, checked in ReadModel, counts shots per second instead; the two must not be
  // mixed.
  if (fireRate <= 0) weapon.Fail("fireRate", "must be above 0 seconds per cycle");
  accuracy = weapon.Float("accuracy", accuracy);
  barrelDelayFactor = weapon.Float("barrelDelayFactor", barrelDelayFactor);
  damagePerHit = weapon.Float("damagePerHit", damagePerHit);
  recoilDist = weapon.Float("recoilDist", recoilDist);
  recoilTime = weapon.Float("recoilTime", recoilTime);
  multiShots = weapon.Int("multiShots", multiShots);
  if (multiShots < 1) weapon.Fail("multiShots", "must be at least 1");
  shotSound = weapon.String("shotSound", shotSound);
  torque = weapon.Float("torque", torque);
  netAmmoType = weapon.Int("netAmmoType", netAmmoType);
  // AddWeapon narrows this number to a uint8_t. Without the check 256 would wrap to 0 and 257 to
  // 1, giving a different ammo type without any error.
  if (netAmmoType < 0 || netAmmoType > 255) weapon.Fail("netAmmoType", "must be 0 to 255");
  maxDistance = weapon.Float("maxDistance", maxDistance);
  // A laser needs a range and a beam and has no projectile block. Its muzzle flash and hit effect
  // are read here because for the other weapons ReadProjectile does that.
  if (laser) {
    // Written as a negated comparison so that NaN is refused too, which `maxDistance <= 0` would
    // let through.
    if (!(maxDistance > 0)) weapon.Fail("maxDistance", "must be above 0");
    engine::JsonReader beamData = weapon.RequiredObject("beam");
    beamLayers = ReadLayers(beamData, "hitLayers", beamLayers);
    beam.width = beamData.Float("width", beam.width);
    if (beamData.Has("color")) beam.color = ReadColorField(beamData, "color");
    ReadEffect(weapon, "muzzleFlash", muzzleFlash);
    ReadEffect(weapon, "hitEffect", hitEffect);
  } else {
    ReadProjectile(weapon, rocket);
  }
  ReadModel(reader);
}

// Reads the shot of every weapon but the laser, along with that weapon's two effects. The effects
// come from the weapon block, not from the projectile block.
void TurretPrefab::ReadProjectile(const engine::JsonReader& weapon, bool rocket) {
  engine::JsonReader shot = weapon.RequiredObject("projectile");
  // A rocket launcher may leave the class out and gets ZRocket; other weapons keep the class
  // already held in `projectile`.
  projectile.className = shot.String("class", rocket ? "ZRocket" : projectile.className);
  // The comparison fails in both directions: a launcher with ZBullet gives true != false, and a
  // shotgun with ZRocket gives false != true. Either stops the load.
  if (rocket != (projectile.className == "ZRocket")) shot.Fail("class", "a rocket launcher fires ZRocket, and only it");
  // BuildProjectile makes a ZBullet of any name it doesn't match, so unknown names are refused
  // here.
  if (projectile.className != "ZBullet" && projectile.className != "ZPiercingBullet" &&
      projectile.className != "ZScaledBullet" && projectile.className != "ZRocket")
    shot.Fail("class", "is not ZBullet, ZPiercingBullet, ZScaledBullet or ZRocket");
  if (rocket) {
    projectile.addExplosionImpulse = shot.Bool("addExplosionImpulse", projectile.addExplosionImpulse);
    projectile.addExplosionDamage = shot.Bool("addExplosionDamage", projectile.addExplosionDamage);
    projectile.mass = shot.Float("mass", projectile.mass);
    projectile.impulsePowerFactor = shot.Float("impulsePowerFactor", projectile.impulsePowerFactor);
    projectile.explosionRadiusFactor = shot.Float("explosionRadiusFactor", projectile.explosionRadiusFactor);
    // A trail is built only when its time is above 0. Writing the block without "time" therefore
    // switches the trail on with 0.6, while an explicit time of 0 gives a rocket without one.
    if (shot.Has("trail")) {
      engine::JsonReader trail = shot.Object("trail");
      projectile.trailTime = trail.Float("time", 0.6f);
      projectile.trailWidth = trail.Float("width", projectile.trailWidth);
      if (trail.Has("color")) projectile.trailColor = ReadColorField(trail, "color");
    }
  }
  projectile.hitLayer = ReadLayers(shot, "hitLayers", projectile.hitLayer);
  projectile.damageType = ReadDamageType(shot, "damageType");
  projectile.disableDelay = shot.Float("disableDelay", projectile.disableDelay);
  // Read for every class, but BuildProjectile hands it on only to ZPiercingBullet; on other shots
  // it has no effect.
  projectile.damageReduction = shot.Float("damageReduction", projectile.damageReduction);
  projectile.parts = ReadParts(shot, "parts");
  ReadEffect(weapon, "muzzleFlash", muzzleFlash);
  ReadEffect(weapon, "hitEffect", hitEffect);
}

// Takes the whole asset, not just its model block, because "animations" and "upgrades" sit beside
// "model" at the top level, while "bays" sits inside it.
void TurretPrefab::ReadModel(const engine::JsonReader& reader) {
  engine::JsonReader model = reader.RequiredObject("model");
  headHeight = model.Float("headHeight", headHeight);
  pivotHeight = model.Float("pivotHeight", pivotHeight);
  fpsPoint = model.Vec3("fpsPoint", fpsPoint);
  // Barrels are appended below, so the list is emptied first; otherwise loading again would add
  // the new barrels to the old ones.
  barrels.clear();
  for (const engine::JsonReader& barrel : model.RequiredArray("barrels")) {
    BarrelData data;
    data.position = barrel.Vec3("position", data.position);
    data.length = barrel.Float("length", data.length);
    barrels.push_back(data);
  }
  // Build makes one muzzle for each barrel, and those muzzles are the weapon's bullet spawns. An
  // empty list would leave the weapon with nowhere to fire from.
  if (barrels.empty()) model.Fail("barrels", "needs at least one barrel");
  baseParts = ReadParts(model, "base");
  headParts = ReadParts(model, "head");
  pitchParts = ReadParts(model, "pitch");
  gunParts = ReadParts(model, "gun");
  tilingParts = model.Strings("tilingParts");
  tilingParts2 = model.Strings("tilingParts2");
  tilingMultiplier = model.Float("tilingMultiplier", tilingMultiplier);
  tilingMultiplier2 = model.Float("tilingMultiplier2", tilingMultiplier2);
  emissiveTexture = model.String("emissiveTexture");
  // Missing blocks become empty objects, so AddAnimations finds no entries and Build skips the
  // bays. The type checks below guard both against a list or a plain value.
  animations = reader.Has("animations") ? reader.Json().at("animations") : nlohmann::json::object();
  bays = model.Has("bays") ? model.Json().at("bays") : nlohmann::json::object();
  if (!bays.is_object()) model.Fail("bays", "needs an object");
  if (!animations.is_object()) reader.Fail("animations", "needs an object");

  engine::JsonReader attributes = reader.Object("upgrades");
  // The position in kAttributeNames is the upgrade id, and Build copies the ranges to
  // UpgradeTurret by the same id. Reordering the names would attach ranges to the wrong attributes
  // and shift the fixed ids 6 (fireRate) and 7 (heatCapacity) checked below. Each entry is reset
  // first, so an attribute missing from the asset goes back to its default.
  for (size_t id = 0; id < upgrades.size(); ++id) {
    upgrades[id] = UpgradeAttr{};
    if (attributes.Has(kAttributeNames[id])) upgrades[id].Load(attributes.Object(kAttributeNames[id]));
  }
  // The weapon cycles through its muzzles in barrels / rate seconds: a rate of 0 would stop it for ever.
  const UpgradeAttr& rate = upgrades[6];
  // With 2 barrels a rate of 4 gives a cycle of 0.5 seconds, and a rate near 0 stretches it
  // without limit. Both ends are tested because either may be the smaller one. A disabled
  // attribute is skipped, so its range may stay at 0.
  if (rate.isEnabled && (rate.minValue <= 0 || rate.maxValue <= 0))
    attributes.Fail("fireRate", "minValue and maxValue must be above 0 shots per second");
  const UpgradeAttr& capacity = upgrades[7];
  if (capacity.isEnabled && (capacity.minValue <= 0 || capacity.maxValue <= 0))
    attributes.Fail("heatCapacity", "minValue and maxValue must be above 0");
}

// [SECTION] Building the template

namespace {

// The visual parts of one piece, as a model registered under a name of this turret.
void AddVisual(const std::string& modelName, const nlohmann::json& parts, engine::GameObject* parent,
               std::vector<engine::Ref<engine::Renderer>>* glowing = nullptr) {
  // With no parts, or when registration is refused, the parent stays a bare object. It still has
  // its place in the tree, so children and movement work without a model.
  if (parts.empty() || !engine::ModelLibrary::Register(modelName, nlohmann::json{{"parts", parts}})) return;
  engine::GameObject* visual = engine::ModelLibrary::Build(modelName, parent);
  // Only callers that pass a list get the renderers back; Build does so for the gun parts, to fill
  // the weapon's heat list.
  if (glowing && visual)
    for (engine::MeshRenderer* renderer : visual->GetComponentsInChildren<engine::MeshRenderer>(true))
      glowing->push_back(renderer);
}

// Returns null for an absent effect, and Build stores that null in the weapon as it is. Otherwise
// the result is a separate inactive root outside the turret's tree, so the turret's skin doesn't
// pick up its meshes.
engine::GameObject* BuildEffect(const std::string& name, const EffectData& effect) {
  if (!effect.present) return nullptr;
  engine::GameObject* root = engine::GameObject::Create(name);
  root->AddComponent<ZPoolLifeTime>()->lifeTime = effect.life;
  AddVisual(name, effect.parts, root);
  root->SetActive(false);
  return root;
}

// The beam object of a laser: a glowing line whose ends the weapon sets in world space.
engine::GameObject* BuildBeam(const std::string& name, const BeamData& data) {
  engine::GameObject* root = engine::GameObject::Create(name);
  auto* line = root->AddComponent<engine::VolumetricLine>();
  line->lineWidth = data.width;
  line->lineColor = data.color;
  root->SetActive(false);
  return root;
}

// The class name picks the component, and settings particular to one class are applied inside its
// branch, where the exact type is known. What all shots share is set afterwards through the
// ZBullet base pointer, so a new class has to set that pointer as well.
engine::GameObject* BuildProjectile(const std::string& name, const ProjectileData& data) {
  engine::GameObject* root = engine::GameObject::Create(name);
  ZBullet* bullet = nullptr;
  if (data.className == "ZPiercingBullet") {
    auto* piercing = root->AddComponent<ZPiercingBullet>();
    piercing->damageReduction = data.damageReduction;
    bullet = piercing;
  } else if (data.className == "ZScaledBullet") {
    bullet = root->AddComponent<ZScaledBullet>();
  } else if (data.className == "ZRocket") {
    auto* rocket = root->AddComponent<ZRocket>();
    rocket->addExplosionImpulse = data.addExplosionImpulse;
    rocket->addExplosionDamage = data.addExplosionDamage;
    rocket->mass = data.mass;
    rocket->impulsePowerFactor = data.impulsePowerFactor;
    rocket->explosionRadiusFactor = data.explosionRadiusFactor;
    // The trail hangs on a child 0.3 behind the rocket's origin, z being the forward axis here. It
    // narrows to width 0 and fades to the same colour with alpha 0, so only the opacity changes
    // along its length.
    if (data.trailTime > 0) {
      engine::GameObject* exhaust = engine::GameObject::Create("Trail", root);
      exhaust->transform().SetLocalPosition({0, 0, -0.3f});
      auto* trail = exhaust->AddComponent<engine::TrailRenderer>();
      trail->time = data.trailTime;
      trail->startWidth = data.trailWidth;
      trail->endWidth = 0;
      trail->minVertexDistance = 0.1f;
      engine::Color fade = data.trailColor;
      fade.a = 0;
      trail->SetColors(data.trailColor, fade);
    }
    bullet = rocket;
  } else {
    bullet = root->AddComponent<ZBullet>();
  }
  bullet->hitLayer = data.hitLayer;
  bullet->damageType = data.damageType;
  bullet->disableDelay = data.disableDelay;
  AddVisual(name, data.parts, root);
  root->SetActive(false);
  return root;
}

}  // namespace

// Adds the weapon component and sets only what differs between weapon classes; heat, damage,
// recoil, sound, fire rate and effects are set by Build on the returned pointer. The prefix keeps
// the beam or projectile names distinct from those of other turrets.
ZWeapon* TurretPrefab::AddWeapon(engine::GameObject& root, const std::string& prefix) const {
  if (weaponClass == "ZWeaponLaser") {
    auto* laser = root.AddComponent<ZWeaponLaser>();
    laser->maxDistance = maxDistance;
    laser->hitLayer = beamLayers;
    // The beam takes the place of a projectile in `bulletPrefab`. Life time, velocity and accuracy
    // are not passed on, so those asset fields do nothing for a laser.
    laser->bulletPrefab = BuildBeam(prefix + "Beam", beam);
    return laser;
  }
  if (weaponClass == "ZWeaponRocket") {
    auto* launcher = root.AddComponent<ZWeaponRocket>();
    launcher->lifeTime = lifeTime;
    launcher->velocity = velocity;
    launcher->accuracy = accuracy;
    launcher->torque = torque;
    launcher->netAmmoType = static_cast<uint8_t>(netAmmoType);
    launcher->barrelDelayFactor = barrelDelayFactor;
    launcher->bulletPrefab = BuildProjectile(prefix + "Projectile", projectile);
    return launcher;
  }
  // The shotgun is handled through the ZWeaponProjectile pointer, so both share the settings below
  // and `multiShots` is the only extra one.
  ZWeaponProjectile* gun = nullptr;
  if (weaponClass == "ZWeaponShotgun") {
    auto* shotgun = root.AddComponent<ZWeaponShotgun>();
    shotgun->multiShots = multiShots;
    gun = shotgun;
  } else {
    gun = root.AddComponent<ZWeaponProjectile>();
  }
  gun->lifeTime = lifeTime;
  gun->velocity = velocity;
  gun->accuracy = accuracy;
  gun->barrelDelayFactor = barrelDelayFactor;
  gun->bulletPrefab = BuildProjectile(prefix + "Projectile", projectile);
  return gun;
}

// The registry key uses the asset's `name`, not `turretName`, which names the built object and its
// models. A template is registered again when the registry has lost it or when a different
// TurretPrefab object now stands behind the key. A key seen for the first time gets a null entry
// in `sources`, which never equals `this`.
engine::GameObject* TurretPrefab::Template() const {
  const std::string key = "TurretPrefabs/" + name;
  // The asset each template was made from: a reloaded asset makes its template afresh.
  static std::map<std::string, const TurretPrefab*> sources;
  if (!engine::Prefabs::Has(key) || sources[key] != this) {
    // The builder keeps its own copy of the data, so the template can be rebuilt after a reset.
    auto data = std::make_shared<TurretPrefab>(*this);
    // The closure holds a shared pointer to the copy, so the data lives as long as the registry
    // keeps the builder, even after this asset is gone. Capturing `this` would tie the builder to
    // the asset's lifetime.
    engine::Prefabs::Register(key, [data] { return data->Build(); });
    sources[key] = this;
  }
  return engine::Prefabs::Get(key);
}

namespace {
// The builder is a static inside the function, so it exists by the first call, even if
// SetBayBuilder is called during static initialisation elsewhere. It stays empty until one is set.
TurretPrefab::BayBuilder& Bays() {
  static TurretPrefab::BayBuilder builder;
  return builder;
}
}  // namespace

// One builder serves all turrets, and a later call replaces the earlier one. It has to be set
// before a turret with bays is built; otherwise Build logs a warning and leaves the bays out.
void TurretPrefab::SetBayBuilder(BayBuilder builder) { Bays() = std::move(builder); }

// Builds the tree root > Base > Head > Pivot, with Aim, Eye and the guns below Pivot and a muzzle
// at the end of each gun. The order matters in places: the weapon comes before the barrels that
// fill its lists, and everything with a mesh comes before the skin that collects them.
engine::GameObject* TurretPrefab::Build() const {
  const std::string prefix = "Turret." + turretName + ".";
  {
    engine::GameObject* root = engine::GameObject::Create(turretName);
    // Switched off before any child or component is added, so the template isn't active while only
    // half of it is set up.
    root->SetActive(false);

    engine::GameObject* base = engine::GameObject::Create("Base", root);
    AddVisual(prefix + "Base", baseParts, base);
    engine::GameObject* head = engine::GameObject::Create("Head", base);
    head->transform().SetLocalPosition({0, headHeight, 0});
    AddVisual(prefix + "Head", headParts, head);
    engine::GameObject* pivot = engine::GameObject::Create("Pivot", head);
    // Heights add up along the tree: with a headHeight of 1 and a pivotHeight of 0.5 the pivot
    // sits 1.5 above the base. Barrel positions and fpsPoint are measured from the pivot.
    pivot->transform().SetLocalPosition({0, pivotHeight, 0});
    AddVisual(prefix + "Pitch", pitchParts, pivot);
    engine::GameObject* aim = engine::GameObject::Create("Aim", pivot);
    engine::GameObject* eye = engine::GameObject::Create("Eye", pivot);
    eye->transform().SetLocalPosition(fpsPoint);

    // The weapon must exist before the loop below, which writes each barrel's renderers and muzzle
    // straight into it.
    ZWeapon* gun = AddWeapon(*root, prefix);
    std::vector<engine::GameObject*> guns;
    for (size_t i = 0; i < barrels.size(); ++i) {
      engine::GameObject* barrel = engine::GameObject::Create("Gun " + std::to_string(i), pivot);
      guns.push_back(barrel);
      barrel->transform().SetLocalPosition(barrels[i].position);
      // The gun meshes are put on the heat list only when `heatEffect` is set; base, head and
      // pitch meshes never are.
      AddVisual(prefix + "Gun", gunParts, barrel, heatEffect ? &gun->listHeats : nullptr);
      engine::GameObject* muzzle = engine::GameObject::Create("Muzzle " + std::to_string(i), barrel);
      // The muzzle sits `length` ahead of the barrel's own origin. A barrel at z 0.4 with length
      // 1.2 puts it at z 1.6 from the pivot. Spawns are stored in the order of the asset's
      // barrels.
      muzzle->transform().SetLocalPosition({0, 0, barrels[i].length});
      gun->bulletSpawns.push_back(&muzzle->transform());
    }
    // The bay builder gets the gun objects in barrel order, so it can match bays to barrels by
    // index. It runs before the skin is collected, so meshes it adds below the root are included.
    if (!bays.empty()) {
      if (const BayBuilder& build = Bays()) build(*root, bays, guns, prefix);
      else engine::Log::Warning("Turret " + turretName + ": no builder for its launch bays");
    }
    gun->heatCapacity = heatCapacity;
    gun->heatPerShot = heatPerShot;
    gun->heatRecoveryDelay = heatRecoveryDelay;
    gun->overheatPenalty = overheatPenalty;
    gun->heatEffect = heatEffect;
    gun->damagePerHit = damagePerHit;
    gun->recoilDist = recoilDist;
    gun->recoilTime = recoilTime;
    gun->shotSoundClip = shotSound;
    // Takes the asset's seconds per cycle, and is called once all muzzles are registered with the
    // weapon.
    gun->ApplyFireRate(fireRate);
    gun->shootPrefab = BuildEffect(prefix + "MuzzleFlash", muzzleFlash);
    gun->hitEffectPrefab = BuildEffect(prefix + "HitEffect", hitEffect);

    // The targeting names don't match the object names one to one: `dummyBaseModel` is the Head
    // and `dummyBarrelModel` is the Pivot, while `dummyBarrel` is the empty Aim object at the
    // pivot's origin.
    auto* tracking = root->AddComponent<ZTurretSystem>();
    tracking->dummyBase = &base->transform();
    tracking->dummyBaseModel = &head->transform();
    tracking->dummyBarrelModel = &pivot->transform();
    tracking->dummyBarrel = &aim->transform();
    tracking->fpsCamera = &eye->transform();
    tracking->track = track;
    tracking->targetTags = targetTags;
    tracking->predictPosition = predictPosition;
    tracking->autoSearchTargets = autoSearchTargets;
    tracking->maxRotAngleY = maxRotAngleY;
    tracking->maxRotAngleX = maxRotAngleX;
    tracking->maxAngSpeedY = maxAngSpeedY;
    tracking->maxAngSpeedX = maxAngSpeedX;
    tracking->maxAttackDist = maxAttackDist;
    tracking->autoFindInterval = autoFindInterval;

    auto* upgrade = root->AddComponent<UpgradeTurret>();
    upgrade->uniqueChar = uniqueChar;
    upgrade->credits = credits;
    upgrade->crystals = crystals;
    upgrade->creditsMultiplier = creditsMultiplier;
    upgrade->crystalsMultiplier = crystalsMultiplier;
    upgrade->crystalsAfterLvl = crystalsAfterLvl;
    upgrade->needToNotify = needToNotify;
    upgrade->filter = filter;
    upgrade->localization = localization;
    upgrade->description = description;
    upgrade->icon = icon;
    upgrade->sprite = sprite;
    // Copies the ranges by upgrade id, so kAttributeCount must not exceed the size of `upgrades`,
    // and Attribute must use the same order as kAttributeNames.
    for (int id = 0; id < UpgradeTurret::kAttributeCount; ++id)
      *upgrade->Attribute(id) = upgrades[static_cast<size_t>(id)];

    // Has to come before the renderers are collected below, or the vents, breech and flaps would
    // be left without a skin.
    AddAnimations(*root, *pivot);
    // Every renderer of the model takes the skin.
    auto* skin = root->AddComponent<TurretSkin>();
    skin->emission = emissiveTexture;
    skin->tilingMultiplier = tilingMultiplier;
    skin->tilingMultiplier2 = tilingMultiplier2;
    auto listed = [](const std::vector<std::string>& names, const std::string& name) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Every mesh goes into `defaultMeshes`, and those whose object name is listed go into a tiling
    // list as well. Names must match exactly, and a name in both lists puts its mesh in both.
    // Projectiles and effects have roots of their own and are not reached.
    for (engine::MeshRenderer* renderer : root->GetComponentsInChildren<engine::MeshRenderer>(true)) {
      skin->defaultMeshes.push_back(renderer);
      if (listed(tilingParts, renderer->gameObject()->name)) skin->tilingMeshes.push_back(renderer);
      if (listed(tilingParts2, renderer->gameObject()->name)) skin->tilingMeshes2.push_back(renderer);
    }
    return root;
  }
}

}  // namespace spacetd

namespace spacetd {

// The animations of a turret model, each with its own moving parts:
//   "animations": {
//     "overheat": {"distance": 0.35, "openTime": 0.5, "closeTime": 0.5, "rateOverTime": 100,
//                  "left": {"position": [..], "parts": [..]}, "right": {...},
//                  "particles": [{"position": [..], "color": "#RRGGBB"}]},
//     "shoot": {"distance": -0.2, "openTime": 0.05, "closeTime": 0.2, "closeBoost": 0.05,
//               "position": [..], "parts": [..]},
//     "flaps": {"animationTime": 0.6, "delay": 0.1, "curve": [[0, 0], [0.3, 50], [1, 0]],
//               "pairs": [{"left": {"position": [..], "parts": [..]}, "right": {...}}]}}
// The vents sit on the turret's head, the kicking part and the flaps on its pitch part.
void TurretPrefab::AddAnimations(engine::GameObject& root, engine::GameObject& pivot) const {
  // The head is found as the pivot's parent, as Build arranged it; a pivot without a parent falls
  // back to the root.
  engine::GameObject* head = pivot.transform().parent() ? pivot.transform().parent()->gameObject() : &root;
  engine::JsonReader all(animations, name + ".json", "animations");
  const std::string prefix = "Turret." + turretName + ".";
  // Makes one movable piece: an object at the given position, or at its parent's origin, with an
  // optional model. The part name also goes into the model's name, so different pieces of one
  // turret need different part names.
  auto part = [&](const engine::JsonReader& data, const std::string& partName, engine::GameObject* parent) {
    engine::GameObject* object = engine::GameObject::Create(partName, parent);
    object->transform().SetLocalPosition(data.Vec3("position", {0, 0, 0}));
    AddVisual(prefix + partName, ReadParts(data, "parts"), object);
    return object;
  };
  // Left and right parts are placed relative to the Vents object, which sits at the head's origin.
  // Timing values missing from the asset keep the component's own defaults.
  if (all.Has("overheat")) {
    engine::JsonReader data = all.Object("overheat");
    engine::GameObject* vents = engine::GameObject::Create("Vents", head);
    auto* animation = vents->AddComponent<OverheatAnimation>();
    animation->distance = data.Float("distance", animation->distance);
    animation->openTime = data.Float("openTime", animation->openTime);
    animation->closeTime = data.Float("closeTime", animation->closeTime);
    animation->rateOverTime = data.Float("rateOverTime", animation->rateOverTime);
    animation->leftPart = &part(data.Object("left"), "Vent Left", vents)->transform();
    animation->rightPart = &part(data.Object("right"), "Vent Right", vents)->transform();
    int index = 0;
    for (const engine::JsonReader& entry : data.Array("particles")) {
      engine::GameObject* smoke = engine::GameObject::Create("Vent Smoke " + std::to_string(index++), vents);
      smoke->transform().SetLocalPosition(entry.Vec3("position", {0, 0, 0}));
      // Turning by -90 degrees about x points the object's z axis from forward to up.
      smoke->transform().SetLocalEulerAngles({-90, 0, 0});
      auto* particles = smoke->AddComponent<engine::ParticleSystem>();
      particles->main.startLifetime = engine::MinMaxFloat(0.4f, 0.8f);
      particles->main.startSpeed = engine::MinMaxFloat(1.0f, 2.0f);
      particles->main.startSize = engine::MinMaxFloat(0.08f, 0.16f);
      if (entry.Has("color")) particles->main.startColor = engine::MinMaxColor(ReadColorField(entry, "color"));
      particles->shape.angle = 15;
      particles->shape.radius = 0.05f;
      // The smoke starts with no emission. The asset's rateOverTime goes to the OverheatAnimation
      // instead, which is also handed each particle system.
      particles->emission.rateOverTime = 0;
      animation->listParticles.push_back(particles);
    }
  }
  // One block describes both the piece and its motion: the object built from its position and
  // parts carries the ShootAnimation and is also the part it moves.
  if (all.Has("shoot")) {
    engine::JsonReader data = all.Object("shoot");
    engine::GameObject* kicker = part(data, "Breech", &pivot);
    auto* animation = kicker->AddComponent<ShootAnimation>();
    animation->stickOut = &kicker->transform();
    animation->distance = data.Float("distance", animation->distance);
    animation->openTime = data.Float("openTime", animation->openTime);
    animation->closeTime = data.Float("closeTime", animation->closeTime);
    animation->closeBoost = data.Float("closeBoost", animation->closeBoost);
  }
  if (all.Has("flaps")) {
    engine::JsonReader data = all.Object("flaps");
    engine::GameObject* flaps = engine::GameObject::Create("Flaps", &pivot);
    auto* animation = flaps->AddComponent<ShootAnimation2>();
    animation->animationTime = data.Float("animationTime", animation->animationTime);
    if (animation->animationTime <= 0) data.Fail("animationTime", "must be above 0");
    animation->delay = data.Float("delay", animation->delay);
    // Without a curve the component keeps its own. Each entry must hold exactly two values, so
    // [0.3, 50] becomes a key of 50 degrees at progress 0.3 and [0.3] fails. A value that isn't a
    // number counts as 0: ["a", 50] gives 50 degrees at progress 0.
    if (data.Has("curve")) {
      std::vector<engine::Keyframe> keys;
      for (const engine::JsonReader& key : data.Array("curve")) {
        std::vector<float> pair;
        for (const auto& value : key.Json()) pair.push_back(value.is_number() ? value.get<float>() : 0.0f);
        if (pair.size() != 2) key.Fail("needs [progress, degrees]");
        keys.push_back({pair[0], pair[1]});
      }
      animation->curveAngle = engine::AnimationCurve(keys);
    }
    // Both sides of a pair share the index, giving "Flap Left 0" and "Flap Right 0" and keeping
    // the model names apart. The two lists grow together, so equal positions in them belong to the
    // same pair.
    int index = 0;
    for (const engine::JsonReader& pair : data.Array("pairs")) {
      animation->leftParts.push_back(&part(pair.Object("left"), "Flap Left " + std::to_string(index), flaps)->transform());
      animation->rightParts.push_back(&part(pair.Object("right"), "Flap Right " + std::to_string(index), flaps)->transform());
      ++index;
    }
  }
}

}  // namespace spacetd
