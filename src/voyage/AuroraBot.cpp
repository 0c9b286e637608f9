// AuroraBot, its profile and its two upgrade actions.
#include "voyage/AuroraBot.h"

#include <algorithm>
#include <cmath>

#include "core/PlayerBase.h"
#include "core/Station.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockShip.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetModeSettings.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/storage/AssetRegistry.h"
#include "voyage/BossShip.h"
#include "voyage/NetAurora.h"
#include "voyage/NetShipPlayer.h"
#include "voyage/NetShipV2.h"
#include "voyage/PlayerShip.h"
#include "voyage/ShipManagerV2.h"
#include "voyage/TurretBotSettings.h"

namespace spacetd {

namespace {

float Now() { return engine::Time::time(); }

bool InRoom() { return Network::HasClient() && Network::Client().InRoom(); }

// Bots run on the master; without a room (a test, a local check) the game itself is the master.
bool RunsBots() { return !InRoom() || Network::Client().IsMasterClient(); }

NetAurora* ShipObject() { return NetAurora::Instance(); }

bool Inactive(NetShipV2* ship) { return !ship || !ship->gameObject()->activeInHierarchy(); }

// A missing ship, or one whose body is not a FlockShip, counts as not scared.
bool Scared(NetShipV2* ship) {
  auto* flock = dynamic_cast<FlockShip*>(ship ? ship->Ship() : nullptr);
  return flock && flock->Scared;
}

Station* HubStation() {
  LobbyManager* hub = LobbyManager::Instance();
  return hub ? hub->station.Get() : nullptr;
}

}  // namespace

// [SECTION] The boss as the bots see it

bool BotBossSource::BossExists() { return Exists ? Exists() : AuroraBossShip::Boss() != nullptr; }

// The Exists and Modules hooks, when set, stand in for the real boss. Either way the modules pass
// through the same filter at the end.
std::vector<BotBossModule> BotBossSource::LiveModules() {
  std::vector<BotBossModule> all;
  if (!BossExists()) return all;
  if (Modules) {
    all = Modules();
  } else if (AuroraBossShip* boss = AuroraBossShip::Boss()) {
    for (const auto& entry : boss->BossModules())
      if (BossModule* module = entry.Get(); module && module->gameObject()->activeInHierarchy()) {
        // Half the thinnest side of its biggest box.
        float halfSize = 0;
        for (const auto& part : module->listColliders)
          if (engine::Collider* collider = part.Get()) {
            const engine::Vector3 size = collider->bounds().size();
            // Boxes of 6 x 2 x 4 and 3 x 3 x 3 give 1 and 1.5, so 1.5 is kept. With no collider it
            // stays 0, and GetBossModule then falls back to its standard spread.
            halfSize = std::max(halfSize, 0.5f * std::min(size.x, std::min(size.y, size.z)));
          }
        all.push_back({module, module->transform(), module->GetHealth(), halfSize});
      }
  }
  // Callers use the transform without a check, so entries without one must not get past this
  // point.
  std::vector<BotBossModule> out;
  for (BotBossModule& module : all)
    if (module.health > 0 && module.transform) out.push_back(module);
  return out;
}

// [SECTION] The template's data

void AuroraBotProfile::Load(const engine::JsonReader& reader) {
  IneBotProfile::Load(reader);
  minAttackDistance = reader.Float("minAttackDistance", minAttackDistance);
  minSwitchDelay = reader.Float("minSwitchDelay", minSwitchDelay);
  switchTime = reader.Float("switchTime", switchTime);
  raycastTime = reader.Float("raycastTime", raycastTime);
  turretChangeTime = reader.Float("turretChangeTime", turretChangeTime);
  maxRaycasts = reader.Int("maxRaycasts", maxRaycasts);
  // The mask starts empty, so an asset that lists no layers leaves it 0 and RayBlocked then
  // reports a clear view. Layers 0 and 8 give 1 + 256 = 257.
  raycastLayer = 0;
  for (int layer : reader.Ints("raycastLayers")) {
    if (layer < 0 || layer > 31) reader.Fail("raycastLayers", "holds a layer outside 0..31");
    raycastLayer |= 1u << layer;
  }
  // Written as a negated comparison so that a NaN is refused too.
  if (!(minAttackDistance > 0)) reader.Fail("minAttackDistance", "must be above 0");
  if (minSwitchDelay < 0 || switchTime < 0 || raycastTime < 0 || turretChangeTime < 0)
    reader.Fail("switchTime", "the bot's times must not be below 0");
  if (maxRaycasts < 0 || maxRaycasts > 100) reader.Fail("maxRaycasts", "must be within 0..100");
}

// Has to run before Init, which squares minAttackDistance into the reach that ProcessAiming
// compares with.
void AuroraBotProfile::ApplyTo(AuroraBot& bot) const {
  IneBotProfile::ApplyTo(bot);
  bot.minAttackDistance = minAttackDistance;
  bot.minSwitchDelay = minSwitchDelay;
  bot.switchTime = switchTime;
  bot.raycastTime = raycastTime;
  bot.maxRaycasts = maxRaycasts;
  bot.raycastLayer = raycastLayer;
  bot.turretChangeTime = turretChangeTime;
}

void AuroraBotProfile::RegisterClasses() {
  engine::AssetRegistry::Register<AuroraBotProfile>("AuroraBotProfile");
  ScriptableBotAction::RegisterKind("ActionShipTurUpgrade", [] { return std::make_unique<ActionShipTurUpgrade>(); });
  ScriptableBotAction::RegisterKind("ActionShipUpgrade", [] { return std::make_unique<ActionShipUpgrade>(); });
}

// [SECTION] Start, suspension and the seat

ShipTurretData* AuroraBot::currentTurret() const {
  // Looked up by index on each call, so the answer follows what the ship holds now. Null means no
  // ship or no seat.
  PlayerShip* ship = playerShip.Get();
  return ship && spotId >= 0 ? ship->GetTurretData(spotId) : nullptr;
}

// Prepares the bot before it goes live: counters, credits, seat object and its own actions come
// first, and the object is activated last because OnEnable initialises those actions and sends the
// feed line through the seat's view.
void AuroraBot::Init(int botIndex, ShipManager* manager) {
  (void)manager;  // the gate modes' ship list; the crew reads the voyage's own
  BotIndex = botIndex;
  status = BotStatus::Switching;
  // A random start keeps bots created together from scanning in the same step.
  timerScan = Now() + engine::Random::Range(0.0f, scanDelay);
  CurrentTier = 0;
  sqrDistance = minAttackDistance * minAttackDistance;
  Nickname = MatchStats::BotName(botIndex);
  stats = MatchStats::ForBot(botIndex, Nickname);
  // The clone shares the template's counters until it takes its own.
  shotStats = std::make_shared<PlayerStats>();
  gameObject()->name = "Bot " + Nickname;
  netModeSettings = LobbyManager::ModeSettings;
  Credits = netModeSettings ? netModeSettings->Credits : 0;
  Crystals = netModeSettings ? netModeSettings->Crystals : 0;
  if (InRoom()) {
    // The bot's index travels as instantiation data. A view id of 0 means nothing was made, and
    // the bot goes on without a seat object after a warning.
    const int viewId = Network::Client().Instantiate(netPlayerPrefab, {}, {}, 0, {int32_t(botIndex)});
    if (NetView* made = viewId ? Network::FindView(viewId) : nullptr) {
      view = made;
      netPlayer = made->gameObject()->GetComponent<NetShipPlayer>();
      if (NetShipPlayer* seatObject = netPlayer.Get()) seatObject->AuroraBot = this;
    }
    if (!netPlayer) engine::Log::Warning("voyage: bot " + Nickname + " has no seat object");
  }
  playerShip = PlayerShip::Instance();
  ScriptableBotAction* initial = nullptr;
  for (size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i]) continue;
    // Actions hold state of their own, such as the bot they serve and the attribute picked, so
    // bots sharing the template's instances would overwrite each other's.
    actions[i] = std::shared_ptr<ScriptableBotAction>(actions[i]->Clone());
    if (static_cast<int>(i) == initialAction) initial = actions[i].get();
  }
  if (initial) StartAction(initial, BotActionPriority::High);
  switchTimer.Activate(switchTime);
  gameObject()->SetActive(true);
}

