// RescueFieldEnv, the derelict and its wreck.
#include "voyage/RescueEnv.h"

#include <algorithm>
#include <cmath>

#include "core/MatchHub.h"
#include "enemies/SpaceShip.h"
#include "multiplayer/GameOverWindow.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/ModelLibrary.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "voyage/AuroraSpawner.h"
#include "voyage/EnviromentManager.h"
#include "voyage/NetAurora.h"
#include "voyage/NetShipV2.h"
#include "voyage/PlayerShip.h"
#include "voyage/RuzeRidivaSettings.h"
#include "voyage/ScriptableSpeech.h"
#include "voyage/ShipManagerV2.h"
#include "voyage/VoyageProgress.h"
#include "voyage/VoyageSteps.h"

namespace spacetd {

namespace {

/// The most crew a count from another peer may carry.
constexpr int kMaxCrewCount = 100000;
/// The wreck's network template: the derelict's with this after it.
constexpr const char* kWreckSuffix = ".Wreck";
/// The layer of the derelict's collider: the dropships' avoidance looks at it, aim rays do not.
constexpr int kDerelictLayer = 11;

// A vector too short to have a direction gives +z instead of a division by nearly zero, so callers
// get a usable unit vector for coincident points too.
engine::Vector3 Unit(const engine::Vector3& v) {
  float length = engine::Vec3::Magnitude(v);
  return length > 1e-6f ? v / length : engine::Vector3(0, 0, 1);
}

// An absent field keeps the fallback. Three numbers mean full opacity: 1, 0.5, 0 becomes that
// colour with alpha 1.
engine::Color ReadColor(const engine::JsonReader& reader, const std::string& field, const engine::Color& fallback) {
  if (!reader.Has(field)) return fallback;
  std::vector<float> c = reader.Floats(field);
  if (c.size() < 3) reader.Fail(field, "needs three or four numbers");
  return engine::Color(c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0f);
}

engine::Vector3 ToVector(const engine::NetVec3& v) { return {v.x, v.y, v.z}; }
// The network form keeps w last while the engine's constructor takes it first. Normalizing brings
// a received rotation back to unit length.
engine::Quaternion ToQuat(const engine::NetQuat& q) { return engine::Quat::Normalize(engine::Quaternion(q.w, q.x, q.y, q.z)); }
engine::NetVec3 ToNet(const engine::Vector3& v) { return {v.x, v.y, v.z}; }
engine::NetQuat ToNet(const engine::Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

bool InRoom() { return Network::HasClient() && Network::Client().InRoom(); }

/// The HUD's objective bar, shown or not.
engine::GameObject* FindBar() {
  // Walks every rect in the world, which is why it is called when the step starts or ends and not
  // each frame.
  for (engine::RectTransform* rect : engine::World::FindObjectsOfType<engine::RectTransform>(true))
    if (rect->gameObject()->name == "Objective") return rect->gameObject();
  return nullptr;
}

}  // namespace

// [SECTION] The derelict

void DerelictShip::Load(const engine::JsonReader& reader) {
  if (reader.Has("parts")) parts = reader.Json().at("parts");
  colliderRadius = reader.Float("colliderRadius", colliderRadius);
  dockDistance = reader.Float("dockDistance", dockDistance);
  // Docks are the one required part, since a dropship needs a place to dock at the derelict; the
  // other fields keep their defaults when absent.
  docks = ShipDock::ReadDocks(reader, "docks");
  if (docks.empty()) reader.Fail("docks", "needs at least one dock");
  if (reader.Has("wreck")) wreckParts = reader.Json().at("wreck");
}

engine::GameObject* BuildDerelictObject(const DerelictShip& asset, const std::string& name, bool wreck) {
  engine::GameObject* root = engine::GameObject::Create(wreck ? name + kWreckSuffix : name);
  // Stays inactive while the parts and components are added, so nothing wakes half built. The
  // caller sets the pose afterwards.
  root->SetActive(false);
  const nlohmann::json& parts = wreck ? asset.wreckParts : asset.parts;
  std::string model = "Voyage.Derelict." + name + (wreck ? ".Wreck" : "");
  // The model is registered under its name once and later builds reuse it. Without parts the
  // object simply has no model.
  if (!parts.empty() && (engine::ModelLibrary::Has(model) || engine::ModelLibrary::Register(model, nlohmann::json{{"parts", parts}})))
    engine::ModelLibrary::Build(model, root);
  // A wreck is scenery only: it gets no hull, no docks and no CreateOnDestroy, so it leaves no
  // wreck of its own.
  if (wreck) return root;
  engine::GameObject* hull = engine::GameObject::Create("Hull", root);
  hull->SetLayer(kDerelictLayer);
  hull->AddComponent<engine::SphereCollider>()->SetRadius(asset.colliderRadius);
  auto* docks = root->AddComponent<ShipDock>();
  docks->dockDistance = asset.dockDistance;
  docks->dockList = asset.docks;
  root->AddComponent<CreateOnDestroy>()->prefab = name + kWreckSuffix;
  return root;
}

void CreateOnDestroy::CreateObj() {
  // createdView lets one derelict leave at most one wreck. A failed creation leaves it 0, so
  // another call may try again.
  if (createdView != 0 || prefab.empty()) return;
  engine::Transform* here = transform();
  // The wreck is a room object made by the master alone; if each peer made one, there would be
  // several. Outside a room none is made.
  if (InRoom() && Network::Client().IsMasterClient()) {
    createdView = Network::Client().InstantiateRoomObject(prefab, ToNet(here->position()), ToNet(here->rotation()));
    if (createdView == 0) engine::Log::Warning("voyage: the wreck \"" + prefab + "\" could not be made");
  }
}

void RegisterRescueTemplates(const std::vector<ScriptableEnviroment*>& steps) {
  for (ScriptableEnviroment* step : steps) {
    auto* rescue = dynamic_cast<RescueFieldEnv*>(step);
    // Steps of other kinds and rescues that name no derelict need no templates.
    if (!rescue || rescue->auroraPrefab.empty()) continue;
    const std::string name = rescue->auroraPrefab;
    const DerelictShip* asset = engine::Resources::TryLoad<DerelictShip>(name);
    if (!asset) {
      engine::Log::Error("voyage: no derelict \"" + name + "\"");
      continue;
    }
    for (bool wreck : {false, true}) {
      // The callback keeps the asset pointer and may run much later, so the loaded asset must
      // outlive the registered template.
      Network::RegisterTemplate(wreck ? name + kWreckSuffix : name, [asset, name, wreck](const engine::NetViewInfo& info) {
        engine::GameObject* object = BuildDerelictObject(*asset, name, wreck);
        object->transform().SetPositionAndRotation(ToVector(info.position), ToQuat(info.rotation));
        // Only the whole derelict is remembered here; building the wreck must not replace it.
        if (!wreck) RescueFieldEnv::Derelict = object;
        return object;
      });
    }
  }
}

// [SECTION] The crew line

void RescueCrewLine::Update() {
  engine::GameObject* object = label.Get();
  if (!object) return;
  auto* text = object->GetComponent<engine::Text>();
  if (!text) return;
  // The count is worked back from the shared progress value: 0.35 of a crew of 200 shows as 70 /
  // 200. Rounding keeps a share that falls just short of a whole number from losing one person.
  int saved = static_cast<int>(std::lround(VoyageProgress::value * static_cast<float>(maxCrew)));
  std::string wanted = line + " " + std::to_string(saved) + " / " + std::to_string(maxCrew);
  // The text is written only when it differs, since this runs on every update.
  if (text->text != wanted) text->text = wanted;
}

void RescueFieldEnv::ShowCrewLine() {
  engine::GameObject* bar = FindBar();
  if (!bar) return;
  // A label left by an earlier rescue is reused, so repeated steps do not stack lines on the bar.
  engine::Transform* existing = bar->transform().Find("RescueLine");
  engine::GameObject* label = existing ? existing->gameObject() : nullptr;
  if (!label) {
    engine::Text* text = engine::UIFactory::CreateText(bar, "RescueLine", "", {420, 30});
    // Above the bar: the commander's line runs under it.
    engine::RectTransform::Of(text->gameObject())->SetAnchoredPosition({0, 25});
    text->fontSize = 20;
    text->alignment = engine::ETextAnchor::MiddleCenter;
    text->color = engine::Color(0.85f, 1, 0.9f, 1);
    // The line must not catch pointer input meant for what lies under it.
    text->raycastTarget = false;
    label = text->gameObject();
  }
  auto* crew = label->GetComponent<RescueCrewLine>();
  if (!crew) crew = label->AddComponent<RescueCrewLine>();
  crew->label = label;
  crew->maxCrew = maxCrew;
  // The first localized text is the caption; without one, only the numbers are shown.
  crew->line = texts.empty() ? std::string() : texts[0].GetText();
  label->SetActive(true);
}

// [SECTION] The step on every peer

void RescueFieldEnv::Load(const engine::JsonReader& reader) {
  FieldEnv::Load(reader);
  randomShipAngle = reader.Float("randomShipAngle", randomShipAngle);
  sideDistance = reader.Float("sideDistance", sideDistance);
  approachDistance = reader.Float("approachDistance", approachDistance);
  slowDistance = reader.Float("slowDistance", slowDistance);
  minSpeed = reader.Float("minSpeed", minSpeed);
  auroraPrefab = reader.String("auroraPrefab", auroraPrefab);
  spawnDistance = reader.Float("spawnDistance", spawnDistance);
  maxSpawnAngle = reader.Float("maxSpawnAngle", maxSpawnAngle);
  indicatorColor = ReadColor(reader, "indicatorColor", indicatorColor);
  maxCrew = reader.Int("maxCrew", maxCrew);
  crewInDrop = reader.Int("crewInDrop", crewInDrop);
  // maxCrew divides the progress and the reward, so zero is refused. The upper limit is the one
  // ApplySavedCrew clamps to, so a full count passes through it unchanged.
  if (maxCrew <= 0 || maxCrew > kMaxCrewCount) reader.Fail("maxCrew", "must be from 1 to 100000");
  if (crewInDrop <= 0) reader.Fail("crewInDrop", "must be 1 or more");
  // The derelict has to appear outside approachDistance, or the approach loop would end before it
  // began. slowDistance is a divisor in the braking sums.
  if (approachDistance <= 0 || slowDistance <= 0 || spawnDistance <= approachDistance)
    reader.Fail("spawnDistance", "must lie beyond approachDistance, both above 0");
  // This is a share of full speed. With zero, the departure could never start, because its
  // distance factor is 0 at the starting point.
  if (minSpeed <= 0 || minSpeed > 1) reader.Fail("minSpeed", "must be above 0 and at most 1");
  // Loading again replaces the texts instead of adding to them.
  texts.clear();
  for (const engine::JsonReader& entry : reader.Array("texts")) texts.push_back(TurretLocalization::Read(entry));
}

void RescueFieldEnv::Activate(double startTime) {
  ScriptableEnviroment::Activate(startTime);
  // Keeps how long ago the step began, which the routine takes off its opening delay.
  _passedTime = EnviromentManager::Passed(startTime);
  InitBaseObjects();
  InsideField();
  _stage = 0;
  // Clears the count of an earlier rescue, in the game over window as well.
  ApplySavedCrew(0);
  VoyageProgress::color = indicatorColor;
  if (VoyageProgress::shown) VoyageProgress::Hide();
  SpeechOnce::Clear();
  ShowCrewLine();
}

void RescueFieldEnv::Deactivate() {
  // The dock can outlive the step, so its callback into this object is removed here.
  StopListening();
  ShipSpeed = engine::Vector3(0, 0, 0);
  // The line is hidden and not destroyed, because ShowCrewLine looks for it again.
  if (engine::GameObject* bar = FindBar())
    if (engine::Transform* line = bar->transform().Find("RescueLine")) line->gameObject()->SetActive(false);
}

// Only the master runs the routine that moves the ship and counts the crew.
bool RescueFieldEnv::HasCoroutine() { return VoyageIsMaster(); }

// [SECTION] Docking

void RescueFieldEnv::ListenToDocks(ShipDock* dock) {
  // Any former subscription goes first; two at once would count each docking twice.
  StopListening();
  playerDock = dock;
  if (!dock) return;
  listening_ = true;
  dockSubscription_ = dock->OnDocked.Subscribe([this] { OnDocked(); }, this);
}

void RescueFieldEnv::StopListening() {
  // The dock may be gone by now, in which case there is nothing to unsubscribe from and only the
  // flag is cleared.
  if (listening_)
    if (ShipDock* dock = playerDock.Get()) dock->OnDocked.Unsubscribe(dockSubscription_);
  listening_ = false;
}

int RescueFieldEnv::ActiveDropships() const {
  int active = 0;
  for (const auto& drop : listDrops)
    if (engine::GameObject* object = drop.Get(); object && object->activeSelf()) ++active;
  return active;
}

void RescueFieldEnv::OnDocked() {
  savedCrew += crewInDrop;
  VoyageProgress::SetValue(static_cast<float>(savedCrew) / static_cast<float>(maxCrew));
  if (ShipDock* dock = playerDock.Get()) {
    // While another dropship is out, its load is counted in advance. With maxCrew 100, crewInDrop
    // 20 and two ships active, undocking stops at 80 saved, as the other ship brings the last 20.
    // With one ship left the limit is 100.
    int limit = maxCrew - (ActiveDropships() > 1 ? crewInDrop : 0);
    dock->SetAllowUndock(savedCrew < limit);
  }
}

void RescueFieldEnv::CreateDropship() {
  ShipManagerV2* manager = ShipManagerV2::Instance();
  ShipDock* from = playerDock.Get();
  ShipDock* to = auroraDock.Get();
  // Everything needed is checked before a ship is taken from the manager, so giving up here leaves
  // no half-prepared dropship behind.
  if (!manager || !from || !to) {
    engine::Log::Warning("voyage: no dropship without the ship stream and both dock sets");
    return;
  }
  NetShipV2* drop = manager->GetMasterShip(kDropshipPrefab);
  if (!drop) {
    engine::Log::Warning("voyage: the voyage has no dropship template");
    return;
  }
  if (SpaceShip* ship = drop->Ship()) ship->SetLevel(0);
  engine::GameObject* object = drop->gameObject();
  auto* docker = object->GetComponent<ShipDocker>();
  // The ship may already carry a docker from an earlier trip; adding a second would give it two.
  if (!docker) docker = object->AddComponent<ShipDocker>();
  // Leaves from the dock nearest the derelict. If there is none, the ship's own position and
  // rotation are used below.
  DockData* start = from->GetNearestDock(to->transform()->position());
  docker->SetStartPoint(start);
  docker->SetDestination(from, to);
  engine::Vector3 at = start ? start->ExitPosition() : from->transform()->position();
  engine::Quaternion facing = start ? start->ExitRotation() : from->transform()->rotation();
  // Activates the ship, so the docker must have its start and destination by now.
  drop->InitMaster(at, facing);
  // Nobody shoots the crew's own shuttles down.
  if (SpaceShip* ship = drop->Ship()) ship->isImmortal = true;
  listDrops.push_back(object);
}

// [SECTION] The rescue's sums

float RescueFieldEnv::RewardFactor(int saved, int aboard) {
  if (aboard <= 0) return 1;
  return 1 + static_cast<float>(saved) / static_cast<float>(aboard);
}

// Tilts the ship's forward direction by a share of maxAngle about an axis square to it, so the
// result lies inside a cone ahead. angle01 0.5 with maxAngle 20 tilts by 10, and around01 picks
// the side it tilts to.
engine::Vector3 RescueFieldEnv::SpawnDirection(const engine::Quaternion& rotation, float maxAngle, float angle01, float around01) {
  float angle = std::clamp(angle01, 0.0f, 1.0f) * maxAngle;
  float around = around01 * 360.0f * engine::Mathf::Deg2Rad;
  engine::Vector3 axis = rotation * engine::Vector3(std::cos(around), std::sin(around), 0);
  return engine::Quat::AngleAxis(angle, axis) * (rotation * engine::Vector3(0, 0, 1));
}

// Gives a point beside the derelict and 20 units short of it as seen from the ship. From the
// origin toward a derelict at (0, 0, 100), with up (0, 1, 0), right and side 30, heading is +z,
// across is +x and the point is (30, 0, 80).
engine::Vector3 RescueFieldEnv::ParkingPoint(const engine::Vector3& ship, const engine::Vector3& derelict, const engine::Vector3& up,
                                             bool right, float side) {
  engine::Vector3 heading = Unit(derelict - ship);
  engine::Vector3 across = Unit(engine::Vec3::Cross(up, heading));
  return derelict + across * (right ? side : -side) - heading * 20.0f;
}

void RescueFieldEnv::ApplySavedCrew(int saved) {
  // The count may come from another peer, so it is held to a range that can be shown before
  // anything uses it.
  SavedCrew = std::clamp(saved, 0, kMaxCrewCount);
  GameOverWindow::savedCrew = SavedCrew;
}

// Ends the rescue and tells whether the voyage goes on. With nobody saved it declares defeat and
// leaves the derelict in place. Otherwise it shares the count, raises the score and swaps the
// derelict for its wreck.
bool RescueFieldEnv::FinishRescue() {
  NetAurora* aurora = netAurora.Get();
  if (aurora) aurora->PlaySpeech(savedCrew >= maxCrew ? kSpeechAllSaved : kSpeechCrewLeft);
  if (savedCrew <= 0) {
    StopListening();
    if (auto* settings = engine::World::FindObjectOfType<RuzeRidivaSettings>()) settings->MasterSetDefeat();
    engine::Log::Info("voyage: the rescue saved nobody; the voyage is lost");
    return false;
  }
  if (aurora) aurora->SyncSavedCrew(savedCrew);
  ApplySavedCrew(savedCrew);
  // Multiplies what is already there, so earlier bonuses are kept and this must run once per
  // rescue.
  MatchHub::ScoresMultiplier *= RewardFactor(savedCrew, maxCrew);
  if (engine::Transform* derelict = auroraTransform.Get()) {
    // Taken before the derelict goes, because the departure steers away from this point.
    lastDerelictPosition = derelict->position();
    engine::GameObject* object = derelict->gameObject();
    // The wreck takes its pose from the derelict, so it is made while the derelict still exists.
    if (auto* create = object->GetComponent<CreateOnDestroy>()) create->CreateObj();
    NetView* view = object->GetComponent<NetView>();
    // A networked derelict is removed through the room so that it goes on the other peers too; a
    // local one is destroyed directly.
    if (view && InRoom()) Network::Client().Destroy(view->ViewId());
    else engine::Destroy(object);
  }
  VoyageProgress::Hide();
  StopListening();
  engine::Log::Info("voyage: the rescue saved " + std::to_string(savedCrew) + " of " + std::to_string(maxCrew));
  return true;
}

// [SECTION] The master's routine

engine::GameObject* RescueFieldEnv::MakeDerelict(const engine::Vector3& position, const engine::Quaternion& rotation) {
  if (InRoom()) {
    // The registered template builds the object. An id of 0 or a missing view gives null, which
    // ends the step in the caller.
    int id = Network::Client().InstantiateRoomObject(auroraPrefab, ToNet(position), ToNet(rotation));
    NetView* view = id ? Network::FindView(id) : nullptr;
    return view ? view->gameObject() : nullptr;
  }
  const DerelictShip* asset = engine::Resources::TryLoad<DerelictShip>(auroraPrefab);
  if (!asset) return nullptr;
  engine::GameObject* object = BuildDerelictObject(*asset, auroraPrefab, false);
  object->transform().SetPositionAndRotation(position, rotation);
  // The builder returns an inactive object, so it is switched on here once it has its pose.
  object->SetActive(true);
  return object;
}

// Runs the whole rescue on the master, moving the shared ship itself one physics step at a time.
// If the ship, the stream object or the derelict is missing, the step is marked completed so the
// voyage can go on. A rescue that saved nobody returns without that mark, as the voyage is already
// lost.
engine::Routine RescueFieldEnv::CustomCoroutine() {
  // 1. A moment first.
  ShipSpeed = engine::Vector3(0, 0, 0);
  _initiated = true;
  // Time already spent counts toward the delay: with delayTime 5 and 2 seconds passed it waits 3,
  // and never a negative time.
  co_await engine::Wait::Seconds(std::max(0.0f, delayTime - _passedTime));

  // 2. The derelict ahead.
  listDrops.clear();
  PlayerShip* shared = PlayerShip::Instance();
  NetAurora* aurora = NetAurora::Instance();
  if (!shared || !aurora) {
    engine::Log::Warning("voyage: a rescue without the shared ship; the step ends");
    IsCompleted = true;
    co_return;
  }
  engine::Transform* ship = shared->transform();
  shipTransform = ship;
  netAurora = aurora;
  engine::Vector3 direction = SpawnDirection(ship->rotation(), maxSpawnAngle, engine::Random::Value(), engine::Random::Value());
  engine::Quaternion spin = engine::Quat::Euler(engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f),
                                                engine::Random::Range(0.0f, 360.0f));
  engine::GameObject* derelict = MakeDerelict(ship->position() + direction * spawnDistance, spin);
  if (!derelict) {
    engine::Log::Warning("voyage: the derelict \"" + auroraPrefab + "\" could not be made; the step ends");
    IsCompleted = true;
    co_return;
  }
  auroraTransform = &derelict->transform();
  auroraDock = derelict->GetComponent<ShipDock>();
  playerDock = shared->GetComponent<ShipDock>();
  aurora->PlaySpeech(kSpeechDerelict);
  // From here until step 12 this routine sets the ship's pose, so the automatic movement has to
  // stay out of its way.
  aurora->SetMode(EAuroraMoveMode::Custom);
  _stage = 2;

