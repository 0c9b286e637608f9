// IneBot and IneBotProfile.
#include "multiplayer/IneBot.h"

#include <algorithm>
#include <cmath>

#include "core/ObjectCursor.h"
#include "core/PlayerBase.h"
#include "core/SkinsManager.h"
#include "core/ScriptableBasicSkin.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "enemies/FlockGroup.h"
#include "enemies/SpaceShip.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetModeSettings.h"
#include "multiplayer/NetShip.h"
#include "multiplayer/NetTurret.h"
#include "multiplayer/Network.h"
#include "multiplayer/ShipManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"

namespace spacetd {

// Runs a computer player from its template data to its shots. The profile reads the asset and
// copies it into a bot; Init then gives the bot its name, purse, spots and start turret, and its
// own copies of the actions, before switching it on. From there the fixed step drives everything
// on the master: it copies the shot counters, looks around or aims, lets the actions check
// themselves and cools the turrets. Idle and aiming hand over to each other through the status and
// the target, and both write the aim point that the turret follows and the firing test measures
// against.
bool IneBot::botsAllowed = false;
const char* const IneBot::BotNames[3] = {"Mirel", "Tobrak", "Quasarix"};

namespace {

// Without a network client this is false, so the fixed step does nothing.
bool IsMaster() { return Network::HasClient() && Network::Client().IsMasterClient(); }

float Now() { return engine::Time::time(); }

// The station modes' bot; the co-op voyage's crew bots take their seats by their own rules.
bool StationBot() { return LobbyManager::LobbyMode != ELobbyMode::RuzeRidiva; }

// The lead point lies on the line the shot must take from the barrel, but short of the ship (half
// way for a slow one). The turret turns its pivot, not its barrel, toward the point it is given,
// so a near point bends the shot by the parallax between the two; the point on the same line at
// the ship's own distance leaves next to none.
engine::Vector3 AtShipsDistance(const engine::Vector3& barrel, const engine::Vector3& lead, const engine::Vector3& ship) {
  const engine::Vector3 line = lead - barrel;
  const float length = engine::Vec3::Magnitude(line);
  // Barrel and lead point nearly coincide, so there is no direction to stretch and the division
  // below would blow up.
  if (length < 0.001f) return lead;
  // With the lead point 50 m from the barrel and the ship 100 m away, the line is doubled and the
  // result lies 100 m out.
  return barrel + line * (engine::Vec3::Magnitude(ship - barrel) / length);
}

const std::pair<const char*, EOwner> kKinds[] = {
    {"Fighter", EOwner::Fighter}, {"Frigate", EOwner::Frigate},   {"Cruiser", EOwner::Cruiser},
    {"Carrier", EOwner::Carrier}, {"Suicider", EOwner::Suicider}, {"Boss", EOwner::Boss},
    {"Dropship", EOwner::Dropship}, {"Worm", EOwner::Worm}};

}  // namespace

// [SECTION] The template's data

std::vector<EOwner> IneBotProfile::ReadKinds(const engine::JsonReader& reader, const std::string& field) {
  // The order of the field is kept, and it matters: GetPriorityTarget tries the kinds from first
  // to last.
  std::vector<EOwner> kinds;
  for (const std::string& kind : reader.Strings(field)) {
    auto it = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& entry) { return kind == entry.first; });
    // The next line dereferences the iterator, so this relies on Fail not returning.
    if (it == std::end(kKinds)) reader.Fail(field, "names no ship kind \"" + kind + "\"");
    kinds.push_back(it->second);
  }
  return kinds;
}