void AuroraBot::SendFeedLine(bool connected) {
  NetView* seatView = view.Get();
  if (!seatView || !InRoom()) return;
  Network::Client().Rpc(seatView->ViewId(), connected ? NetShipPlayer::kConnectMethod : NetShipPlayer::kDisconnectMethod,
                        engine::ERpcTarget::All, {ProNickname()});
}

void AuroraBot::OnEnable() {
  prevAction = nullptr;
  for (const auto& action : actions)
    if (action) action->Init(*this);
  SendFeedLine(true);
  // The handler holds a Ref instead of the raw pointer, so a release heard after the bot is
  // destroyed finds null and does nothing.
  engine::Ref<AuroraBot> self = this;
  releaseSubscription_ = PlayerShip::OnBotRelease.Subscribe([self](ShipTurretData* seat) {
    if (AuroraBot* bot = self.Get()) bot->OnRelease(seat);
  });
  timerScan = Now() + engine::Random::Range(0.0f, scanDelay);
}

void AuroraBot::OnDisable() { PlayerShip::OnBotRelease.Unsubscribe(releaseSubscription_); }

void AuroraBot::SetSuspended(bool value) {
  // Asking twice for the same state must not send a second feed line or restart the timer.
  if (value == suspended) return;
  suspended = value;
  if (value) {
    SendFeedLine(false);
    if (HoldsSeat()) {
      StopFire();
      // The seat is given back on the ship's side first, through the seat object if there is one.
      // ReleaseTurret then clears the bot's side; if the release event has already done so, a
      // second pass finds no weapon and merely restarts the timer.
      if (NetShipPlayer* seatObject = netPlayer.Get()) seatObject->ReleaseBot(BotIndex);
      else if (PlayerShip* ship = playerShip.Get()) ship->ReleaseBot(BotIndex);
      ReleaseTurret();
    }
    return;
  }
  // The bot does not get its old seat back: it waits out switchTime and looks for one like a
  // newcomer.
  SendFeedLine(true);
  switchTimer.Activate(switchTime);
  status = BotStatus::Switching;
}