  auto target = [this]() { return auroraTransform ? auroraTransform->position() : lastDerelictPosition; };
  const float speed = shared->ShipSpeed();

  // 3. The approach, with the course corrected now and then.
  engine::Quaternion wanted = ship->rotation();
  _timer = Timer();
  while (engine::Vec3::SqrMagnitude(target() - ship->position()) > approachDistance * approachDistance) {
    float dt = engine::Time::fixedDeltaTime();
    engine::Vector3 toDerelict = target() - ship->position();
    if (_timer.IsFinished()) {
      // The pull toward the derelict grows as it nears. With spawnDistance 1000 the share is 0 at
      // 1000 units and 0.75 at 500, so the early course is mostly wander and the late one mostly
      // aim.
      float share = std::clamp(1 - engine::Vec3::SqrMagnitude(toDerelict) / (spawnDistance * spawnDistance), 0.0f, 1.0f);
      engine::Quaternion look = engine::Quat::LookRotation(toDerelict, ship->up());
      engine::Vector2 jitter = engine::Random::InsideUnitCircle() * randomShipAngle;
      wanted = engine::Quat::Slerp(ship->rotation(), look, share) * engine::Quat::Euler(jitter.x, jitter.y, 0);
      // A course holds for 5 to 10 seconds, so the random offset looks like steering and not like
      // shaking.
      _timer.Activate(engine::Random::Range(5.0f, 10.0f));
    }
    // Turns by the share dt of what is left in each step, so the turn eases out instead of
    // snapping to the new course.
    ship->SetRotation(engine::Quat::Slerp(ship->rotation(), wanted, dt));
    ship->SetPosition(ship->position() + ship->forward() * (speed * dt));
    co_await engine::Wait::NextFixed();
  }