void IneBotProfile::Load(const engine::JsonReader& reader) {
  priorityTargets = ReadKinds(reader, "priorityTargets");
  for (int id : reader.Ints("skins")) {
    // DressRandomSkin sends the place plus one as a byte, so 126 becomes 127.
    if (id < 0 || id > 126) reader.Fail("skins", "holds a place outside 0..126");
    listSkinIds.push_back(static_cast<uint8_t>(id));
  }
  scanDelay = reader.Float("scanDelay", scanDelay);
  minIdleTime = reader.Float("minIdleTime", minIdleTime);
  maxIdleTime = reader.Float("maxIdleTime", maxIdleTime);
  maxIdleYAngle = reader.Float("maxIdleYAngle", maxIdleYAngle);
  // Entries that yield no action are dropped, so initialAction counts the kept ones: of three
  // entries with one dropped, index 2 is already past the end.
  for (const engine::JsonReader& entry : reader.Array("actions"))
    if (std::unique_ptr<ScriptableBotAction> action = ScriptableBotAction::FromJson(entry)) actions.push_back(std::move(action));
  initialAction = reader.Int("initialAction", -1);
  // A negative index passes and means that no action is started.
  if (initialAction >= static_cast<int>(actions.size())) reader.Fail("initialAction", "is past the actions");
}

void IneBotProfile::ApplyTo(IneBot& bot) const {
  bot.priorityTargets = priorityTargets;
  bot.listSkinIds = listSkinIds;
  bot.scanDelay = scanDelay;
  bot.minIdleTime = minIdleTime;
  bot.maxIdleTime = maxIdleTime;
  bot.maxIdleYAngle = maxIdleYAngle;
  // This copies shared pointers, so the bot still shares its actions with the profile until Init
  // clones them.
  bot.actions = actions;
  bot.initialAction = initialAction;
}

// [SECTION] Names

std::string IneBot::GetBotName(int botId) {
  // A negative id counts as 0. Id 1 gives "Tobrak"; id 7 gives "Tobrak 3", since 7 % 3 is 1 and 7
  // / 3 + 1 is 3.
  if (botId < 0) botId = 0;
  std::string name = BotNames[botId % 3];
  if (botId >= 3) name += " " + std::to_string(botId / 3 + 1);
  return name;
}

std::string IneBot::ProNickname() const { return "Bot " + stats.ProNickname(); }

// [SECTION] Start

void IneBot::Init(int botIndex, ShipManager* manager) {
  BotIndex = botIndex;
  shipManager_ = manager;
  status = BotStatus::Idle;
  // A random first delay keeps bots that start together from all scanning in the same step.
  timerScan = Now() + engine::Random::Range(0.0f, scanDelay);
  CurrentTier = 0;
  const engine::NetRoom* room = Network::HasClient() ? Network::Client().CurrentRoom() : nullptr;
  // The players' count is taken off to get the bot's place among the bots: with two players, bot
  // index 3 becomes id 1, "Tobrak". Without a room one of the three plain names is drawn, so two
  // bots may then share one.
  Nickname = room ? GetBotName(botIndex - static_cast<int>(room->players.size())) : GetBotName(engine::Random::Range(0, 3));
  stats = MatchStats::ForBot(botIndex, Nickname);
  gameObject()->name = "Bot " + Nickname;
  netModeSettings = LobbyManager::ModeSettings;
  const int spots = netModeSettings ? std::max(1, netModeSettings->spotsPerPlayer) : 1;
  Credits = netModeSettings ? netModeSettings->Credits : 0;
  Crystals = netModeSettings ? netModeSettings->Crystals : 0;
  // Each bot owns a run of neighbouring spots: bot index 2 with 3 spots each starts at 6 and holds
  // 6 to 8.
  globalSpotIndex = botIndex * spots;
  localTurretIndex = 0;
  // This size is the limit MountTurret checks against, so it must be set before the start turret
  // is mounted.
  botTurrets.assign(static_cast<size_t>(spots), nullptr);
  // The voyage's crew bots take seats of the shared ship instead of station spots.
  if (netModeSettings && !netModeSettings->startTurret.empty() && LobbyManager::LobbyMode != ELobbyMode::RuzeRidiva)
    if (TurretLibrary* catalogue = TurretLibrary::Instance()) {
      const auto& list = catalogue->turretList;
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->gameObject()->name == netModeSettings->startTurret) {
          // The catalogue index, not the name, is what MountTurret takes.
          MountTurret(static_cast<int>(i), 0);
          break;
        }
    }
  if (!StationBot()) actions.clear();
  // Every bot works on copies of its actions.
  ScriptableBotAction* initial = nullptr;
  for (size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i]) continue;
    // Cloning comes before the initial action is noted; otherwise the bot would run the profile's
    // shared object instead of its own copy.
    actions[i] = std::shared_ptr<ScriptableBotAction>(actions[i]->Clone());
    if (static_cast<int>(i) == initialAction) initial = actions[i].get();
  }
  if (initial) StartAction(initial, BotActionPriority::High);
  // Switched on last, because OnEnable passes this bot to its actions and announces its name, so
  // both must be ready.
  gameObject()->SetActive(true);
}