// Each enabled bot hears about each released seat, so the seat is compared with its own before
// anything is dropped.
void AuroraBot::OnRelease(ShipTurretData* seat) {
  if (seat && spotId >= 0 && seat == currentTurret()) ReleaseTurret();
}

// Clears the bot's side only; the ship is not told. The weapon is silenced first, because its
// reference is dropped a few lines below and nobody here could stop it afterwards.
void AuroraBot::ReleaseTurret() {
  if (ZWeapon* weapon = currentWeapon.Get(); weapon && weapon->IsShooting()) weapon->Shoot(false);
  switchTimer.Activate(switchTime);
  spotId = -1;
  turretSystem = nullptr;
  currentWeapon = nullptr;
  currentBarrel = nullptr;
  CurrentTurret = nullptr;
  TargetTransform = nullptr;
  targetShipV2 = nullptr;
  isShooting = false;
  status = BotStatus::Switching;
}

// Runs both for a bot without a seat and for one that wants another. It picks a random seat, asks
// for it, and lets InitTurret check that the grant went through.
void AuroraBot::ProcessSwitching() {
  if (!switchTimer.IsFinished()) return;
  PlayerShip* ship = playerShip ? playerShip.Get() : PlayerShip::Instance();
  playerShip = ship;
  const int seat = ship ? ship->GetRandomBotTurretIndex() : -1;
  // A full ship has no seat for the bot: it keeps looking instead of driving a seat it was never given.
  if (seat < 0) {
    switchTimer.Activate(switchTime);
    return;
  }
  // In a room without a seat object neither branch asks for the seat, so InitTurret finds it not
  // granted and the bot tries again later.
  if (NetShipPlayer* seatObject = netPlayer.Get()) seatObject->SelectBotTurret(seat);
  else if (!InRoom()) ship->AssignBot(seat, BotIndex);
  InitTurret(seat);
  // InitTurret has refused the seat and, through ReleaseTurret, restarted the timer.
  if (!HoldsSeat()) return;
  status = BotStatus::Idle;
  timerScan = Now() + engine::Random::Range(scanDelay / 2, scanDelay);
  // The least time an idle bot stays in the seat: a minSwitchDelay of 10 gives between 10 and 20
  // seconds before ProcessIdle may look for another.
  delayTimer.Activate(engine::Random::Range(minSwitchDelay, 2 * minSwitchDelay));
}

void AuroraBot::InitTurret(int seatIndex) {
  PlayerShip* ship = playerShip.Get();
  ShipTurretData* data = ship ? ship->GetTurretData(seatIndex) : nullptr;
  // The grant runs here at once; a seat that was not empty stays its holder's.
  if (!data || data->IsEmpty || !data->IsBot || data->BotId != BotIndex) {
    ReleaseTurret();
    return;
  }
  spotId = seatIndex;
  TurretIndex = static_cast<uint8_t>(seatIndex);
  currentWeapon = data->Weapon;
  // Shots from this seat now count into the bot's own counters, which SyncStats copies to the
  // match tables.
  if (ZWeapon* weapon = currentWeapon.Get()) {
    weapon->IneBotRef = this;
    weapon->playerStats = shotStats;
  }
  turretSystem = data->Turret;
  ZTurretSystem* tracking = turretSystem.Get();
  // The barrel is what alignment, lead and sight rays start from; a turret without a barrel model
  // uses the seat's own transform.
  currentBarrel = tracking && tracking->dummyBarrelModel ? tracking->dummyBarrelModel : engine::Ref<engine::Transform>(data->Transform);
  CurrentTurret = data->Upgrade;
  raycastCounter = 0;
  raycastOk = false;
  _priorityLists.clear();
  if (ShipManagerV2::Instance()) InitPriorityLists(data->Settings.Get());
}

// Keeps pointers to the manager's own lists, not copies, so ships that come and go are seen
// without a refresh. They are valid only as long as that manager lives, which is why listsOf_
// remembers whose they are. The settings' order is the order of preference.
void AuroraBot::InitPriorityLists(const TurretBotSettings* settings) {
  _priorityLists.clear();
  listsOf_ = ShipManagerV2::Instance();
  ShipManagerV2* manager = listsOf_.Get();
  if (!manager || !settings) return;
  for (EOwner kind : settings->priorityTargets)
    if (std::vector<engine::Ref<NetShipV2>>* list = manager->GetShipsByType(kind)) _priorityLists.push_back(list);
}

// [SECTION] The fixed step

