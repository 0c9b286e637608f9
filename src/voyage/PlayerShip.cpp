// PlayerShip and ShipTurretData.
#include "voyage/PlayerShip.h"

#include <algorithm>

#include "core/BattleHub.h"
#include "core/MatchHub.h"
#include "core/SmartCamera.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/MatchStats.h"
#include "multiplayer/Network.h"
#include "platform/math/Random.h"
#include "voyage/TurretBotSettings.h"

namespace spacetd {

// Keeps the shared ship's crew seats and points the local player's camera and selection at one of
// them. BuildSeats makes one record per spot in spot order, so a spot index is also a seat index.
// The ship's assign calls check the seat, free the newcomer's former one and then let the seat
// record fill itself, which keeps a holder to one seat. A holder is described by IsEmpty, IsBot
// and the matching id together, and the searches test all three. SelectTurret writes only camera
// and hub state, leaving the seats as they are.
engine::Event<ShipTurretData*> PlayerShip::OnBotRelease;

namespace {
bool IsMaster() {
  // Without a client or a room there is no other peer to decide, so this one counts as the master.
  return !Network::HasClient() || !Network::Client().InRoom() || Network::Client().IsMasterClient();
}
// Gives 0 without a client, so only actor 0 counts as local then.
int LocalActor() { return Network::HasClient() ? Network::Client().LocalActorNumber() : 0; }
}  // namespace

// [SECTION] One seat

ShipTurretData::ShipTurretData(engine::Transform* spot) : Transform(spot) {
  if (spot) Settings = spot->gameObject()->GetComponent<TurretBotSettings>();
  // A spot with no turret under it still becomes a seat, so that indexes keep matching listSpots;
  // its turret references stay unset.
  if (!spot || spot->childCount() == 0) return;
  engine::GameObject* turret = spot->GetChild(0)->gameObject();
  Upgrade = turret->GetComponent<UpgradeTurret>();
  Turret = turret->GetComponentInChildren<ZTurretSystem>(true);
  Weapon = turret->GetComponentInChildren<ZWeapon>(true);
  if (UpgradeTurret* upgrade = Upgrade.Get()) {
    if (TurretLibrary* library = TurretLibrary::Instance()) upgrade->InitPrefab(library->credits, library->crystals);
    upgrade->ApplyAll();
  }
  SetTrack(false);
  computesHeat = IsMaster();
}

std::string ShipTurretData::TurretName() const {
  UpgradeTurret* upgrade = Upgrade.Get();
  return upgrade ? upgrade->localization.GetText() : std::string();
}

void ShipTurretData::SetTrack(bool held) {
  if (ZTurretSystem* turret = Turret.Get()) turret->track = held ? TTrack::net : TTrack::off;
}

bool ShipTurretData::AssignActor(int actorId) {
  // A seat held by a player is left alone and the answer is still true, so true does not prove
  // that actorId sits here. PlayerShip::AssignPlayer turns such a seat down beforehand.
  if (!IsEmpty && !IsBot) return true;
  IsBot = false;
  BotId = -1;
  ActorId = actorId;
  SetTrack(true);
  std::string nick = "Player " + std::to_string(actorId);
  if (LobbyManager* hub = LobbyManager::Instance()) {
    MatchStats& record = hub->GetPlayerStats(actorId);
    Nickname = record.ProNickname();
    WhiteNickname = record.WhiteNickname();
  } else {
    Nickname = WhiteNickname = nick;
  }
  // A player's own peer works out the heat of that seat; bot and free seats fall to the master.
  computesHeat = actorId == LocalActor();
  IsEmpty = false;
  return true;
}

bool ShipTurretData::AssignBot(int botId) {
  if (!IsEmpty) return true;
  IsBot = true;
  ActorId = -1;
  BotId = botId;
  Nickname = WhiteNickname = MatchStats::BotName(botId);
  // A name from the lobby's bot list replaces the built-in one, which stays when no entry has this
  // index.
  if (LobbyManager* hub = LobbyManager::Instance())
    for (const MatchStats& record : hub->listBots)
      if (record.botIndex == botId) Nickname = WhiteNickname = record.nickName;
  SetTrack(true);
  computesHeat = IsMaster();
  IsEmpty = false;
  return true;
}

void ShipTurretData::Release() {
  IsBot = false;
  IsEmpty = true;
  Nickname.clear();
  ActorId = -1;
  BotId = -1;
  SetTrack(false);
  if (ZWeapon* weapon = Weapon.Get()) {
    // Firing stops before the holder's aim and stats are cleared, so the next holder inherits
    // neither a running shot nor a target.
    if (weapon->IsShooting()) weapon->Shoot(false);
    weapon->AimShipId = ZWeapon::kNoShip;
    weapon->playerStats = nullptr;
    weapon->IneBotRef = nullptr;
  }
  computesHeat = IsMaster();
}

// [SECTION] The ship

void PlayerShip::Awake() {
  SharedShip::Awake();
  BuildSeats();
  MatchHub::EnemyTargets = listTargets;
  if (engine::Transform* cam = defaultCamPosition.Get()) {
    // Until SelectTurret picks a seat, the default camera place stands in as the player's spot.
    MatchHub::AllSpots = {cam};
    LobbyManager::PlayerSpots = {cam};
  }
  MatchHub::PlayerTurrets.assign(1, nullptr);
  SetupCamera();
}

void PlayerShip::OnDestroy() { SharedShip::OnDestroy(); }

void PlayerShip::BuildSeats() {
  // A second build would replace the records and lose every holder, so later calls do nothing.
  if (built_) return;
  built_ = true;
  _turretList.clear();
  for (size_t i = 0; i < listSpots.size(); ++i) {
    ShipTurretData seat(listSpots[i].Get());
    // Both sources must agree. With playerOnlySeats holding 0, seat 0 is closed to bots whatever
    // its settings say, while a seat without settings is open unless listed.
    seat.botCanUse = std::find(playerOnlySeats.begin(), playerOnlySeats.end(), static_cast<int>(i)) == playerOnlySeats.end() &&
                     (!seat.Settings || seat.Settings->botCanUse);
    _turretList.push_back(std::move(seat));
  }
}

void PlayerShip::SetupCamera() {
  SmartCamera* camera = SmartCamera::Instance();
  engine::Transform* place = defaultCamPosition.Get();
  if (!camera || !place) return;
  if (engine::Transform* rig = camera->cameraPosition.Get()) {
    rig->SetParent(transform(), false);
    // The local pose is copied unchanged, so it matches the place only if that place is measured
    // in the ship's own space too.
    rig->SetLocalPosition(place->localPosition());
    rig->SetLocalRotation(place->localRotation());
  }
  SmartCamera::CameraPosition = place->localPosition();
  SmartCamera::aimPredict = false;
}

// The pointer leads into the seat vector and stays good only while that vector is not resized.
ShipTurretData* PlayerShip::GetTurretData(int spotIndex) {
  if (spotIndex < 0 || spotIndex >= SeatCount()) return nullptr;
  return &_turretList[static_cast<size_t>(spotIndex)];
}

bool PlayerShip::IsTurretEmpty(int spotIndex) const {
  // A bad index reads as taken, so it is never offered to a player.
  if (spotIndex < 0 || spotIndex >= SeatCount()) return false;
  const ShipTurretData& seat = _turretList[static_cast<size_t>(spotIndex)];
  return seat.IsEmpty || seat.IsBot;
}

// The checks come before any change, so a refused player keeps the old seat. When actor 3 moves
// from seat 1 to bot-held seat 2, OnBotRelease fires while seat 2 still names its bot, then seat 1
// is freed, then seat 2 is freed and filled.
bool PlayerShip::AssignPlayer(int spotIndex, int actorId) {
  ShipTurretData* seat = GetTurretData(spotIndex);
  if (!seat || (!seat->IsEmpty && !seat->IsBot)) return false;
  if (seat->IsBot) OnBotRelease.Invoke(seat);
  ReleasePlayer(actorId);
  // The bot's handler may have freed the seat already; the seat is taken from empty either way.
  if (seat->IsBot) seat->Release();
  return seat->AssignActor(actorId);
}

bool PlayerShip::AssignBot(int spotIndex, int botId) {
  ShipTurretData* seat = GetTurretData(spotIndex);
  // Unlike a player, a bot cannot push anyone out: the seat must be empty.
  if (!seat || !seat->IsEmpty) return false;
  ReleaseBot(botId);
  return seat->AssignBot(botId);
}

void PlayerShip::ReleasePlayer(int actorId) {
  for (ShipTurretData& seat : _turretList)
    if (!seat.IsEmpty && !seat.IsBot && seat.ActorId == actorId) {
      seat.Release();
      return;
    }
}

void PlayerShip::ReleaseBot(int botId) {
  for (ShipTurretData& seat : _turretList)
    if (!seat.IsEmpty && seat.IsBot && seat.BotId == botId) {
      seat.Release();
      return;
    }
}

// The id alone is not enough: an unused seat has ActorId 0, which is also the local number without
// a client.
int PlayerShip::SeatOfActor(int actorId) const {
  for (size_t i = 0; i < _turretList.size(); ++i)
    if (!_turretList[i].IsEmpty && !_turretList[i].IsBot && _turretList[i].ActorId == actorId) return static_cast<int>(i);
  return -1;
}

int PlayerShip::SeatOfBot(int botId) const {
  for (size_t i = 0; i < _turretList.size(); ++i)
    if (!_turretList[i].IsEmpty && _turretList[i].IsBot && _turretList[i].BotId == botId) return static_cast<int>(i);
  return -1;
}

int PlayerShip::GetRandomBotTurretIndex() const {
  std::vector<int> free;
  for (size_t i = 0; i < _turretList.size(); ++i)
    if (_turretList[i].botCanUse && _turretList[i].IsEmpty) free.push_back(static_cast<int>(i));
  if (free.empty()) return -1;
  // Relies on Range leaving out its upper bound, as the size itself would be one past the last
  // free seat.
  return free[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(free.size())))];
}