  // 4. The side to park on.
  parkingPoint = ParkingPoint(ship->position(), target(), ship->up(), engine::Random::Range(0, 2) == 0, sideDistance);
  // Set to zero before listening starts, as each docking adds to it.
  savedCrew = 0;
  // An earlier rescue may have ended with undocking forbidden by OnDocked, which would hold the
  // first dropship in place.
  if (ShipDock* dock = playerDock.Get()) dock->SetAllowUndock(true);
  ListenToDocks(playerDock.Get());
  _stage = 4;

  // 5. Parking, slower as the point nears; the first dropship leaves on the way in.
  bool launched = false;
  const float sqrSlow = slowDistance * slowDistance;
  // The distance is squared, so parking ends within 10 units of the point.
  while (engine::Vec3::SqrMagnitude(parkingPoint - ship->position()) > 100) {
    float dt = engine::Time::fixedDeltaTime();
    engine::Vector3 toPoint = parkingPoint - ship->position();
    float sqr = engine::Vec3::SqrMagnitude(toPoint);
    float now = speed;
    if (sqr < sqrSlow) {
      // The speed falls with the square of the distance, down to minSpeed. With slowDistance 100
      // and minSpeed 0.2, at 50 units the factor is 0.25; at 30 it would be 0.09 and is held at
      // 0.2.
      now = speed * std::max(minSpeed, sqr / sqrSlow);
      if (!launched) {
        launched = true;
        CreateDropship();
        VoyageProgress::SetValue(0);
        VoyageProgress::Show(0);
        aurora->PlaySpeech(kSpeechDropship);
      }
    }
    ship->SetRotation(engine::Quat::Slerp(ship->rotation(), engine::Quat::LookRotation(toPoint, ship->up()), dt));
    ship->SetPosition(ship->position() + ship->forward() * (now * dt));
    // Holds the movement of one physics step and not a speed per second; it returns to zero once
    // the ship has parked.
    ShipSpeed = ship->forward() * (now * dt);
    co_await engine::Wait::NextFixed();
  }

