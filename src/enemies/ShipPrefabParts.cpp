// The beam weapons and cube enemies of ship assets.
#include "enemies/ShipPrefabParts.h"

#include "enemies/BotLaserWeapons.h"
#include "enemies/ChargeLaser.h"
#include "enemies/ZSpriteLookAtCamera.h"
#include "enemies/ZazuRotation.h"
#include "enemies/ZazuShip.h"
#include "platform/engine/GameObject.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/VolumetricLine.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

namespace {

// The callers pass the field's current value as the fallback, so a colour left out keeps the
// struct's default. A colour that is written must parse as hex text, or it is reported under its
// field name.
engine::Color ReadColor(const engine::JsonReader& reader, const std::string& field, engine::Color fallback) {
  if (!reader.Has(field)) return fallback;
  engine::Color color;
  if (!engine::Color::FromHex(reader.String(field), color)) reader.Fail(field, "is not a colour like \"#FF8040\"");
  return color;
}

/// A list of model parts, or a whole model with its own materials ({"materials", "parts"}).
nlohmann::json Parts(const engine::JsonReader& reader, const std::string& field) {
  // An absent field reads as an empty array, so the builders and checks below can ask empty()
  // whether there is anything to show. A list written as [] counts the same as no field.
  if (!reader.Has(field)) return nlohmann::json::array();
  const nlohmann::json& parts = reader.Json().at(field);
  // Only the outer shape is tested here: an array passes whatever it holds, and an object passes
  // once it has a "parts" key.
  if (!parts.is_array() && !(parts.is_object() && parts.contains("parts")))
    reader.Fail(field, "needs a list of model parts or a model with its materials and parts");
  return parts;
}

/// A named object holding the model (nothing inside when there are no parts).
engine::GameObject* Visual(const std::string& modelName, const nlohmann::json& parts, const std::string& name,
                           engine::GameObject* parent) {
  // The holder is made before the parts are looked at, so callers get an object they can hide,
  // attach components to or take the transform of, even when it shows nothing.
  engine::GameObject* holder = engine::GameObject::Create(name, parent);
  if (parts.empty()) return holder;
  // A bare list is wrapped as {"parts": [...]}, while a whole model goes through unchanged with
  // its own materials.
  const nlohmann::json model = parts.is_array() ? nlohmann::json{{"parts", parts}} : parts;
  // Models are registered by name, so callers put the ship's prefix into modelName to keep two
  // ships' parts apart. When registration is refused nothing is built and the holder stays empty.
  if (engine::ModelLibrary::Register(modelName, model)) engine::ModelLibrary::Build(modelName, holder);
  return holder;
}

/// The ship asset a cube names, checked at load.
void RequireShip(const engine::JsonReader& reader, const std::string& field, const std::string& path,
                 const std::string& shipName) {
  // AddCube asks for the named ship's template while this ship's own is still being built, so a
  // cube that named itself would need its own template before it was finished.
  if (path == "Ships/" + shipName) reader.Fail(field, "cannot name the ship itself");
  if (!engine::Resources::Load<ShipPrefab>(path)) reader.Fail(field, "no ship asset \"" + path + "\"");
}

}  // namespace

// [SECTION] Beams

namespace {

/// A flat additive glow for sprites: a quad turned to face the way its holder looks.
nlohmann::json GlowSprite(const std::string& name, engine::Vector3 scale) {
  // The material is looked up by the name "Glow", which GlowMaterials defines; the two must keep
  // the same name.
  return {{"name", name},
          {"mesh", "Quad"},
          // The quad's face looks down -z; its holder's forward points at the camera.
          {"rotation", {0, 180, 0}},
          {"scale", {scale.x, scale.y, scale.z}},
          {"castShadows", false},
          {"material", "Glow"}};
}

// One material serves all the sprites of a model, so they share a single tint. The colour goes in
// as hex text because the model is described in JSON.
nlohmann::json GlowMaterials(const engine::Color& color) {
  return {{"Glow", {{"shader", "Particles/Additive"}, {"color", engine::Color::ToHex(color)}, {"textures", {{"_MainTex", "glow_dot"}}}}}};
}

}  // namespace