void AuroraBot::SyncStats() {
  // The weapon writes into shotStats; from there the numbers go to the bot's own line and to the
  // hub's line with the same bot index.
  stats.stats.shots = shotStats->shots;
  stats.stats.ammoHits = shotStats->ammoHits;
  stats.stats.kills = shotStats->kills;
  if (LobbyManager* hub = LobbyManager::Instance())
    for (MatchStats& line : hub->listBots)
      if (line.botIndex == BotIndex) line.stats = stats.stats;
}

void AuroraBot::SetFire(bool fire) {
  isShooting = fire;
  // Shoot is called on a change only, so a bot that keeps firing does not restart its weapon at
  // each step.
  if (ZWeapon* weapon = currentWeapon.Get(); weapon && weapon->IsShooting() != fire) weapon->Shoot(fire);
}

void AuroraBot::StopFire() { SetFire(false); }


// One step on the master: copy the counters, give up a lost seat, run the current state, then the
// upgrade actions. The seat is checked before the state runs, so no state aims or fires a turret
// that belongs to someone else.
void AuroraBot::FixedUpdate() {
  if (!RunsBots()) return;
  SyncStats();
  if (LobbyManager::GameOver || suspended) {
    StopFire();
    return;
  }
  // The seat went to someone else (a grant that lost a race, a release heard late).
  if (ShipTurretData* seat = currentTurret(); seat && (seat->IsEmpty || !seat->IsBot || seat->BotId != BotIndex)) ReleaseTurret();
  if (HoldsSeat()) {
    switch (status) {
      case BotStatus::Idle: ProcessIdle(); break;
      case BotStatus::Aiming: ProcessAiming(); break;
      case BotStatus::Switching: ProcessSwitching(); break;
      case BotStatus::Bossing: ProcessBossing(); break;
    }
  } else {
    // A bot that lost its seat in the middle of another state waits out switchTime before it looks
    // for a new one.
    if (status != BotStatus::Switching) {
      switchTimer.Activate(switchTime);
      status = BotStatus::Switching;
    }
    ProcessSwitching();
  }
  // Actions are checked in each state, with or without a seat; those that need a seat test for it
  // themselves.
  for (const auto& action : actions)
    if (action && action->IsReadyToCheck()) action->Check();
  if (CurrentAction && CurrentAction->IsFinished()) {
    // The memory is one action deep: the interrupted action resumes with its old priority, and
    // when that one finishes there is nothing left to go back to.
    if (prevAction) {
      CurrentAction = prevAction;
      ActionPriority = prevPriority;
      prevAction = nullptr;
    } else {
      CurrentAction = nullptr;  // the priority keeps its last value
    }
  }
  // The ship's object cools the bots' seats with the empty ones; without it the bot cools its own.
  if (!ShipObject())
    if (ZWeapon* weapon = currentWeapon.Get()) weapon->DoCooling(PlayerBase::coolingRateValue * engine::Time::fixedDeltaTime());
}

engine::Vector3 AuroraBot::SeatPosition() const {
  ShipTurretData* seat = currentTurret();
  engine::Transform* spot = seat ? seat->Transform.Get() : nullptr;
  return spot ? spot->position() : engine::Vector3(0, 0, 0);
}

// The point is kept here as well as in the turret, because RayBlocked casts its ray towards it.
void AuroraBot::SetTargetPoint(const engine::Vector3& point) {
  aimPoint = point;
  if (ZTurretSystem* tracking = turretSystem.Get()) tracking->TargetVector = point;
}

// Two clocks run here: one turns the turret to a new random direction, the other looks for work. A
// scan prefers a ship, then the boss, and then, once the minimum stay is over, another seat.
void AuroraBot::ProcessIdle() {
  if (Now() >= timerIdle) {
    timerIdle = Now() + engine::Random::Range(minIdleTime, maxIdleTime);
    const float yaw = engine::Random::Range(-maxIdleYAngle, maxIdleYAngle);
    const float pitch = engine::Random::Range(-60.0f, 30.0f);
    ZTurretSystem* tracking = turretSystem.Get();
    engine::Transform* base = tracking && tracking->dummyBase ? tracking->dummyBase.Get() : nullptr;
    if (!base)
      if (ShipTurretData* seat = currentTurret()) base = seat->Transform.Get();
    if (base) {
      // Pitch is applied first, then yaw, both about the world's axes. The point lies 100 units
      // out so that the turret has a direction to turn to.
      const engine::Vector3 direction = engine::Quat::AngleAxis(yaw, engine::Vec3::Up) *
                                        (engine::Quat::AngleAxis(pitch, engine::Vec3::Right) * base->forward());
      SetTargetPoint(base->position() + direction * 100.0f);
    }
  }
  if (Now() < timerScan) return;
  timerScan = Now() + scanDelay;
  if (!ShipManagerV2::Instance()) return;
  // A new manager has new lists, so pointers into the old one's must be replaced before a target
  // is picked.
  if (_priorityLists.empty() || listsOf_.Get() != ShipManagerV2::Instance())
    if (ShipTurretData* seat = currentTurret()) InitPriorityLists(seat->Settings.Get());
  if (NetShipV2* target = GetPriorityTargetV2()) {
    status = BotStatus::Aiming;
    targetShipV2 = target;
    TargetTransform = target->transform();
    // ProcessAiming fires without a sight check until this timer ends, so a new target gets at
    // least half of raycastTime before the first ray.
    raycastTimer.Activate(engine::Random::Range(0.5f, 1.0f) * raycastTime);
    return;
  }
  if (BotBossSource::BossExists()) {
    turretChangeTimer.Activate(engine::Random::Range(0.5f, 1.0f) * turretChangeTime);
    targetModule = {};
    status = BotStatus::Bossing;
    return;
  }
  // The seat is kept while the bot looks for another; ProcessSwitching replaces it once the timer
  // ends.
  if (delayTimer.IsFinished()) {
    switchTimer.Activate(engine::Random::Range(switchTime / 2, switchTime));
    status = BotStatus::Switching;
  }
}