void IneBot::OnEnable() {
  if (!StationBot()) return;
  // Nothing interrupted is carried over from an earlier time the object was on.
  prevAction = nullptr;
  for (const auto& action : actions)
    if (action) action->Init(*this);
  // Every peer, a later joiner too, shows the bot as connected.
  if (ShipManager* manager = shipManager_ ? shipManager_ : ShipManager::Instance())
    if (NetView* view = manager->view.Get(); view && Network::HasClient())
      Network::Client().Rpc(view->ViewId(), "Con", engine::ERpcTarget::AllBuffered, {ProNickname()});
}

// An action gives way only to a higher priority; an equal one is refused. With nothing running,
// any priority is accepted. Just one interrupted action is remembered, so a second interruption
// overwrites the first one's place.
bool IneBot::StartAction(ScriptableBotAction* action, BotActionPriority priority) {
  if (CurrentAction && static_cast<int>(ActionPriority) >= static_cast<int>(priority)) return false;
  prevAction = CurrentAction;
  prevPriority = ActionPriority;
  CurrentAction = action;
  ActionPriority = priority;
  return true;
}

// [SECTION] Turrets

void IneBot::MountTurret(int turretIndex, int localSpot) {
  // A spot outside the bot's own range, or a missing client, leaves everything as it was.
  if (localSpot < 0 || localSpot >= static_cast<int>(botTurrets.size()) || !Network::HasClient()) return;
  NetTurret* turret = botTurrets[static_cast<size_t>(localSpot)].Get();
  if (!turret) {
    // A free spot gets a new room object, told its spot in the whole station rather than the bot's
    // local one: local spot 1 of a bot starting at 6 is 7.
    int viewId = Network::Client().InstantiateRoomObject(NetTurret::kTemplate, {}, {}, 0,
                                                         {int32_t(globalSpotIndex + localSpot), int32_t(turretIndex), true});
    NetView* view = viewId ? Network::FindView(viewId) : nullptr;
    turret = view ? view->gameObject()->GetComponent<NetTurret>() : nullptr;
    // A failed spawn stores null, so the spot still counts as free and can be tried again.
    botTurrets[static_cast<size_t>(localSpot)] = turret;
  } else {
    turret->SendChange(turretIndex);  // takes effect here at once
  }
  // Leaving here keeps the previous turret and weapon current.
  if (!turret) {
    engine::Log::Warning("match: bot " + Nickname + " could not mount its turret");
    return;
  }
  localTurretIndex = localSpot;
  currentNetTurret = turret;
  CurrentTurret = turret->upgradeTurret;
  currentWeapon = turret->Weapon;
  if (ZWeapon* weapon = currentWeapon.Get()) {
    // The weapon counts into the bot's shared counters, which the fixed step copies into the
    // statistics.
    weapon->IneBotRef = this;
    weapon->playerStats = shotStats;
  }
  ZTurretSystem* tracking = turret->Turret.Get();
  currentBarrel = tracking ? tracking->dummyBarrelModel : nullptr;
  isShooting = false;
  DressRandomSkin();
  // SetFiring reaches only the current weapon, so a turret that was firing before the switch would
  // go on without this.
  for (const auto& entry : botTurrets)
    if (NetTurret* own = entry.Get())
      if (ZWeapon* weapon = own->Weapon.Get(); weapon && weapon->IsShooting()) weapon->Shoot(false);
}

bool IneBot::TurretExist(const std::string& turretName) const {
  for (const auto& entry : botTurrets)
    if (NetTurret* own = entry.Get())
      if (UpgradeTurret* model = own->upgradeTurret.Get(); model && model->gameObject()->name == turretName) return true;
  return false;
}

