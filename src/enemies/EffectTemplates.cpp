// EffectTemplates.
#include "enemies/EffectTemplates.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ZPoolLifeTime.h"
#include "enemies/DissolveActivator.h"
#include "enemies/DissolveManager.h"
#include "enemies/DissolveOnEnable.h"
#include "enemies/EffectsManager.h"
#include "enemies/FallApart.h"
#include "enemies/ShipDestruction.h"
#include "enemies/SimpleExplode.h"
#include "enemies/WarpRim.h"
#include "core/ZBoozinga.h"
#include "enemies/SceneDecorations.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/Renderer.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd::EffectTemplates {

namespace {

using nlohmann::json;

// A range is one number or two; a colour is a "#RRGGBB" text.
void CheckRange(const engine::JsonReader& settings, const char* field) {
  // A missing range passes, because the builders bring a default for each one.
  if (!settings.Has(field)) return;
  if (settings.Json()[field].is_array() && settings.Floats(field).size() != 2) settings.Fail(field, "needs one number or two");
  if (!settings.Json()[field].is_array()) settings.Float(field);
}

// The values read here are dropped; the calls are made for the check of their kind. A new setting
// in BuildExplosion or AddBurst needs its line here as well.
void CheckExplosion(const engine::JsonReader& settings) {
  for (const char* number : {"life", "flashTime", "flashScale"}) settings.Float(number);
  for (const char* text : {"flash", "glow", "sound"}) settings.String(text);
  const engine::JsonReader particles = settings.Object("particles");
  for (const char* range : {"life", "speed", "size"}) CheckRange(particles, range);
  particles.Int("count");
  particles.String("from");
  particles.String("to");
  particles.Bool("stretch");
}

void CheckShip(const engine::JsonReader& settings) {
  settings.Bool("dissolve");
  settings.Float("bigSize");
  settings.String("bigKind");
  // AddDeathEffects converts this list to strings in one go, and nlohmann throws on an element of
  // another kind.
  settings.Strings("fallApart");
  settings.String("simpleExplode");
  for (const engine::JsonReader& entry : settings.Array("breakUp")) {
    entry.String("part");
    entry.Int("amount");
  }
}

// Every setting the builders read, with its kind: they read the file by hand, so a value of
// another kind would otherwise stop them half-way.
void CheckEffects(const engine::JsonReader& asset) {
  const engine::JsonReader portal = asset.Object("portal");
  for (const char* range : {"life", "size"}) CheckRange(portal, range);
  for (const char* text : {"color", "rim", "sound"}) portal.String(text);
  portal.Float("rate");
  portal.Float("rimGlow");
  const engine::JsonReader dissolve = asset.Object("dissolve");
  dissolve.String("sliceColor");
  for (const char* number : {"dissolveTime", "smallDelay", "bigSize"}) dissolve.Float(number);
  const engine::JsonReader explosions = asset.Object("explosions");
  // Explosion kinds and ship names are free keys of the file, so the loops follow what is there
  // and not a fixed list.
  for (const auto& [kind, settings] : explosions.Json().items()) CheckExplosion(explosions.Object(kind));
  const engine::JsonReader ships = asset.Object("ships");
  for (const auto& [name, settings] : ships.Json().items()) CheckShip(ships.Object(name));
}

// The effect settings; a damaged file is said once and every effect takes its built-in look.
const json& Asset() {
  // Read on the first call and kept for the rest of the run, so later changes to the file are not
  // seen.
  static const json asset = [] {
    json checked = json::object();
    engine::Resources::ReadJson("Effects/Battle", [&](const engine::JsonReader& reader) {
      CheckEffects(reader);
      // Comes after the check, so a check that throws leaves the empty object, and the value()
      // lookups on it return their defaults.
      checked = reader.Json();
    });
    return checked;
  }();
  return asset;
}

engine::Color ColorOf(const json& value, const engine::Color& fallback) {
  // Loaded with the fallback first, so a missing key or a value that is not text keeps it.
  engine::Color color = fallback;
  if (value.is_string()) engine::Color::FromHex(value.get<std::string>(), color);
  return color;
}

// A pair such as [0.5, 1] becomes a minimum and a maximum, and a single 0.8 becomes a constant.
// Anything else, including the null that callers pass for a missing key, gives the fallback.
engine::MinMaxFloat RangeOf(const json& value, float fallback) {
  if (value.is_array() && value.size() == 2) return {value[0].get<float>(), value[1].get<float>()};
  if (value.is_number()) return {value.get<float>()};
  return {fallback};
}

// A one-shot burst of additive sparks that fade from `from` to `to` and shrink as they go.
void AddBurst(engine::GameObject* parent, const json& settings) {
  engine::GameObject* holder = engine::GameObject::Create("Sparks", parent);
  auto* ps = holder->AddComponent<engine::ParticleSystem>();
  ps->main.looping = false;
  ps->main.duration = 0.2f;
  ps->main.startLifetime = RangeOf(settings.value("life", json()), 0.6f);
  ps->main.startSpeed = RangeOf(settings.value("speed", json()), 6.0f);
  ps->main.startSize = RangeOf(settings.value("size", json()), 0.3f);
  ps->main.simulationSpace = engine::EParticleSimulationSpace::Local;
  ps->main.maxParticles = 400;
  // No steady stream: the sparks come from the one burst below.
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {engine::ParticleBurst{0.0f, settings.value("count", 30), 1, 0.01f}};
  ps->shape.shapeType = engine::EParticleShape::Sphere;
  ps->shape.radius = 0.3f;
  ps->colorOverLifetime.enabled = true;
  engine::Color to = ColorOf(settings.value("to", json()), engine::Color::red);
  // A "#RRGGBB" text carries no transparency, so the end colour is made clear here, after the
  // lookup; otherwise sparks would vanish abruptly at the end of their life.
  to.a = 0;
  ps->colorOverLifetime.color = engine::Gradient::TwoColors(ColorOf(settings.value("from", json()), engine::Color::white), to);
  ps->sizeOverLifetime.enabled = true;
  // Scales the start size down to 30%: a spark of 0.3 ends at 0.09.
  ps->sizeOverLifetime.size = engine::AnimationCurve::Linear(0, 1, 1, 0.3f);
  if (settings.value("stretch", false)) {
    ps->renderer.renderMode = engine::EParticleRenderMode::Stretch;
    ps->renderer.velocityScale = 0.05f;
  }
}

engine::GameObject* BuildExplosion(const std::string& kind, const json& settings) {
  engine::GameObject* root = engine::GameObject::Create(kind);
  // Switched off before any component is added, so that the template itself does not start to play
  // or time out while it is being built.
  root->SetActive(false);
  root->AddComponent<ZPoolLifeTime>()->lifeTime = settings.value("life", 1.0f);
  // The flash: an emissive ball bright enough for the bloom, swelling and then shrinking away.
  const std::string flashColor = settings.value("flash", std::string("#FFB347"));
  // Without its own glow the flash shines in its base colour.
  const std::string glow = settings.value("glow", flashColor);
  // The flash is described in the model library's own JSON form, so it is built the same way as
  // the ship models. It casts no shadow, being a light effect.
  json model = {{"materials", {{"Flash", {{"shader", "Standard"}, {"color", flashColor}, {"colors", {{"_EmissionColor", glow}}},
                                           {"floats", {{"_EmissiveIntensity", 3.0}}}, {"keywords", {"_EMISSION"}}}}}},
                {"parts", json::array({{{"name", "Flash"}, {"mesh", "Icosphere"}, {"material", "Flash"}, {"castShadows", false}}})}};
  // The prefix keeps effect names apart from ship models. If registering or building fails, the
  // explosion still gets its sparks and sound.
  if (engine::ModelLibrary::Register("Effect." + kind, model))
    if (engine::GameObject* flash = engine::ModelLibrary::Build("Effect." + kind, root)) {
      auto* pulse = flash->AddComponent<MeshAnimation>();
      pulse->looped = false;
      pulse->animationTime = settings.value("flashTime", 0.4f);
      const float scale = settings.value("flashScale", 1.0f);
      // The keys grow from 30% to full size in the first quarter and fall to nothing at the end: a
      // flashScale of 2 gives 0.6, 2 and 0.
      pulse->scaleCurve = engine::AnimationCurve({{0, 0.3f * scale, 0, 0}, {0.25f, scale, 0, 0}, {1, 0, 0, 0}});
      pulse->alphaCurve = engine::AnimationCurve::Constant(0, 1, 1);
    }
  if (settings.contains("particles")) AddBurst(root, settings["particles"]);
  const std::string sound = settings.value("sound", std::string());
  // A kind without a sound, or whose clip is not found, is just silent; the rest of the explosion
  // is unaffected.
  if (!sound.empty())
    if (auto clip = engine::SoundLibrary::Get(sound)) {
      auto* source = root->AddComponent<engine::AudioSource>();
      source->clip = clip;
      source->spatialBlend = 1;
      source->minDistance = 20;
      source->volume = 0.6f;
    }
  return root;
}

engine::GameObject* BuildPortal() {
  // value() returns a copy, and binding it to a const reference keeps that copy alive until the
  // function ends.
  const json& settings = Asset().value("portal", json::object());
  engine::GameObject* root = engine::GameObject::Create("WarpPortal");
  root->SetActive(false);
  auto* timing = root->AddComponent<WarpTime>();
  engine::GameObject* swirl = engine::GameObject::Create("Swirl", root);
  auto* ps = swirl->AddComponent<engine::ParticleSystem>();
  ps->main.looping = false;
  // Tied to the cycle of WarpTime, since the rim below uses this particle system as its clock.
  // Changing one length alone would pull swirl, timing and rim apart.
  ps->main.duration = WarpTime::kCycle;
  ps->main.startLifetime = RangeOf(settings.value("life", json()), 1.0f);
  // Negative speeds draw the particles inward from the sphere. With the default life of 1 second
  // they travel 0.2 to 0.6, against a radius of 0.5.
  ps->main.startSpeed = engine::MinMaxFloat(-0.6f, -0.2f);
  ps->main.startSize = RangeOf(settings.value("size", json()), 0.15f);
  ps->main.startColor = engine::MinMaxColor(ColorOf(settings.value("color", json()), engine::Color::cyan));
  ps->main.maxParticles = 600;
  ps->emission.rateOverTime = settings.value("rate", 150.0f);
  ps->shape.shapeType = engine::EParticleShape::Sphere;
  ps->shape.radius = 0.5f;
  ps->shape.radiusThickness = 0;
  ps->colorOverLifetime.enabled = true;
  // White leaves the start colour as it is, so this gradient changes nothing but the opacity.
  ps->colorOverLifetime.color = engine::Gradient::TwoColors(engine::Color::white, engine::Color(1, 1, 1, 0));
  timing->warpParticle = ps;
  const std::string rim = settings.value("rim", std::string("#9FE0FF"));
  // One colour serves as both base and glow. The torus is squashed to a twentieth along its own y
  // axis and turned by 90 degrees, which makes a thin ring.
  json model = {{"materials", {{"Rim", {{"shader", "Standard"}, {"color", rim}, {"colors", {{"_EmissionColor", rim}}},
                                         {"floats", {{"_EmissiveIntensity", settings.value("rimGlow", 1.2)}}}, {"keywords", {"_EMISSION"}}}}}},
                {"parts", json::array({{{"name", "Rim"}, {"mesh", "Torus"}, {"rotation", {90, 0, 0}}, {"scale", {1.0, 0.05, 1.0}},
                                        {"material", "Rim"}, {"castShadows", false}}})}};
  if (engine::ModelLibrary::Register("Effect.WarpRim", model))
    if (engine::GameObject* ring = engine::ModelLibrary::Build("Effect.WarpRim", root)) {
      auto* shape = ring->AddComponent<WarpRim>();
      shape->clock = ps;
      // Copied once at build time, so a later change to the timing's freezeTimeAt does not reach
      // the rim.
      shape->openAt = timing->freezeTimeAt;
    }
  if (auto clip = engine::SoundLibrary::Get(settings.value("sound", std::string("warp")))) {
    auto* source = root->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->spatialBlend = 1;
    source->minDistance = 30;
    source->volume = 0.5f;
  }
  return root;
}

// The dissolving copy of a ship: its model on a free body, every material slicing away with a
// glowing edge.
engine::GameObject* BuildDissolve(const std::string& model) {
  const json& settings = Asset().value("dissolve", json::object());
  engine::GameObject* root = engine::GameObject::Create("Dissolve." + model);
  // Must precede the adding of DissolveOnEnable: on an active object its OnEnable would start
  // dissolving the template.
  root->SetActive(false);
  // No mass is set here, because DissolveItem::Initialize takes over that of the dead ship.
  auto* body = root->AddComponent<engine::Rigidbody>();
  body->drag = 0.2f;
  // When the model cannot be built, the template still comes back with its body and effect, but
  // with nothing to show.
  if (engine::GameObject* visual = engine::ModelLibrary::Build(model, root)) {
    const engine::Color edge = ColorOf(settings.value("sliceColor", json()), engine::Color(1, 0.5f, 0.1f, 1));
    // The true argument matters: everything here hangs below an inactive root, and a search
    // limited to active objects would miss it.
    for (engine::Renderer* renderer : visual->GetComponentsInChildren<engine::Renderer>(true))
      for (auto& material : renderer->materials()) material->SetColor("_SliceColor", edge);
  }
  auto* dissolve = root->AddComponent<DissolveOnEnable>();
  dissolve->dissolveTime = settings.value("dissolveTime", 2.0f);
  dissolve->smallExpSecDelay = settings.value("smallDelay", 0.3f);
  // A common default; AddDeathEffects replaces it with the ship's own size where the settings give
  // one.
  dissolve->bigExpSize = settings.value("bigSize", 5.0f);
  // Bit 8 alone, which is 256, the same as the component's default mask.
  dissolve->layerMask = 1u << 8;
  return root;
}

// Searches depth first: a child is tested before its own children, and those before the next
// sibling. With duplicate names the first in that order wins, even if a later one lies nearer the
// top. The starting transform itself is not tested, and null means no match.
engine::Transform* FindPart(engine::Transform& under, const std::string& name) {
  for (int i = 0; i < under.childCount(); ++i) {
    engine::Transform* child = under.GetChild(i);
    if (child->gameObject()->name == name) return child;
    if (engine::Transform* deeper = FindPart(*child, name)) return deeper;
  }
  return nullptr;
}

// The break-apart copy of a ship: its model on a free body, the named parts ready to burst off on
// bodies of their own, the rest dissolving as the core.
engine::GameObject* BuildFallApart(const std::string& model, const std::vector<std::string>& partNames) {
  const json& settings = Asset().value("dissolve", json::object());
  const engine::Color edge = ColorOf(settings.value("sliceColor", json()), engine::Color(1, 0.5f, 0.1f, 1));
  engine::GameObject* root = engine::GameObject::Create("FallApart." + model);
  root->SetActive(false);
  auto* body = root->AddComponent<engine::Rigidbody>();
  body->drag = 0.2f;
  auto* breaking = root->AddComponent<FallApart>();
  breaking->rigidbody = body;
  // The root stands in as the collider of the core, as no separate object is made for it.
  breaking->midCollider = &root->transform();
  engine::GameObject* visual = engine::ModelLibrary::Build(model, root);
  // Without a model there is nothing to split, but the caller still gets a valid template with a
  // body.
  if (!visual) return root;
  breaking->midMesh = &visual->transform();
  std::vector<engine::Renderer*> taken;
  for (const std::string& name : partNames) {
    engine::Transform* mesh = FindPart(visual->transform(), name);
    // A name the model does not have is skipped, so the remaining pieces are still made.
    if (!mesh) continue;
    engine::GameObject* piece = engine::GameObject::Create("Piece." + name, root);
    // The piece starts where its mesh sits on the hull, so that it bursts off from there and not
    // from the ship's centre.
    piece->transform().SetPosition(mesh->position());
    piece->SetActive(false);
    auto* pieceBody = piece->AddComponent<engine::Rigidbody>();
    pieceBody->mass = 5;
    pieceBody->drag = 0.1f;
    FallApartItem item;
    // One piece object serves as part, collider and explosion point at once.
    item.part = &piece->transform();
    item.rb = pieceBody;
    item.collider = &piece->transform();
    item.explosionPoint = &piece->transform();
    // The mesh stays under the model here; the item merely links it to its piece.
    item.mesh = mesh;
    for (engine::Renderer* renderer : mesh->gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
      item.renderers.emplace_back(renderer);
      // Remembered so that the loop over the whole model can tell the pieces from the core.
      taken.push_back(renderer);
    }
    breaking->items.push_back(item);
  }
  for (engine::Renderer* renderer : visual->GetComponentsInChildren<engine::Renderer>(true)) {
    for (auto& material : renderer->materials()) material->SetColor("_SliceColor", edge);
    // What no piece has claimed forms the core: of five renderers with two taken, three go here.
    // The edge colour above is set on all five, as pieces and core dissolve alike.
    if (std::find(taken.begin(), taken.end(), renderer) == taken.end()) breaking->renderers.emplace_back(renderer);
  }
  return root;
}

// A body and a lifetime with no model: the dummy is invisible and serves to carry an explosion
// along. It has no DissolveOnEnable, so ZPoolLifeTime is what limits its stay, and ActivateDummy
// overwrites the 3 seconds set here.
engine::GameObject* BuildDummy() {
  engine::GameObject* root = engine::GameObject::Create("DissolveDummy");
  root->SetActive(false);
  root->AddComponent<engine::Rigidbody>()->drag = 0.2f;
  root->AddComponent<ZPoolLifeTime>()->lifeTime = 3;
  return root;
}

engine::GameObject* Template(const std::string& name, engine::Prefabs::Builder builder) {
  // The first builder registered under a name is kept and later ones are ignored, so callers that
  // share a name share one template.
  if (!engine::Prefabs::Has(name)) engine::Prefabs::Register(name, std::move(builder));
  return engine::Prefabs::Get(name);
}

ESmallExplosion SmallKind(const std::string& name) {
  if (name == "small") return ESmallExplosion::small;
  if (name == "spikes") return ESmallExplosion::spikes;
  if (name == "sparkles") return ESmallExplosion::sparkles;
  // An unknown name means no explosion here, whereas BigKind falls back to the ordinary big one.
  return ESmallExplosion::none;
}

EBigExplosion BigKind(const std::string& name) {
  if (name == "bigBoss") return EBigExplosion::bigBoss;
  if (name == "sparkles") return EBigExplosion::sparkles;
  if (name == "none") return EBigExplosion::none;
  return EBigExplosion::big;
}

}  // namespace