// Builds the hidden template that AddBeamWeapon sets as a weapon's charge effect: a ChargeLaser on
// the root, a "Spin" child for it to turn, a separate line template and the cross. The charge time
// comes from the beam rather than the figure's own data, so the two cannot drift apart.
engine::GameObject* ChargeFigure(const std::string& name, const ShipChargeFigureData& f, float chargeTime) {
  engine::GameObject* root = engine::GameObject::Create(name);
  auto* figure = root->AddComponent<ChargeLaser>();
  figure->rectSize = f.rectSize;
  figure->crossDistance = f.crossDistance;
  figure->rotationSpeed = f.rotationSpeed;
  figure->laserAmount = f.laserAmount;
  // The lines meet as the charge ends and the beam starts.
  figure->chargeTime = chargeTime;
  engine::GameObject* spin = engine::GameObject::Create("Spin", root);
  figure->rotationObject = &spin->transform();
  // The line is created without the root as parent, since it is a template handed over through
  // laserPrefab and not a visible part of the figure.
  engine::GameObject* line = engine::GameObject::Create(name + ".Line");
  auto* renderer = line->AddComponent<engine::LineRenderer>();
  renderer->startWidth = f.lineWidth;
  // The line tapers and fades towards its end: a lineWidth of 0.15 ends at 0.06, with an end alpha
  // of 0.6.
  renderer->endWidth = f.lineWidth * 0.4f;
  renderer->SetColors(f.color, f.color.WithAlpha(0.6f));
  line->SetActive(false);
  figure->laserPrefab = line;
  // The cross: two crossed glows and a soft dot, always turned to the camera.
  engine::GameObject* cross = engine::GameObject::Create("Cross", root);
  // The cross hangs from the root and not from "Spin", so turning the lines does not turn it as
  // well.
  cross->AddComponent<ZSpriteLookAtCamera>();
  // Sizes follow crossSize: at 3 the dot is 1.8 across, the bar 3 by 0.36 and the post 0.36 by 3.
  const float s = f.crossSize;
  const nlohmann::json model = {{"materials", GlowMaterials(f.color)},
                                {"parts",
                                 {GlowSprite("Dot", {s * 0.6f, s * 0.6f, 1}), GlowSprite("Bar", {s, s * 0.12f, 1}),
                                  GlowSprite("Post", {s * 0.12f, s, 1})}}};
  if (engine::ModelLibrary::Register(name + ".Cross", model)) engine::ModelLibrary::Build(name + ".Cross", cross);
  cross->SetActive(false);
  figure->crossEffect = cross;
  root->SetActive(false);
  return root;
}