  // 6. Parked: the second dropship, and the enemy comes.
  ShipSpeed = engine::Vector3(0, 0, 0);
  // The loop may end without entering the slow zone, for example when the ship already starts
  // within 10 units. The first dropship then leaves here, so that two still set out.
  if (!launched) {
    CreateDropship();
    VoyageProgress::SetValue(0);
    VoyageProgress::Show(0);
  }
  CreateDropship();
  if (AuroraSpawner* spawner = AuroraSpawner::Instance()) spawner->SpawnWave(kWavePrefab);
  else engine::Log::Warning("voyage: no spawner for the rescue's wave");
  aurora->PlaySpeech(kSpeechParked);
  _stage = 6;

  // 7. Until every dropship is home.
  while (ActiveDropships() > 0) co_await engine::Wait::Seconds(1);

  // 8-10. The count.
  if (!FinishRescue()) co_return;
  _stage = 10;

  // 11. Away from the wreck.
  engine::Vector3 start = ship->position();
  // Departure uses half of each distance, measured from where the ship was parked: with
  // approachDistance 200 it ends 100 units from there.
  const float sqrEnd = (approachDistance / 2) * (approachDistance / 2);
  const float sqrSlowAway = (slowDistance / 2) * (slowDistance / 2);
  engine::Vector3 heading = ship->forward();
  for (float d2 = 0; d2 < sqrEnd; d2 = engine::Vec3::SqrMagnitude(ship->position() - start)) {
    float dt = engine::Time::fixedDeltaTime();
    // Uses the remembered position, because FinishRescue has removed the derelict.
    engine::Vector3 away = Unit(ship->position() - lastDerelictPosition);
    // Moves the heading a small part of the way each step, so the ship leaves along a curve
    // instead of turning on the spot.
    heading = heading + (away - heading) * (dt / 5);
    ship->SetRotation(engine::Quat::LookRotation(heading, ship->up()));
    // Mirrors the braking: minSpeed at the start, then faster with the square of the distance.
    // With slowDistance 100, 25 units out gives 625 / 2500, a quarter of full speed.
    float now = d2 < sqrSlowAway ? speed * std::max(minSpeed, d2 / sqrSlowAway) : speed;
    ship->SetPosition(ship->position() + ship->forward() * (now * dt));
    co_await engine::Wait::NextFixed();
  }

  // 12. The drift takes over again.
  aurora->SetMode(EAuroraMoveMode::Automatic);
  _stage = 12;
  IsCompleted = true;
}

}  // namespace spacetd
