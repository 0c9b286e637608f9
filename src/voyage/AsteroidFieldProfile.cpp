// AsteroidFieldProfile.
#include "voyage/AsteroidFieldProfile.h"

#include "enemies/BountyProfile.h"
#include "enemies/EffectTemplates.h"
#include "enemies/ShipPrefab.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/ParticleSystem.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"
#include "voyage/Asteroid.h"
#include "voyage/AsteroidField.h"
#include "voyage/FieldColor.h"

namespace spacetd {

namespace {

// A missing field keeps the fallback, and a colour of three numbers gets alpha 1. The indexing
// below relies on Fail not returning for a shorter list.
engine::Color ReadColor(const engine::JsonReader& reader, const std::string& field, const engine::Color& fallback) {
  if (!reader.Has(field)) return fallback;
  std::vector<float> c = reader.Floats(field);
  if (c.size() < 3) reader.Fail(field, "needs three or four numbers");
  return engine::Color(c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0f);
}

// The range is checked on the int, before narrowing: 256 would otherwise turn into 0 unnoticed.
// The fallback passes through the same check.
uint8_t ReadSize(const engine::JsonReader& reader, const std::string& field, uint8_t fallback) {
  int value = reader.Int(field, fallback);
  if (value < 1 || value > 255) reader.Fail(field, "must be from 1 to 255");
  return static_cast<uint8_t>(value);
}

}  // namespace

// Reads rocks before generators, because a generator names its rocks by their position in the
// first list. Most optional values pass their current value as the fallback, so a missing entry
// keeps its default. The nebula, cloud and fog sections may be left out as a whole.
void AsteroidFieldProfile::Load(const engine::JsonReader& reader) {
  // Clearing first lets the same profile be loaded again without doubling its rocks.
  rocks.clear();
  for (const engine::JsonReader& entry : reader.RequiredArray("rocks")) {
    Rock rock;
    if (!entry.Has("model")) entry.Fail("model", "is needed");
    // The model is kept as raw JSON here and is handed to the model library when BuildRock runs.
    rock.model = entry.Json().at("model");
    if (entry.Has("bounty")) {
      // Shared ownership lets copies of the rock use one bounty. Without the entry the pointer
      // stays null, and the built rock gets a null bounty profile.
      rock.bounty = std::make_shared<BountyProfile>();
      rock.bounty->Load(entry.Object("bounty"));
    }
    rock.explosion = entry.String("explosion", rock.explosion);
    rock.syncRotation = entry.Bool("syncRotation", rock.syncRotation);
    rock.applyRandomRotation = entry.Bool("applyRandomRotation", rock.applyRandomRotation);
    rock.massPerScale = entry.Float("massPerScale", rock.massPerScale);
    rock.healthPerScale = entry.Float("healthPerScale", rock.healthPerScale);
    rock.colliderRadius = entry.Float("colliderRadius", rock.colliderRadius);
    rock.minIntensity = entry.Float("minIntensity", rock.minIntensity);
    rock.maxIntensity = entry.Float("maxIntensity", rock.maxIntensity);
    rock.scaledDamage = entry.Float("scaledDamage", rock.scaledDamage);
    rock.maxSplitIterations = entry.Int("maxSplitIterations", rock.maxSplitIterations);
    rock.childSize = entry.Float("childSize", rock.childSize);
    rock.splitDist = entry.Float("splitDist", rock.splitDist);
    rock.splitForce = entry.Float("splitForce", rock.splitForce);
    rock.splitTorque = entry.Float("splitTorque", rock.splitTorque);
    rock.maxTorque = entry.Float("maxTorque", rock.maxTorque);
    rock.pushRadius = entry.Float("pushRadius", rock.pushRadius);
    // Writing the test as "not above 0" also rejects NaN, which a plain "at or below 0" would let
    // through.
    if (!(rock.healthPerScale > 0) || !(rock.colliderRadius > 0)) entry.Fail("healthPerScale", "and colliderRadius must be above 0");
    if (!(rock.childSize >= 0 && rock.childSize < 1)) entry.Fail("childSize", "must be from 0 to below 1, so pieces get smaller");
    rocks.push_back(std::move(rock));
  }
  // The upper limit keeps each index within the 8-bit prefabId used by the field: 255 templates
  // take the ids 0 to 254.
  if (rocks.empty() || rocks.size() > 255) reader.Fail("rocks", "needs from 1 to 255 rock templates");
  generators.clear();
  for (const engine::JsonReader& entry : reader.RequiredArray("generators")) {
    Generator generator;
    for (int id : entry.Ints("rocks")) {
      // Checked before the cast, since -1 would otherwise become 255. With three rocks, 0 to 2 are
      // valid.
      if (id < 0 || id >= static_cast<int>(rocks.size())) entry.Fail("rocks", "names no rock template " + std::to_string(id));
      generator.rocks.push_back(static_cast<uint8_t>(id));
    }
    // AsteroidGenerator draws a random entry from this list and returns no rock when it is empty,
    // so such a generator would never place anything.
    if (generator.rocks.empty()) entry.Fail("rocks", "needs at least one rock template");
    generator.spawnDistance = entry.Float("spawnDistance", generator.spawnDistance);
    generator.dissapearDistance = entry.Float("dissapearDistance", generator.dissapearDistance);
    generator.maxAsteroids = entry.Int("maxAsteroids", generator.maxAsteroids);
    generator.minSize = ReadSize(entry, "minSize", generator.minSize);
    generator.maxSize = ReadSize(entry, "maxSize", generator.maxSize);
    generator.maxForce = entry.Float("maxForce", generator.maxForce);
    generator.maxTorque = entry.Float("maxTorque", generator.maxTorque);
    if (generator.maxSize < generator.minSize) entry.Fail("maxSize", "is below minSize");
    if (generator.maxAsteroids < 0 || generator.maxAsteroids > 200) entry.Fail("maxAsteroids", "must be from 0 to 200");
    // Both distances are measured from the ship. With 220 and 250, a rock can drift 30 units
    // further out before it is taken away.
    if (!(generator.dissapearDistance > generator.spawnDistance))
      entry.Fail("dissapearDistance", "must lie beyond spawnDistance, or placed rocks would go at once");
    generators.push_back(generator);
  }
  if (reader.Has("nebula")) {
    engine::JsonReader nebula = reader.Object("nebula");
    // The old colours are dropped only when the section is present, so a profile without it keeps
    // the ones it had.
    nebulaColors.clear();
    for (const engine::JsonReader& colour : nebula.Array("colors")) {
      std::vector<float> c = colour.Json().get<std::vector<float>>();
      if (c.size() < 3) colour.Fail("is not a colour [r, g, b]");
      nebulaColors.emplace_back(c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0f);
    }
    nebulaLight = ReadColor(nebula, "lightColor", nebulaLight);
    minChangeTime = nebula.Float("minChangeTime", minChangeTime);
    maxChangeTime = nebula.Float("maxChangeTime", maxChangeTime);
    minStayTime = nebula.Float("minStayTime", minStayTime);
    maxStayTime = nebula.Float("maxStayTime", maxStayTime);
    // A change time of 0 is allowed, but a stay must be longer than 0. Stays from 5 to 3 fail
    // because the maximum lies below the minimum.
    if (!(minStayTime > 0) || maxStayTime < minStayTime || minChangeTime < 0 || maxChangeTime < minChangeTime)
      nebula.Fail("minStayTime", "the stays must be above 0 and each range in order");
  }
  if (reader.Has("cloud")) {
    engine::JsonReader cloud = reader.Object("cloud");
    cloudColor = ReadColor(cloud, "color", cloudColor);
    // As with the nebula colours, the list is replaced as a whole and not added to.
    cloudSprites.clear();
    for (const engine::JsonReader& entry : cloud.Array("sprites")) {
      Sprite sprite;
      sprite.position = entry.Vec3("position", sprite.position);
      sprite.scale = entry.Vec3("scale", sprite.scale);
      cloudSprites.push_back(sprite);
    }
  }
  if (reader.Has("fog")) {
    engine::JsonReader fog = reader.Object("fog");
    fogColor = ReadColor(fog, "color", fogColor);
    fogSize = fog.Float("size", fogSize);
  }
}

// [SECTION] Building the field in the match scene

namespace {

// Builds the inactive template that MakeCopy later copies. The settings are written to the
// template once, so each copy starts with them.
engine::GameObject* BuildRock(const AsteroidFieldProfile::Rock& rock, size_t index) {
  // The index makes the name distinct for each rock, as in Voyage.Rock0 and Voyage.Rock1, so one
  // model does not take the place of another in the library.
  const std::string model = "Voyage.Rock" + std::to_string(index);
  // The model must be registered before the builder below asks for it by name.
  engine::ModelLibrary::Register(model, rock.model);
  // The rock and the name are captured by reference, so the builder has to run before this
  // function returns. The scenery builders below run later and therefore hold copies.
  return engine::Prefabs::BuildTemplate([&rock, &model]() -> engine::GameObject* {
    engine::GameObject* root = engine::GameObject::Create(model);
    // Made inactive before any component is added, so that nothing wakes with settings still
    // missing.
    root->SetActive(false);
    root->SetTag(ShipPrefab::kEnemyTag);
    // BuildField makes the generators' overlap mask from this same layer. On another layer, rocks
    // would not be seen by Place and could be put inside each other.
    root->SetLayer(AsteroidFieldProfile::kRockLayer);
    engine::ModelLibrary::Build(model, root);
    root->AddComponent<engine::SphereCollider>()->SetRadius(rock.colliderRadius);
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->maxAngularVelocity = 7;
    auto* asteroid = root->AddComponent<Asteroid>();
    // This is a plain pointer into the profile's shared bounty, so the profile must stay loaded as
    // long as rocks made from this template exist.
    asteroid->bountyProfile = rock.bounty.get();
    asteroid->massPerScale = rock.massPerScale;
    asteroid->healthPerScale = rock.healthPerScale;
    // The collider gets the same radius above. The two must stay equal, because Place tests for
    // free space with the radius the asteroid reports.
    asteroid->colliderRadius = rock.colliderRadius;
    asteroid->minIntensity = rock.minIntensity;
    asteroid->maxIntensity = rock.maxIntensity;
    asteroid->scaledDamage = rock.scaledDamage;
    asteroid->maxSplitIterations = rock.maxSplitIterations;
    asteroid->childSize = rock.childSize;
    asteroid->splitDist = rock.splitDist;
    asteroid->splitForce = rock.splitForce;
    asteroid->splitTorque = rock.splitTorque;
    asteroid->maxTorque = rock.maxTorque;
    asteroid->syncRotation = rock.syncRotation;
    asteroid->applyRandomRotation = rock.applyRandomRotation;
    asteroid->rb = body;
    // An empty name means no explosion effect. An unknown name is logged, and the rock is still
    // built without one.
    if (!rock.explosion.empty()) {
      asteroid->explosionPrefab = EffectTemplates::Explosion(rock.explosion);
      if (!asteroid->explosionPrefab) engine::Log::Error("voyage: no explosion \"" + rock.explosion + "\" for a rock");
    }
    // A radius of 0 leaves out the push zone. It needs a child object because an object has one
    // layer: the rock keeps kRockLayer for the placement test, while the trigger uses
    // kTriggerLayer.
    if (rock.pushRadius > 0) {
      engine::GameObject* push = engine::GameObject::Create("Push", root);
      push->SetLayer(AsteroidFieldProfile::kTriggerLayer);
      auto* sphere = push->AddComponent<engine::SphereCollider>();
      sphere->SetRadius(rock.pushRadius);
      sphere->SetTrigger(true);
      auto* trigger = push->AddComponent<AsteroidTrigger>();
      trigger->trigger = sphere;
      trigger->asteroid = asteroid;
      // The rock and its trigger refer to each other, so replacing either one means setting both
      // links again.
      asteroid->triggerObject = push;
    }
    return root;
  });
}

// The alpha is written twice, inside _Color and as _Alpha, so both values must be changed together
// if a tint is adjusted later.
std::shared_ptr<engine::Material> Tinted(const std::string& shader, const std::string& name, const engine::Color& colour) {
  auto material = engine::Material::Create(shader, name);
  material->SetColor("_Color", colour);
  material->SetFloat("_Alpha", colour.a);
  material->SetBlendMode(engine::EBlendMode::Transparent);
  return material;
}

// Registers builders under three template names and creates no objects yet. Each builder returns
// an inactive object, so whoever uses it has to activate it.
void RegisterScenery(const AsteroidFieldProfile& field) {
  // The builders can run long after this call, when the caller's reference may no longer hold, so
  // each captures its own copy of the profile.
  const AsteroidFieldProfile copy = field;
  engine::Prefabs::Register(AsteroidFieldProfile::kCloudTemplate, [copy]() -> engine::GameObject* {
    engine::GameObject* cloud = engine::GameObject::Create("FieldCloud");
    cloud->SetActive(false);
    // One material and one mesh serve all puffs of a cloud, so a change to the shared material
    // shows on the whole cloud.
    auto material = Tinted("Unlit", "VoyageFieldCloud", copy.cloudColor);
    auto puff = engine::MeshLibrary::Get("Icosphere2");
    int n = 0;
    for (const AsteroidFieldProfile::Sprite& sprite : copy.cloudSprites) {
      engine::GameObject* part = engine::GameObject::Create("Cloud" + std::to_string(++n), cloud);
      part->transform().SetLocalPosition(sprite.position);
      part->transform().SetLocalScale(sprite.scale);
      part->AddComponent<engine::MeshFilter>()->SetSharedMesh(puff);
      auto* renderer = part->AddComponent<engine::MeshRenderer>();
      renderer->SetSharedMaterial(material);
      // The puffs are see-through, and solid shadows from them would look wrong.
      renderer->shadowCastingMode = engine::EShadowCastingMode::Off;
    }
    return cloud;
  });
  engine::Prefabs::Register(AsteroidFieldProfile::kFogTemplate, [copy]() -> engine::GameObject* {
    engine::GameObject* fog = engine::GameObject::Create("FieldFog");
    fog->SetActive(false);
    auto* particles = fog->AddComponent<engine::ParticleSystem>();
    particles->main.startLifetime = engine::MinMaxFloat(2.5f, 4.0f);
    particles->main.startSpeed = engine::MinMaxFloat(0.5f, 2.0f);
    // The smallest particle is 60% of the set size: a fogSize of 10 gives sizes from 6 to 10.
    particles->main.startSize = engine::MinMaxFloat(copy.fogSize * 0.6f, copy.fogSize);
    particles->main.startColor = engine::MinMaxColor(copy.fogColor);
    // In world space, particles already emitted stay where they are when the fog object moves,
    // instead of being dragged along.
    particles->main.simulationSpace = engine::EParticleSimulationSpace::World;
    particles->main.maxParticles = 400;
    // With both rates at 0 the fog emits nothing by itself. Particles appear once other code
    // raises a rate or emits them directly.
    particles->emission.rateOverTime = 0;
    particles->emission.rateOverDistance = 0;
    particles->shape.shapeType = engine::EParticleShape::Sphere;
    particles->shape.radius = 25;
    particles->renderer.material = Tinted("Particles/Alpha", "VoyageFieldFog", copy.fogColor);
    return fog;
  });
  engine::Prefabs::Register(AsteroidFieldProfile::kVioletTemplate, [copy]() -> engine::GameObject* {
    engine::GameObject* violet = engine::GameObject::Create("FieldNebula");
    violet->SetActive(false);
    auto* particles = violet->AddComponent<engine::ParticleSystem>();
    particles->main.startLifetime = engine::MinMaxFloat(6.0f, 9.0f);
    particles->main.startSpeed = engine::MinMaxFloat(0.2f, 1.0f);
    particles->main.startSize = engine::MinMaxFloat(3.0f, 7.0f);
    particles->main.startColor = engine::MinMaxColor(engine::Color(0.55f, 0.3f, 0.9f, 0.5f), engine::Color(0.85f, 0.4f, 0.95f, 0.35f));
    particles->main.maxParticles = 400;
    // At 45 per second and lifetimes of 6 to 9 seconds, about 340 particles are alive on average,
    // which fits under the cap of 400. Raising the rate or the lifetime much further would make
    // the cap hold back new ones.
    particles->emission.rateOverTime = 45;
    particles->shape.shapeType = engine::EParticleShape::Sphere;
    particles->shape.radius = 120;
    particles->renderer.material = Tinted("Particles/Additive", "VoyageFieldNebula", engine::Color(0.7f, 0.45f, 1, 0.6f));
    auto* cycle = violet->AddComponent<FieldColor>();
    // The colours and times are set while the object is still inactive, so the cycle has its full
    // settings when it is first activated.
    cycle->nebulaColors = copy.nebulaColors;
    cycle->lightColor = copy.nebulaLight;
    cycle->minChangeTime = copy.minChangeTime;
    cycle->maxChangeTime = copy.maxChangeTime;
    cycle->minStayTime = copy.minStayTime;
    cycle->maxStayTime = copy.maxStayTime;
    return violet;
  });
}

}  // namespace

// Prepares the field from a loaded profile: rock templates, the network template, the scenery and
// one object per generator. No rock is placed here; that waits for AsteroidGenerator::StartSpawn.
// If the profile cannot be loaded, an error is logged and nothing is registered.
void AsteroidFieldProfile::BuildField(const std::string& path) {
  const AsteroidFieldProfile* field = engine::Resources::TryLoad<AsteroidFieldProfile>(path);
  if (!field) {
    engine::Log::Error("voyage: no asteroid field \"" + path + "\"");
    return;
  }
  // The list is shared with the callback below, which runs when a field is created, after this
  // function has returned.
  auto templates = std::make_shared<std::vector<AsteroidTemplate>>();
  for (size_t i = 0; i < field->rocks.size(); ++i)
    templates->push_back({BuildRock(field->rocks[i], i), field->rocks[i].syncRotation});
  // The order of this list gives each rock its prefabId, which must match the ids the generators
  // hold and those the other peers use. The field object itself is created later, by a generator
  // that finds none.
  NetAsteroidsField::RegisterTemplate([templates](NetAsteroidsField& net) { net.listPrefabs = *templates; });
  RegisterScenery(*field);
  for (size_t i = 0; i < field->generators.size(); ++i) {
    const Generator& row = field->generators[i];
    engine::GameObject* object = engine::GameObject::Create("AsteroidGenerator " + std::to_string(i + 1));
    // The object stays inactive until its values are set, because Awake squares dissapearDistance
    // once. If it woke early, a row with 400 would keep working with the square of the default
    // 250, 62500 instead of 160000.
    object->SetActive(false);
    auto* generator = object->AddComponent<AsteroidGenerator>();
    generator->listPrefabIds = row.rocks;
    // The physics test takes a bit mask, not a layer number: layer 9, for example, would become
    // 512.
    generator->asteroidLayer = 1u << kRockLayer;
    generator->spawnDistance = row.spawnDistance;
    generator->dissapearDistance = row.dissapearDistance;
    generator->maxAsteroids = row.maxAsteroids;
    generator->minSize = row.minSize;
    generator->maxSize = row.maxSize;
    generator->maxForce = row.maxForce;
    generator->maxTorque = row.maxTorque;
    // Activation lets Awake run, which adds the generator to ListInstances, where StartSpawn and
    // StopSpawn find it.
    object->SetActive(true);
  }
}

}  // namespace spacetd