// Every read passes the present value as its default, so an asset lists only what differs. The
// fields of all the beam classes are read whatever the weapon's class is; AddBeamWeapon later
// picks the ones its class uses.
void ReadBeamData(const engine::JsonReader& reader, ShipBeamData& beam) {
  beam.laserWidth = reader.Float("laserWidth", beam.laserWidth);
  beam.initFireDelay = reader.Float("initFireDelay", beam.initFireDelay);
  beam.hasCharging = reader.Bool("hasCharging", beam.hasCharging);
  beam.chargeTime = reader.Float("chargeTime", beam.chargeTime);
  beam.chargePosition = reader.Float("chargePosition", beam.chargePosition);
  beam.minAttackTime = reader.Float("minAttackTime", beam.minAttackTime);
  beam.maxAttackTime = reader.Float("maxAttackTime", beam.maxAttackTime);
  beam.minCooldown = reader.Float("minCooldown", beam.minCooldown);
  beam.maxCooldown = reader.Float("maxCooldown", beam.maxCooldown);
  beam.attackTime = reader.Float("attackTime", beam.attackTime);
  beam.laserTime = reader.Float("laserTime", beam.laserTime);
  beam.color = ReadColor(reader, "beamColor", beam.color);
  beam.width = reader.Float("beamWidth", beam.width);
  // Read before the charge figure, because the check that a beam does not have both looks at
  // chargeParts.
  beam.chargeParts = Parts(reader, "chargeEffect");
  if (reader.Has("chargeFigure")) {
    engine::JsonReader figure = reader.Object("chargeFigure");
    ShipChargeFigureData& f = beam.chargeFigure;
    // The object's presence is the switch: an empty "chargeFigure": {} already gives a figure with
    // all the default values.
    f.present = true;
    f.rectSize = figure.Float("rectSize", f.rectSize);
    f.crossDistance = figure.Float("crossDistance", f.crossDistance);
    f.rotationSpeed = figure.Float("rotationSpeed", f.rotationSpeed);
    f.laserAmount = figure.Int("laserAmount", f.laserAmount);
    // Four lines make the square; more repeat its corners, and a bound keeps a typo from
    // making thousands of lines per ship.
    if (f.laserAmount < 1 || f.laserAmount > 16) figure.Fail("laserAmount", "is 1 to 16 lines");
    f.color = ReadColor(figure, "color", f.color);
    f.lineWidth = figure.Float("lineWidth", f.lineWidth);
    f.crossSize = figure.Float("crossSize", f.crossSize);
    if (!beam.chargeParts.empty()) reader.Fail("chargeFigure", "a beam has a charge effect or a charge figure, not both");
  }
  // The ranges are compared after defaults are filled in, so one bound alone can fail:
  // "minAttackTime": 4 without a maximum is reported, since the maximum is still 3. Equal bounds
  // are accepted.
  if (beam.minAttackTime > beam.maxAttackTime) reader.Fail("minAttackTime", "is above maxAttackTime");
  if (beam.minCooldown > beam.maxCooldown) reader.Fail("minCooldown", "is above maxCooldown");
}

// Each branch adds the component and sets what only that class has, then leaves it in the shared
// BeamWeapon pointer, through which the common fields and templates are set once. A new beam class
// needs its own branch here.
void AddBeamWeapon(engine::GameObject* holder, const ShipWeaponData& w, const std::string& prefix) {
  BeamWeapon* weapon = nullptr;
  const ShipBeamData& b = w.beam;
  if (w.className == "BotLaserWeapon") {
    auto* laser = holder->AddComponent<BotLaserWeapon>();
    laser->initFireDelay = b.initFireDelay;
    weapon = laser;
  } else if (w.className == "BotLaser2Weapon") {
    auto* laser = holder->AddComponent<BotLaser2Weapon>();
    laser->hasCharging = b.hasCharging;
    laser->chargeTime = b.chargeTime;
    laser->chargePosition = b.chargePosition;
    laser->minAttackTime = b.minAttackTime;
    laser->maxAttackTime = b.maxAttackTime;
    laser->minCooldown = b.minCooldown;
    laser->maxCooldown = b.maxCooldown;
    weapon = laser;
  } else {
    // There is no test of the name: any class other than the two above becomes a BossLaserWeapon.
    auto* laser = holder->AddComponent<BossLaserWeapon>();
    laser->chargeTime = b.chargeTime;
    laser->chargePosition = b.chargePosition;
    laser->attackTime = b.attackTime;
    laser->laserTime = b.laserTime;
    weapon = laser;
  }
  // A beam weapon takes its hit layer from the projectile data, so assets set it in the same place
  // as for guns; the other projectile fields are not used here.
  weapon->hitLayer = w.projectile.hitLayer;
  weapon->laserWidth = b.laserWidth;
  weapon->targetAngleToShoot = w.targetAngleToShoot;
  weapon->fireDelay = w.fireDelay;
  weapon->ammoSpeed = w.ammoSpeed;
  weapon->ammoLifetime = w.ammoLifetime;
  weapon->shotSoundClip = w.shotSound;

  // The beam: a plain line, or the boss's glowing one.
  engine::GameObject* beam = engine::GameObject::Create(prefix + "Beam");
  if (w.className == "BossLaserWeapon") {
    auto* line = beam->AddComponent<engine::VolumetricLine>();
    line->lineWidth = b.width;
    line->lineColor = b.color;
  } else {
    auto* line = beam->AddComponent<engine::LineRenderer>();
    line->startWidth = line->endWidth = b.width;
    line->SetColors(b.color, b.color);
  }
  // The beam, hit effect and charge effect are templates, so each is switched off once it is set
  // up and reaches the weapon only through its prefab field.
  beam->SetActive(false);
  weapon->ammoPrefab = beam;
  if (w.hitEffect.present) {
    engine::GameObject* effect = Visual(prefix + "BeamHit", w.hitEffect.parts, prefix + "BeamHit", nullptr);
    if (w.hitEffect.faceCamera) effect->AddComponent<ZSpriteLookAtCamera>();
    effect->SetActive(false);
    weapon->hitEffectPrefab = effect;
  }
  // The figure is tried first, though loading already reports a beam that has both. hasCharging
  // plays no part in this choice: the template is attached whenever the data describes one.
  if (b.chargeFigure.present) {
    weapon->chargeEffectPrefab = ChargeFigure(prefix + "Charge", b.chargeFigure, b.chargeTime);
  } else if (!b.chargeParts.empty()) {
    engine::GameObject* charge = Visual(prefix + "Charge", b.chargeParts, prefix + "Charge", nullptr);
    charge->SetActive(false);
    weapon->chargeEffectPrefab = charge;
  }
}