int IneBot::GetNextSpot() const {
  const int spots = std::max(1, static_cast<int>(botTurrets.size()));
  // Wraps around: with 3 spots, 0 leads to 1 and 2 leads back to 0.
  return (localTurretIndex + 1) % spots;
}

void IneBot::DressRandomSkin() {
  NetTurret* turret = currentNetTurret.Get();
  SkinsManager* catalogue = SkinsManager::GetInstance();
  if (!turret || !catalogue) return;
  // One extra outcome means no new skin: with three skins k runs from 0 to 3, where 0 leaves the
  // turret as it is and 1 to 3 pick a list entry.
  const int k = engine::Random::Range(0, static_cast<int>(listSkinIds.size()) + 1);
  if (k == 0) return;
  const int place = listSkinIds[static_cast<size_t>(k - 1)];
  // The profile's bound does not know the catalogue's size, so a place past its end is skipped
  // here.
  if (place >= static_cast<int>(catalogue->turretSkins.size())) return;
  // Skins are sent counted from one, so place 4 goes out as 5.
  const uint8_t skinIndex = static_cast<uint8_t>(place + 1);
  const uint8_t colorId = static_cast<uint8_t>(engine::Random::Range(0, static_cast<int>(catalogue->defaultColors.size()) + 1));
  ScriptableBasicSkin* skin = catalogue->GetSkinByIndex(skinIndex);
  // Stays 0 unless the skin lets its emission be chosen.
  uint8_t emissionId = 0;
  if (skin && skin->canSelectEmission)
    emissionId = static_cast<uint8_t>(engine::Random::Range(0, static_cast<int>(catalogue->optionalEmission.size()) + 1));
  turret->SyncSkinBot(skinIndex, colorId, emissionId);
}

// [SECTION] The fixed step

std::vector<engine::Ref<NetShip>>* IneBot::LiveShips() const {
  // Falls back to the shared manager when Init has not supplied one.
  ShipManager* manager = shipManager_ ? shipManager_ : ShipManager::Instance();
  return manager ? &manager->GetActiveShipList() : nullptr;
}

void IneBot::SetFiring(bool fire) {
  isShooting = fire;
  // Shoot is called only when the state changes, not again on each fixed step.
  if (ZWeapon* weapon = currentWeapon.Get(); weapon && weapon->IsShooting() != fire) weapon->Shoot(fire);
}

void IneBot::StopFiring() {
  if (ZWeapon* weapon = currentWeapon.Get(); weapon && weapon->IsShooting()) weapon->Shoot(false);
  isShooting = false;
}

void IneBot::FixedUpdate() {
  if (suspended || !IsMaster() || !StationBot()) return;
  // A model change rebuilds the turret: follow it.
  if (NetTurret* turret = currentNetTurret.Get(); turret && turret->upgradeTurret.Get() != CurrentTurret.Get()) {
    // The cached weapon and barrel belong to the old model, so they are fetched again and the new
    // weapon is tied to the bot's counters.
    CurrentTurret = turret->upgradeTurret;
    currentWeapon = turret->Weapon;
    if (ZWeapon* weapon = currentWeapon.Get()) {
      weapon->IneBotRef = this;
      weapon->playerStats = shotStats;
    }
    ZTurretSystem* tracking = turret->Turret.Get();
    currentBarrel = tracking ? tracking->dummyBarrelModel : nullptr;
  }
  stats.stats.shots = shotStats->shots;
  stats.stats.ammoHits = shotStats->ammoHits;
  stats.stats.kills = shotStats->kills;
  // The results window reads the hub's lines, not this component, so the counters are copied there
  // too, matched by bot index.
  if (LobbyManager* hub = LobbyManager::Instance())
    for (MatchStats& line : hub->listBots)
      if (line.botIndex == BotIndex) {
        line.stats.shots = shotStats->shots;
        line.stats.ammoHits = shotStats->ammoHits;
        line.stats.kills = shotStats->kills;
      }
  // Checked after the copying, so the last shots and kills still reach the results.
  if (LobbyManager::GameOver) {
    StopFiring();
    return;
  }
  // A target found while idle is first aimed at in the next step, since only one branch runs.
  if (status == BotStatus::Idle) ProcessIdle();
  else if (status == BotStatus::Aiming) ProcessAiming();
  for (const auto& action : actions)
    if (action && action->IsReadyToCheck()) action->Check();
  if (CurrentAction && CurrentAction->IsFinished()) {
    // An interrupted action resumes with its old priority.
    if (prevAction) {
      CurrentAction = prevAction;
      ActionPriority = prevPriority;
      prevAction = nullptr;
    } else {
      CurrentAction = nullptr;  // the priority keeps its last value
    }
  }
  // Every turret of the bot cools, not just the current one, by the rate times the step length.
  const float cooled = PlayerBase::coolingRateValue * engine::Time::fixedDeltaTime();
  for (const auto& entry : botTurrets)
    if (NetTurret* own = entry.Get())
      if (ZWeapon* weapon = own->Weapon.Get()) weapon->DoCooling(cooled);
}