engine::GameObject* Explosion(const std::string& kind) {
  const json& all = Asset().value("explosions", json::object());
  // Kinds exist only through the settings; one that is not listed gives null. The test must come
  // first, because [] on a const nlohmann object requires the key to be present.
  if (!all.contains(kind)) return nullptr;
  // The settings are captured by value, since the local copy they come from ends with this call
  // while the builder may be kept and run later.
  return Template("Effect." + kind, [kind, settings = all[kind]] { return BuildExplosion(kind, settings); });
}

// A slot whose kind is missing from the settings is set to null.
void FillExplosions(ZBoozinga& booms) {
  booms.smallExplosion = Explosion("SmallBoom");
  booms.smallSpikes = Explosion("SpikesBoom");
  booms.smallSparkles = Explosion("SmallSparkles");
  booms.bigExplosion = Explosion("BigBoom");
  booms.bossExplosion = Explosion("BossBoom");
  booms.bigSparkles = Explosion("BigSparkles");
}

void FillPortals(EffectsManager& effects) { effects.warpEffect = Template("Effect.WarpPortal", BuildPortal); }

engine::GameObject* DissolveTemplate(const std::string& model) {
  // Tested before registering, so that an unknown model leaves no empty template behind under its
  // name.
  if (!engine::ModelLibrary::Has(model)) return nullptr;
  return Template("Dissolve." + model, [model] { return BuildDissolve(model); });
}