void PlayerShip::SelectTurret(ShipTurretData& data) {
  engine::Transform* spot = data.Transform.Get();
  if (!spot) return;
  SmartCamera* camera = SmartCamera::Instance();
  SmartCamera::CameraPosition = spot->localPosition();
  ZTurretSystem* turret = data.Turret.Get();
  if (camera) {
    // A turret without dummyBase adds no turn of its own, so the camera then looks along the
    // spot's local rotation.
    engine::Quaternion base = turret && turret->dummyBase ? turret->dummyBase->localRotation() : engine::Quat::Identity;
    camera->LookHorizontalAt(base * spot->localRotation());
  }
  LobbyManager::PlayerSpots = {spot};
  MatchHub::PlayerTurrets.assign(1, data.Upgrade);
  MatchHub::SelectedTurret = data.Upgrade;
  MatchHub::SelectedWeapon = data.Weapon;
  if (ZWeapon* weapon = data.Weapon.Get()) {
    BattleHub::AmmoSpeed = weapon->GetPredictSpeed();
    // Aim prediction starts from the barrel, or from the spot when the turret names no barrel.
    BattleHub::ShooterTransform = turret && turret->dummyBarrel ? turret->dummyBarrel : engine::Ref<engine::Transform>(spot);
  }
  SmartCamera::aimPredict = true;
  if (camera) camera->AssignTurret(spot, data.Upgrade.Get());
}

}  // namespace spacetd