void IneBot::ProcessIdle() {
  NetTurret* turret = currentNetTurret.Get();
  // The idle timer starts at 0, so a bot with a turret looks somewhere new on its first idle step
  // and then waits a random time within the idle limits.
  if (turret && Now() >= timerIdle) {
    timerIdle = Now() + engine::Random::Range(minIdleTime, maxIdleTime);
    const float yaw = engine::Random::Range(-maxIdleYAngle, maxIdleYAngle);
    const float pitch = engine::Random::Range(-60.0f, 30.0f);
    ZTurretSystem* tracking = turret->Turret.Get();
    engine::Transform* base = tracking && tracking->dummyBase ? tracking->dummyBase.Get() : turret->transform();
    // Pitch is applied first and yaw then turns the result about the world's up axis.
    engine::Vector3 direction = engine::Quat::AngleAxis(yaw, engine::Vec3::Up) *
                                (engine::Quat::AngleAxis(pitch, engine::Vec3::Right) * base->forward());
    // The distance only serves to make a direction into a point to aim at.
    aimPoint = base->position() + direction * 100.0f;
    turret->SetTargetVector(aimPoint);
  }
  // Looking around goes on between scans; only the search for a target waits for this timer.
  if (Now() < timerScan) return;
  timerScan = Now() + scanDelay;
  std::vector<engine::Ref<NetShip>>* live = LiveShips();
  if (!live || live->empty()) return;
  NetShip* target = GetPriorityTarget();
  if (!target) return;
  status = BotStatus::Aiming;
  targetShip = target;
  TargetTransform = target->transform();
}

// Nearness outweighs the wanted kinds: with Suicider before Fighter, a Fighter in reach is taken
// before a Suicider out of reach. Ships of other kinds in reach also come before wanted ones that
// are far off.
NetShip* IneBot::GetPriorityTarget() {
  ShipManager* manager = shipManager_ ? shipManager_ : ShipManager::Instance();
  if (!manager) return nullptr;
  // A bot that picked its ships anywhere spent whole matches on ships its shots could not
  // reach (a scattergun's fly 70 m; the gates stand 400 m out): ships in reach come first.
  auto pick = [this](std::vector<engine::Ref<NetShip>>& list, bool nearOnly) -> NetShip* {
    std::vector<NetShip*> alive;
    for (const auto& entry : list)
      if (NetShip* ship = entry.Get(); ship && ship->gameObject()->activeInHierarchy() && (!nearOnly || InReach(*ship)))
        alive.push_back(ship);
    // Leaves before the draw below, which would index an empty list.
    if (alive.empty()) return nullptr;
    return alive[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(alive.size())))];
  };
  for (bool nearOnly : {true, false}) {
    for (EOwner kind : priorityTargets)
      if (NetShip* ship = pick(manager->GetShipsByType(kind), nearOnly)) return ship;
    if (NetShip* ship = pick(manager->GetActiveShipList(), nearOnly)) return ship;
  }
  return nullptr;
}