void FillDissolves(DissolveManager& dissolves) {
  // Has to run before the manager's first pool lookup, because the pools are built from these
  // lists just once. A model left out of the list below gets no pool from here, even if
  // AddDeathEffects makes a template for it.
  dissolves.dissolveDummy = Template("Effect.DissolveDummy", BuildDummy);
  // Every ship model that dies dissolving.
  for (const char* model : {"Fighter", "Frigate", "Cruiser", "Carrier", "Cube", "CubeBoss", "CubeDrone", "CubeMender"})
    if (engine::GameObject* copy = DissolveTemplate(model)) dissolves.dissolvePrefabs.emplace_back(copy);
}

void AddDeathEffects(engine::GameObject* ship, const std::string& shipName, const std::string& model) {
  const json& ships = Asset().value("ships", json::object());
  // A ship the settings do not name gets no death effects. For a listed one the four blocks below
  // are independent, so it can carry several at once.
  if (!ship || !ships.contains(shipName)) return;
  const json& settings = ships[shipName];
  if (settings.value("dissolve", false))
    if (engine::GameObject* copy = DissolveTemplate(model)) {
      auto* activator = ship->AddComponent<DissolveActivator>();
      activator->dissolveShip = copy;
      if (auto* dissolve = copy->GetComponent<DissolveOnEnable>()) {
        // Written to the template itself, which ships of the same model share, and carried into
        // each copy by the component's copy constructor. Copies made earlier keep their old
        // values.
        dissolve->bigExpSize = settings.value("bigSize", dissolve->bigExpSize);
        dissolve->bigExplosion = BigKind(settings.value("bigKind", std::string("big")));
      }
    }
  if (settings.contains("fallApart")) {
    const std::vector<std::string> parts = settings["fallApart"].get<std::vector<std::string>>();
    auto* split = ship->AddComponent<SplitShipActivator>();
    // The part names are captured by value, as the builder outlives this block. The template is
    // named after the model, so the first ship to register it decides the parts.
    split->fallApartPrefab = Template("FallApart." + model, [model, parts] { return BuildFallApart(model, parts); });
  }
  if (settings.contains("simpleExplode"))
    ship->AddComponent<SimpleExplode>()->explosionType = SmallKind(settings["simpleExplode"].get<std::string>());
  if (settings.contains("breakUp")) {
    auto* breakUp = ship->AddComponent<ShipDestruction>();
    for (const json& entry : settings["breakUp"]) {
      // Looks in the ship itself, not in a template, so its model must already be attached when
      // this is called. Parts that are not found are skipped.
      engine::Transform* part = FindPart(ship->transform(), entry.value("part", std::string()));
      if (!part) continue;
      DestructItem item;
      item.objectToHide = part->gameObject();
      item.explosionArea = part;
      // An entry that gives no amount gets 3.
      item.amount = entry.value("amount", 3);
      breakUp->items.push_back(item);
    }
  }
}

}  // namespace spacetd::EffectTemplates