// A seat without settings, without the angle check or without a transform accepts any point. The
// angle is measured from the seat's forward, so a maxAngle of 60 covers a cone 120 degrees wide.
bool AuroraBot::WithinSeatAngle(const engine::Vector3& point) const {
  ShipTurretData* seat = currentTurret();
  const TurretBotSettings* settings = seat ? seat->Settings.Get() : nullptr;
  engine::Transform* spot = seat ? seat->Transform.Get() : nullptr;
  if (!settings || !settings->checkAngle || !spot) return true;
  return engine::Vec3::Angle(spot->forward(), point - spot->position()) <= settings->maxAngle;
}

NetShipV2* AuroraBot::GetPriorityTargetV2(NetShipV2* except) {
  // The lists belong to a manager that is gone or replaced, so they are dropped without being
  // read. ProcessIdle builds them anew.
  if (listsOf_.Get() != ShipManagerV2::Instance() || !listsOf_) {
    _priorityLists.clear();
    return nullptr;
  }
  std::vector<NetShipV2*> found;
  // The first list with an eligible ship wins, however many ships the later ones hold; chance
  // decides only among the ships of that one list.
  for (std::vector<engine::Ref<NetShipV2>>* list : _priorityLists) {
    found.clear();
    for (const auto& entry : *list)
      if (NetShipV2* ship = entry.Get();
          ship != except && !Inactive(ship) && !Scared(ship) && WithinSeatAngle(ship->transform()->position()))
        found.push_back(ship);
    if (!found.empty()) return found[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(found.size())))];
  }
  return nullptr;
}

// Keeps the seat and goes back to idling. The next scan comes after half to a whole scanDelay, and
// the weapon's ship id is cleared so that it does not go on naming the lost target.
void AuroraBot::LoseTarget() {
  status = BotStatus::Idle;
  timerScan = Now() + engine::Random::Range(scanDelay / 2, scanDelay);
  TargetTransform = nullptr;
  targetShipV2 = nullptr;
  if (ZWeapon* weapon = currentWeapon.Get()) weapon->AimShipId = ZWeapon::kNoShip;
  StopFire();
}

bool AuroraBot::Aligned(const engine::Vector3& toTarget) const {
  engine::Transform* barrel = currentBarrel.Get();
  if (!barrel) return true;
  const engine::Vector3 forward = barrel->forward();
  // A zero vector has no direction to measure an angle with, so it counts as aligned, as a missing
  // barrel does.
  if (engine::Vec3::SqrMagnitude(forward) == 0 || engine::Vec3::SqrMagnitude(toTarget) == 0) return true;
  return engine::Vec3::Angle(forward, toTarget) < kFireCone;
}

// Each step replaces a lost target, works out where to aim, and fires if the weapon is cool, the
// target in reach, the barrel aligned and the view clear. Whatever fails holds the fire but not
// the tracking.
void AuroraBot::ProcessAiming() {
  NetShipV2* target = targetShipV2.Get();
  if (Inactive(target) || Scared(target)) {
    // When a fighter is lost, one random member of its group is tried at once, which saves the
    // wait for the next scan. If that one is no target either, the bot gives up and idles.
    NetShipV2* mate = nullptr;
    SpaceShip* body = target ? target->Ship() : nullptr;
    if (body && body->shipType == EOwner::Fighter && body->Group)
      if (engine::Transform* boid = body->Group->GetRandomBoid())
        if (auto* other = boid->gameObject()->GetComponent<NetShipV2>(); !Inactive(other) && !Scared(other)) mate = other;
    if (!mate) {
      LoseTarget();
      return;
    }
    target = mate;
    targetShipV2 = mate;
    TargetTransform = mate->transform();
  }
  ZWeapon* weapon = currentWeapon.Get();
  engine::Transform* barrel = currentBarrel.Get();
  const engine::Vector3 at = target->transform()->position();
  // The target's own movement as seen from step to step: the voyage's flocks steer their ships
  // by hand and keep station on the moving ship, so neither a body's velocity nor the nose times
  // the nominal speed says where a ship is going.
  const engine::Vector3 seen = SeenVelocity(target, at);
  engine::Vector3 point = at;
  // Only projectiles need a lead, since they take time to arrive; other weapons aim at the ship
  // itself.
  if (weapon && weapon->GetWeaponType() == EWeaponType::Projectile && barrel)
    point = LeadPoint(barrel->position(), weapon->GetBulletSpeed(), at, seen);
  SetTargetPoint(point);
  if (weapon) weapon->AimShipId = target->ObjectId;
  dist = point - SeatPosition();
  // The reach is the farther of the target and the point where the shot meets it: a target
  // beyond it is only tracked.
  const float reach = std::max(engine::Vec3::SqrMagnitude(dist),
                               engine::Vec3::SqrMagnitude(target->transform()->position() - SeatPosition()));
  bool fire = false;
  // Squares are compared to save a root: a minAttackDistance of 100 is held as 10000.
  if (weapon && !weapon->IsOverheated() && reach <= sqrDistance && Aligned(dist)) {
    fire = true;
    if (raycastTimer.IsFinished()) fire = CheckSeeTarget();
  }
  // CheckSeeTarget may have ended in LoseTarget, which has already stopped the fire and changed
  // the state.
  if (status == BotStatus::Aiming) SetFire(fire);
}