bool IneBot::InReach(const NetShip& ship) const {
  NetTurret* turret = currentNetTurret.Get();
  ZTurretSystem* tracking = turret ? turret->Turret.Get() : nullptr;
  // With no tracking system, or an attack distance of zero or less, every ship counts as in reach.
  if (!tracking || tracking->maxAttackDist <= 0) return true;
  const float reach = tracking->maxAttackDist;
  // Squares are compared to spare the root: with a reach of 70, a ship 60 m across and 40 m ahead
  // gives 5200 against 4900 and is out.
  return engine::Vec3::SqrMagnitude(ship.transform()->position() - turret->transform()->position()) <= reach * reach;
}

bool IneBot::MayFire() const {
  ZWeapon* weapon = currentWeapon.Get();
  NetTurret* turret = currentNetTurret.Get();
  engine::Transform* barrel = currentBarrel.Get();
  if (!weapon || !turret || weapon->IsOverheated()) return false;
  if (NetShip* target = targetShip.Get(); target && !InReach(*target)) return false;
  // With no barrel known the cone cannot be measured, so the weapon may fire.
  if (!barrel) return true;
  // The direction is taken from the turret's own position, while the angle is that of the barrel's
  // forward axis.
  const engine::Vector3 toAim = aimPoint - turret->transform()->position();
  return engine::Vec3::Angle(barrel->forward(), toAim) < kFireConeDegrees;
}

void IneBot::ProcessAiming() {
  NetShip* target = targetShip.Get();
  if (!target || !target->gameObject()->activeInHierarchy()) {
    // When a fighter is lost, a random member of its flock replaces it at once, without a new
    // scan; other kinds send the bot back to idle.
    NetShip* mate = nullptr;
    SpaceShip* body = target ? target->spaceShip.Get() : nullptr;
    if (body && body->shipType == EOwner::Fighter && body->Group)
      if (engine::Transform* boid = body->Group->GetRandomBoid())
        if (NetShip* other = boid->gameObject()->GetComponent<NetShip>(); other && other->gameObject()->activeInHierarchy())
          mate = other;
    if (!mate) {
      status = BotStatus::Idle;
      // The next search comes after half to a whole scan delay: 1 to 2 seconds with a delay of 2.
      timerScan = Now() + engine::Random::Range(scanDelay * 0.5f, scanDelay);
      TargetTransform = nullptr;
      targetShip = nullptr;
      StopFiring();
      return;
    }
    target = mate;
    targetShip = mate;
    TargetTransform = mate->transform();
  }
  // A target out of reach gives way, at each scan, to one that has come within it.
  if (Now() >= timerScan) {
    timerScan = Now() + scanDelay;
    // A target in reach is kept even if a more wanted kind appears, and one out of reach is kept
    // when nothing nearer is found.
    if (!InReach(*target))
      if (NetShip* nearer = GetPriorityTarget(); nearer && InReach(*nearer)) {
        target = nearer;
        targetShip = nearer;
        TargetTransform = nearer->transform();
      }
  }
  ZWeapon* weapon = currentWeapon.Get();
  engine::Transform* barrel = currentBarrel.Get();
  engine::Vector3 point = target->transform()->position();
  // Only projectiles are led. A ship with a cursor uses its prediction, otherwise its rigid body's
  // velocity gives the intercept; with neither, or for other weapon types, the aim is the ship's
  // present position.
  if (weapon && weapon->GetWeaponType() == EWeaponType::Projectile && barrel) {
    if (ObjectCursor* cursor = target->gameObject()->GetComponent<ObjectCursor>())
      point = AtShipsDistance(barrel->position(), cursor->PredictPositionForBot(barrel->position(), weapon->GetBulletSpeed()),
                              point);
    else if (engine::Rigidbody* body = target->gameObject()->GetComponent<engine::Rigidbody>())
      point = ZTurretSystem::FirstOrderIntercept(barrel->position(), {0, 0, 0}, weapon->GetBulletSpeed(), point,
                                                 body->velocity);
  }
  // Must be set before MayFire, which measures the cone against this point.
  aimPoint = point;
  if (NetTurret* turret = currentNetTurret.Get()) turret->SetTargetVector(point);
  // Asked again at every step, so firing stops as soon as the weapon overheats, the barrel leaves
  // the cone or the target goes out of reach.
  SetFiring(MayFire());
}

}  // namespace spacetd