// [SECTION] Cubes

void ReadCubeData(const engine::JsonReader& reader, const std::string& className, const std::string& shipName,
                  ShipCubeData& cube) {
  cube.childShip = reader.String("childShip", "");
  if (!cube.childShip.empty()) RequireShip(reader, "childShip", cube.childShip, shipName);
  cube.inlineAmount = reader.Int("inlineAmount", className == "ZazuBoss" ? 2 : cube.inlineAmount);
  if (cube.inlineAmount < 1 || cube.inlineAmount > 4) reader.Fail("inlineAmount", "is 1 to 4 cells per edge");
  if (reader.Has("core")) {
    engine::JsonReader core = reader.Object("core");
    // As with the charge figure, writing "core" is enough: an empty object gives a core with a
    // rotation time of 1 and delays of 2 to 4.
    cube.hasCore = true;
    cube.rotationTime = core.Float("rotationTime", cube.rotationTime);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(cube.rotationTime > 0)) core.Fail("rotationTime", "must be above 0 seconds");
    cube.minRotDelay = core.Float("minRotDelay", cube.minRotDelay);
    cube.maxRotDelay = core.Float("maxRotDelay", cube.maxRotDelay);
  }
  cube.childsLimit = reader.Int("childsLimit", cube.childsLimit);
  if (cube.childsLimit < 0) reader.Fail("childsLimit", "cannot be negative");
  cube.shieldParts = Parts(reader, "shield");
  // Both names are read for every cube class but checked only for the boss, the one class for
  // which AddCube uses them. Chargers are required there; healers may be left out.
  cube.chargerShip = reader.String("chargerShip", "");
  cube.healerShip = reader.String("healerShip", "");
  if (className == "ZazuBoss") {
    if (cube.chargerShip.empty()) reader.Fail("chargerShip", "a cube boss needs the ship asset of its chargers");
    RequireShip(reader, "chargerShip", cube.chargerShip, shipName);
    if (!cube.healerShip.empty()) RequireShip(reader, "healerShip", cube.healerShip, shipName);
    if (cube.shieldParts.empty()) reader.Fail("shield", "a cube boss needs the parts of its shield");
  }
  cube.chargerAmount = reader.Int("chargerAmount", cube.chargerAmount);
  // Without chargers the shield would never fall.
  if (className == "ZazuBoss" && cube.chargerAmount < 1) reader.Fail("chargerAmount", "needs at least one charger");
  cube.healerAmount = reader.Int("healerAmount", cube.healerAmount);
  cube.minHpActivator = reader.Float("minHpActivator", cube.minHpActivator);
  cube.spawnRadius = reader.Float("spawnRadius", cube.spawnRadius);
  cube.shieldRadius = reader.Float("shieldRadius", cube.shieldRadius);
  cube.lineColor = ReadColor(reader, "lineColor", cube.lineColor);
  if (reader.Has("healPerSec")) cube.healPerSec.Load(reader.Object("healPerSec"));
  cube.healEffectParts = Parts(reader, "healEffect");
}