engine::Vector3 AuroraBot::SeenVelocity(NetShipV2* target, const engine::Vector3& at) {
  const float now = Now();
  if (trackedShip_.Get() != target) {
    trackedShip_ = target;
    trackedPath_.clear();
  }
  if (!trackedPath_.empty()) {
    const auto& [when, where] = trackedPath_.back();
    // A jump (a respawn, a re-placement) is no movement to lead by.
    if (now > when && engine::Vec3::SqrMagnitude(at - where) > kMaxLeadSpeed * kMaxLeadSpeed * (now - when) * (now - when))
      trackedPath_.clear();
  }
  // A second call at the same moment adds no sample, which would have no time between it and the
  // last.
  if (trackedPath_.empty() || now > trackedPath_.back().first) trackedPath_.emplace_back(now, at);
  while (trackedPath_.size() > 2 && now - trackedPath_[1].first >= kLeadWindow) trackedPath_.pop_front();
  // With enough history this is the youngest sample at least kLeadWindow old. For a window of 0.5,
  // ages of 0.6, 0.52, 0.4 and 0 lose the first, and 0.52 becomes the start.
  const auto& [since, from] = trackedPath_.front();
  return now > since ? (at - from) / (now - since) : engine::Vector3(0, 0, 0);
}

engine::Vector3 AuroraBot::LeadPoint(const engine::Vector3& shooter, float shotSpeed, const engine::Vector3& target,
                                     const engine::Vector3& velocity) {
  // The shooter is taken as standing still, hence the zero velocity.
  return ZTurretSystem::FirstOrderIntercept(shooter, {0, 0, 0}, shotSpeed, target, velocity);
}

// Any hit on the mask within kRayLength counts as blocked, whatever was hit, so the mask must
// leave out the targets' own layers. No barrel, no mask or no direction counts as clear.
bool AuroraBot::RayBlocked() {
  engine::Transform* barrel = currentBarrel.Get();
  if (!barrel || raycastLayer == 0) return false;
  const engine::Vector3 from = barrel->position();
  const engine::Vector3 toward = aimPoint - from;
  if (engine::Vec3::SqrMagnitude(toward) == 0) return false;
  engine::RaycastResult hit;
  return engine::Physics::Raycast(from, engine::Vec3::Normalized(toward), hit, kRayLength, raycastLayer,
                                  engine::QueryTriggerInteraction::Ignore);
}

// Tolerates maxRaycasts blocked rays in a row: with 3, the first three just hold fire and the
// fourth changes the target. One clear ray starts the count again.
bool AuroraBot::CheckSeeTarget() {
  raycastTimer.Activate(raycastTime);
  if (!RayBlocked()) {
    raycastCounter = 0;
    return true;
  }
  if (++raycastCounter <= maxRaycasts) return false;
  raycastCounter = 0;
  // Another target than the hidden one; with none the bot gives up aiming.
  if (NetShipV2* next = GetPriorityTargetV2(targetShipV2.Get())) {
    targetShipV2 = next;
    TargetTransform = next->transform();
    // The state stays Aiming, but the turret still points at the old ship, so this step does not
    // fire.
    return false;
  }
  LoseTarget();
  return false;
}

// [SECTION] The boss

BotBossModule AuroraBot::GetBossModule(engine::Transform* except) {
  std::vector<BotBossModule> live;
  for (BotBossModule& module : BotBossSource::LiveModules())
    if (module.transform.Get() != except && WithinSeatAngle(module.transform->position())) live.push_back(module);
  if (live.empty()) return {};
  const BotBossModule& chosen = live[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(live.size())))];
  // Within the module itself: a point beside a small module sends the shots past it or into a
  // neighbour.
  const float spread = chosen.halfSize > 0 ? std::min(kModuleSpread, chosen.halfSize) : kModuleSpread;
  randomPoint = engine::Random::InsideUnitSphere() * spread;
  return chosen;
}