// Gives the turning core when the ship has one, otherwise the root. AddCube creates the core, so
// calling this earlier would return the root even for a cube that is meant to have one.
engine::GameObject* ModelHolder(engine::GameObject* root) {
  if (ZazuRotation* core = root->GetComponentInChildren<ZazuRotation>(true)) return core->gameObject();
  return root;
}

// Adds the cube's ship component and sets only the cube-specific fields, returning it as a
// SpaceShip so the caller can go on with it. The prefix, such as "Ship.Fighter.", keeps model
// names registered here distinct per ship.
SpaceShip* AddCube(engine::GameObject* root, const ShipPrefab& data) {
  const ShipCubeData& c = data.cube;
  const std::string prefix = "Ship." + data.shipName + ".";
  if (c.hasCore) {
    auto* core = engine::GameObject::Create("Core", root)->AddComponent<ZazuRotation>();
    core->rotationTime = c.rotationTime;
    core->minRotDelay = c.minRotDelay;
    core->maxRotDelay = c.maxRotDelay;
  }
  // The boss's children return early from this branch, so the splitting and flock settings at the
  // end do not apply to them.
  if (data.className == "ZazuCharger" || data.className == "ZazuHealer") {
    ZazuBossChild* child = nullptr;
    if (data.className == "ZazuCharger") {
      auto* charger = root->AddComponent<ZazuCharger>();
      charger->shieldRadius = c.shieldRadius;
      auto* line = engine::GameObject::Create("ChargerLine", root)->AddComponent<engine::LineRenderer>();
      line->startWidth = 0.25f;
      line->endWidth = 0.6f;
      line->SetColors(c.lineColor, c.lineColor.WithAlpha(0.3f));
      // Only the renderer is disabled here; the line's object stays active, unlike the healer's
      // effect, which is hidden as a whole object.
      line->SetEnabled(false);
      charger->chargerLine = line;
      child = charger;
    } else {
      auto* healer = root->AddComponent<ZazuHealer>();
      healer->healPerSec = c.healPerSec;
      engine::GameObject* effect = Visual(prefix + "HealEffect", c.healEffectParts, "HealEffect", root);
      effect->SetActive(false);
      healer->healEffect = &effect->transform();
      child = healer;
    }
    child->spawnRadius = c.spawnRadius;
    return child;
  }
  ZazuShip* cube = nullptr;
  if (data.className == "ZazuBoss") {
    auto* boss = root->AddComponent<ZazuBoss>();
    boss->childsLimit = c.childsLimit;
    // This fetches another ship's template, building it first if it does not exist yet, so
    // building a boss can build its chargers, healers and fragments too. A missing asset leaves
    // the pointer null.
    boss->chargerPrefab = ShipPrefab::TemplateOf(c.chargerShip);
    boss->chargerAmount = c.chargerAmount;
    if (!c.healerShip.empty()) boss->healerPrefab = ShipPrefab::TemplateOf(c.healerShip);
    boss->healerAmount = c.healerAmount;
    boss->minHpActivator = c.minHpActivator;
    // The shield is a child of the root and not of the core, so it does not turn with it, and it
    // is left active in the template.
    boss->shieldObj = Visual(prefix + "Shield", c.shieldParts, "Shield", root);
    cube = boss;
  } else {
    cube = root->AddComponent<ZazuShip>();
  }
  // Shared by the boss and plain cubes, so a boss can split as well. Without a child ship,
  // childZazu is left untouched.
  if (!c.childShip.empty()) cube->childZazu = ShipPrefab::TemplateOf(c.childShip);
  cube->inlineAmount = c.inlineAmount;
  cube->useFlock = data.useFlock;
  return cube;
}

}  // namespace spacetd