bool AuroraBot::ModuleAlive(const BotBossModule& module) const {
  if (!module.transform || !BotBossSource::BossExists()) return false;
  // LiveModules builds new entries on each call, so modules are matched by transform.
  for (const BotBossModule& live : BotBossSource::LiveModules())
    if (live.transform.Get() == module.transform.Get()) return true;
  return false;
}

// The seat is not released here: the bot keeps it until ProcessSwitching finds another.
void AuroraBot::LeaveBoss() {
  StopFire();
  targetModule = {};
  switchTimer.Activate(engine::Random::Range(switchTime / 2, switchTime));
  status = BotStatus::Switching;
}

// Stays on one module until it dies, is hidden too long, or the seat's time is up. A dead module
// is replaced within the same step.
void AuroraBot::ProcessBossing() {
  if (!ModuleAlive(targetModule)) {
    targetModule = GetBossModule();
    if (!targetModule.transform) {
      LeaveBoss();
      return;
    }
  }
  const engine::Vector3 point = targetModule.transform->position() + randomPoint;
  SetTargetPoint(point);
  dist = point - SeatPosition();
  ZWeapon* weapon = currentWeapon.Get();
  bool fire = false;
  if (weapon && !weapon->IsOverheated() && Aligned(dist)) {
    // Between two rays the last answer stands, so a blocked view holds the fire until the next
    // check.
    if (raycastTimer.IsFinished()) raycastOk = CheckSeeBoss();
    fire = raycastOk;
  }
  // CheckSeeBoss may have left the boss, and the state it set must not be overwritten below.
  if (status != BotStatus::Bossing) return;
  SetFire(fire);
  // A seat change is due even with a live module in view. The switch timer is not restarted here,
  // so if it has run out the next step already looks for a seat.
  if (turretChangeTimer.IsFinished()) {
    StopFire();
    status = BotStatus::Switching;
  }
}

bool AuroraBot::CheckSeeBoss() {
  raycastTimer.Activate(raycastTime);
  if (!RayBlocked()) {
    raycastCounter = 0;
    return true;
  }
  if (++raycastCounter <= maxRaycasts) return false;
  raycastCounter = 0;
  // Another module than the hidden one; with none the bot tries another seat.
  targetModule = GetBossModule(targetModule.transform.Get());
  if (!targetModule.transform) LeaveBoss();
  return false;
}

// [SECTION] Upgrades bought

void AuroraBot::SendSeatUpgrade(uint8_t attributeIndex) {
  NetAurora* ship = ShipObject();
  if (ship && ship->View && InRoom()) {
    Network::Client().Rpc(ship->View->ViewId(), NetAurora::kUpgradeMethod, engine::ERpcTarget::AllBuffered,
                          {TurretIndex, attributeIndex});
    return;
  }
  if (UpgradeTurret* turret = CurrentTurret.Get()) turret->ApplyNet(attributeIndex);
}

void AuroraBot::SendShipUpgrade(uint8_t upgradeId) {
  NetAurora* ship = ShipObject();
  if (ship && ship->View && InRoom()) {
    Network::Client().Rpc(ship->View->ViewId(), NetAurora::kStationUpgradeMethod, engine::ERpcTarget::AllBuffered, {upgradeId});
    return;
  }
  if (Station* station = HubStation()) station->ApplyNet(upgradeId);
}

// [SECTION] The seat turret's upgrades

AuroraBot* ActionShipTurUpgrade::Bot() const { return dynamic_cast<AuroraBot*>(ineBot); }

void ActionShipTurUpgrade::Load(const engine::JsonReader& reader) {
  ScriptableBotAction::Load(reader);
  listAttrs.clear();
  for (const engine::JsonReader& row : reader.Array("attrs")) {
    BotAttrSetup setup;
    setup.name = row.String("name");
    setup.chance = row.Float("chance", 1);
    if (setup.chance < 0) row.Fail("chance", "must not be below 0");
    listAttrs.push_back(setup);
  }
  // A row's position is the attribute's index on the turret; the name plays no part in the lookup,
  // so the rows must follow the turret's order.
  if (listAttrs.size() > static_cast<size_t>(UpgradeTurret::kAttributeCount))
    reader.Fail("attrs", "has more rows than a turret has attributes");
}

// Weighted draw among attributes that can still rise. With chances 1, 2, 1 and the second at its
// top level, the total is 2; a draw of 1.5 leaves 0.5 after the first, skips the second and falls
// below 0 at the third. With nothing to raise the old index stays, and IsFinished sees that it is
// spent.
void ActionShipTurUpgrade::SelectRandAttr() {
  AuroraBot* bot = Bot();
  UpgradeTurret* turret = bot && bot->HoldsSeat() ? bot->CurrentTurret.Get() : nullptr;
  if (!turret) return;
  float total = 0;
  for (size_t i = 0; i < listAttrs.size(); ++i) {
    const UpgradeAttr* attribute = turret->Attribute(static_cast<int>(i));
    listAttrs[i].isEnabled = attribute && attribute->isEnabled && !attribute->HasMaxLevel();
    if (listAttrs[i].isEnabled) total += listAttrs[i].chance;
  }
  float r = engine::Random::Range(0.0f, total);
  for (size_t i = 0; i < listAttrs.size(); ++i) {
    if (!listAttrs[i].isEnabled) continue;
    r -= listAttrs[i].chance;
    if (r <= 0) {
      selectedAttrIndex = static_cast<int>(i);
      return;
    }
  }
}

void ActionShipTurUpgrade::Init(IneBot& bot) {
  ScriptableBotAction::Init(bot);
  if (AuroraBot* crew = Bot(); crew && crew->HoldsSeat()) SelectRandAttr();
}

void ActionShipTurUpgrade::Check() {
  ScriptableBotAction::Check();
  AuroraBot* bot = Bot();
  // Never interrupts another action. The draw is repeated at each start, because the bot may have
  // changed seats since the last one.
  if (!bot || bot->CurrentAction || !bot->HoldsSeat()) return;
  SelectRandAttr();
  bot->StartAction(this, BotActionPriority::Low);
}

// The buying happens in this poll, at most one upgrade per call. False means it is still saving or
// buying; losing the seat or having nothing to raise ends the action.
bool ActionShipTurUpgrade::IsFinished() {
  AuroraBot* bot = Bot();
  UpgradeTurret* turret = bot && bot->HoldsSeat() ? bot->CurrentTurret.Get() : nullptr;
  if (!turret) return true;
  UpgradeAttr* attribute = selectedAttrIndex >= 0 ? turret->Attribute(selectedAttrIndex) : nullptr;
  // A selection that found nothing to raise has nothing to wait for.
  if (!attribute || !attribute->isEnabled || attribute->HasMaxLevel()) return true;
  if (!turret->CanBotUpgrade(*bot, *attribute)) return false;
  // Both prices are taken before the upgrade is sent, since applying it can change the attribute's
  // price.
  bot->Credits -= attribute->UpgradeCost();
  bot->Crystals -= attribute->UpgradeCrystals();
  bot->SendSeatUpgrade(static_cast<uint8_t>(selectedAttrIndex));
  SelectRandAttr();
  return false;  // buys on while the money lasts and the seat is held
}

// [SECTION] The ship's upgrades

void ActionShipUpgrade::Load(const engine::JsonReader& reader) {
  ScriptableBotAction::Load(reader);
  upgradeHull = ReadCurve(reader, "upgradeHull");
  upgradeRepair = ReadCurve(reader, "upgradeRepair");
}

void ActionShipUpgrade::Init(IneBot& bot) {
  ScriptableBotAction::Init(bot);
  station = HubStation();
}

void ActionShipUpgrade::Check() {
  ScriptableBotAction::Check();
  // The station may not have existed yet when the action was initialised, so the lookup is
  // repeated until it succeeds.
  if (!station) station = HubStation();
  Station* ship = station.Get();
  if (!ship || !ineBot) return;
  // The curves take the share of health left: 250 of 1000 gives 0.25. A station without a maximum
  // counts as unhurt, which avoids dividing by zero.
  const float f = ship->MaxHealth() > 0 ? ship->CurrentHealth() / ship->MaxHealth() : 1.0f;
  valHull = upgradeHull.Evaluate(f);
  valRepair = upgradeRepair.Evaluate(f);
  if (ineBot->ActionPriority == BotActionPriority::High) return;
  // The hull is drawn first and repair only if it fails: with 0.4 and 0.5, repair is chosen in 0.6
  // x 0.5 = 0.3 of the checks.
  if (!ship->hull.HasMaxLevel() && engine::Random::Range(0.0f, 1.0f) < valHull) {
    doHull = true;
    ineBot->StartAction(this, BotActionPriority::High);
    return;
  }
  if (!ship->repair.HasMaxLevel() && engine::Random::Range(0.0f, 1.0f) < valRepair) {
    doHull = false;
    ineBot->StartAction(this, BotActionPriority::High);
  }
}

// Waits until the bot can pay, buys one level of what Check chose, and ends. An upgrade that
// reaches its top level during the wait ends the action without a purchase.
bool ActionShipUpgrade::IsFinished() {
  Station* ship = station.Get();
  auto* bot = dynamic_cast<AuroraBot*>(ineBot);
  if (!ship || !bot) return true;
  const UpgradeAttr& attribute = doHull ? ship->hull : ship->repair;
  if (attribute.HasMaxLevel()) return true;
  if (!Station::CanBotUpgrade(*bot, attribute)) return false;
  bot->Credits -= attribute.UpgradeCost();
  bot->Crystals -= attribute.UpgradeCrystals();
  bot->SendShipUpgrade(doHull ? Station::kHullUpgradeId : Station::kRepairUpgradeId);
  return true;
}

}  // namespace spacetd
