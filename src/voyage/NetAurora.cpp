// NetAurora.
#include "voyage/NetAurora.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "campaign2/Hyperdrive.h"
#include "core/PlayerBase.h"
#include "core/Station.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetStation.h"
#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "multiplayer/SyncedList.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "voyage/BossShip.h"
#include "voyage/PlayerShip.h"
#include "voyage/RescueEnv.h"
#include "voyage/ScriptableSpeech.h"

namespace spacetd {

namespace {

// A client that exists but is still joining or dropping out counts as not connected. FixedUpdate
// tests HasClient separately, so play without any client still runs.
bool Connected() { return Network::HasClient() && Network::Client().IsConnectedAndReady(); }

// Gives 0 when there is no client or no room, so callers can compare a sender with it without a
// null check.
int MasterActor() {
  const engine::NetRoom* room = Network::HasClient() ? Network::Client().CurrentRoom() : nullptr;
  return room ? room->masterActor : 0;
}

// Without a client, or in offline mode, every call passes. Otherwise the sender must be the room's
// master at the moment the call arrives, so the answer follows a change of master.
bool FromMaster(const engine::NetRpcCall& call) {
  return !Network::HasClient() || Network::Client().OfflineMode() || call.senderActor == MasterActor();
}

// The negated test sends NaN to 0 along with zero and negative health. The upper bound is tested
// before the cast because converting a float outside the int range is undefined. 99.7 becomes 99.
int32_t Truncated(float health) {
  if (!(health > 0)) return 0;
  if (health >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(health);
}

// Keeps the speech list between registration and the creation of the ship object, which copies it.
// A function-local static is built on first use, so start-up order does not matter.
std::vector<const ScriptableSpeech*>& TemplateSpeeches() {
  static std::vector<const ScriptableSpeech*> speeches;
  return speeches;
}

}  // namespace

// Stores the speeches, then registers a factory that builds the ship object and wires its three
// network paths: incoming state to ApplyState, incoming calls to OnCall, and outgoing state from
// CollectState. Speech ids are indices into this list, so peers need it in the same order.
void NetAurora::RegisterTemplate(std::vector<const ScriptableSpeech*> speeches) {
  TemplateSpeeches() = std::move(speeches);
  Network::RegisterTemplate(kTemplate, [](const engine::NetViewInfo& info) -> engine::GameObject* {
    // One ship object at a time. A second creation yields null and leaves the first one's view and
    // callbacks untouched.
    if (Instance()) {
      engine::Log::Warning("voyage: a second ship object was ignored");
      return nullptr;
    }
    NetView* view = Network::CreateViewObject(info, kTemplate);
    auto* aurora = view->gameObject()->AddComponent<NetAurora>();
    aurora->View = view;
    aurora->listSpeeches = TemplateSpeeches();
    // The callbacks below keep this Ref instead of the raw pointer and look it up on every call,
    // since they are held by the network layer and not by the component.
    engine::Ref<NetAurora> owner = aurora;
    Network::ReadControlledStream(*view, "a ship state", [owner](const engine::NetStreamMessage& message) {
      NetAurora* a = owner.Get();
      PlayerShip* ship = a ? a->_playerShip.Get() : nullptr;
      if (!ship) return;
      // The reader is given the seat count of this peer's ship, so a message is judged against the
      // local ship. One that fails is dropped whole and no part of it is applied.
      std::optional<AuroraWire::ShipState> state = AuroraWire::ReadShip(message.bytes, static_cast<size_t>(ship->SeatCount()));
      if (!state) {
        PeerDrops::Drop("a malformed ship state", std::to_string(message.bytes.size()) + " bytes");
        return;
      }
      a->ApplyState(*state, message.sendTime);
    });
    view->onRpc = [owner](const engine::NetRpcCall& call) {
      if (NetAurora* a = owner.Get()) a->OnCall(call);
    };
    // Returns false while no ship is known, leaving the buffer as it was. Otherwise the full state
    // is written each time, so a later message makes up for a lost one.
    Network::Client().SetStreamWriter(info.viewId, engine::EStreamDelivery::UnreliableSequenced, [owner](std::vector<uint8_t>& out) {
      NetAurora* a = owner.Get();
      if (!a || !a->_playerShip) return false;
      out = AuroraWire::WriteShip(a->CollectState());
      return true;
    });
    return view->gameObject();
  });
}

// [SECTION] Life cycle

void NetAurora::Awake() {
  // The first instance keeps the slot. OnDestroy clears it only when it holds the object being
  // destroyed, so removing another one does not unset it.
  if (!instance_) instance_ = this;
  if (!View) View = GetComponent<NetView>();
  _playerShip = PlayerShip::Instance();
  if (LobbyManager* hub = LobbyManager::Instance()) _station = hub->station;
  // Both network positions start at the ship's own place, so the stream has a sensible position to
  // send before the first MasterStep has run.
  if (PlayerShip* ship = _playerShip.Get()) {
    _shipSpeed = ship->ShipSpeed();
    _desiredRotation = ship->transform()->rotation();
    m_NetPosition = m_NetPrevPosition = ship->transform()->position();
  }
  _timer.Activate(engine::Random::Range(5.0f, 10.0f));
  engine::Ref<NetAurora> self = this;
  coolingSubscription_ = PlayerBase::OnCooling.Subscribe([self](float value) {
    if (NetAurora* a = self.Get()) a->CoolEmptySeats(value);
  });
}

// Undoes the cooling subscription from Awake and the stream writer from RegisterTemplate. The
// client is tested first because it may already be gone at shutdown.
void NetAurora::OnDestroy() {
  PlayerBase::OnCooling.Unsubscribe(coolingSubscription_);
  if (instance_.Get() == this) instance_ = nullptr;
  if (View && Network::HasClient()) Network::Client().ClearStreamWriter(View->ViewId());
}

// A ship without a network view counts as owned, so FixedUpdate runs MasterStep for it and not the
// mirroring ClientStep.
bool NetAurora::IsMine() const {
  NetView* view = View.Get();
  return !view || view->IsMine();
}

bool NetAurora::InWarp() const {
  PlayerShip* ship = _playerShip.Get();
  Hyperdrive* drive = ship ? ship->hyperdrive.Get() : nullptr;
  return drive && drive->InHyper();
}

// [SECTION] Speech

void NetAurora::PlaySpeech(int speechId) {
  // The call goes to all peers, the sender included, so the line plays here through OnCall as well
  // and must not also be started directly. OnCall accepts it only from the master.
  if (!View || !Network::HasClient()) return;
  Network::Client().Rpc(View->ViewId(), kSpeechMethod, engine::ERpcTarget::All, {int32_t(speechId)});
}

// Goes to the others only, so the sender's own count is not changed by this call. It uses a
// buffered target because the count is lasting state, unlike a speech.
void NetAurora::SyncSavedCrew(int savedCrew) {
  if (!View || !Network::HasClient()) return;
  Network::Client().Rpc(View->ViewId(), kSavedCrewMethod, engine::ERpcTarget::OthersBuffered, {int32_t(savedCrew)});
}

// Plays on this peer only, with nothing sent. A bad id or an empty list entry is logged and
// skipped: with four speeches, ids 0 to 3 are in range and 4 is refused.
void NetAurora::PlayDirect(int speechId) {
  if (speechId < 0 || speechId >= static_cast<int>(listSpeeches.size()) || !listSpeeches[static_cast<size_t>(speechId)]) {
    engine::Log::Warning("voyage: no speech " + std::to_string(speechId));
    return;
  }
  listSpeeches[static_cast<size_t>(speechId)]->Play();
}

// [SECTION] Boss

void NetAurora::BossWarp(bool charging) {
  // The flag is carried by the choice of method, so the call has no arguments. OnCall rejects one
  // that has some and turns the method back into the flag.
  if (!View || !Network::HasClient()) return;
  Network::Client().Rpc(View->ViewId(), charging ? kChargeMethod : kBossMethod, engine::ERpcTarget::All);
}

// The sender is among the targets, so the explosion takes effect here too by way of OnCall, in the
// same way as on the other peers.
void NetAurora::ModuleExploded(int moduleIndex) {
  if (!View || !Network::HasClient()) return;
  Network::Client().Rpc(View->ViewId(), kModuleMethod, engine::ERpcTarget::AllBuffered, {int32_t(moduleIndex)});
}

// [SECTION] Calls

void NetAurora::OnCall(const engine::NetRpcCall& call) {
  // Each branch checks the argument count before it touches an argument, and a null from Get marks
  // a wrong type. A rejected call is reported to PeerDrops and changes nothing. A method that
  // matches no branch is ignored without a report.
  if (call.method == kChargeMethod || call.method == kBossMethod) {
    if (!FromMaster(call) || !call.args.empty()) {
      PeerDrops::Drop("a boss warp that is not the master's or malformed", "actor " + std::to_string(call.senderActor));
      return;
    }
    PlayerShip* ship = _playerShip.Get();
    if (Hyperdrive* drive = ship ? ship->hyperdrive.Get() : nullptr) drive->BossWarp(call.method == kChargeMethod);
    return;
  }
  if (call.method == kModuleMethod) {
    const int32_t* index = call.args.size() == 1 ? call.args[0].Get<int32_t>() : nullptr;
    if (!FromMaster(call) || !index) {
      PeerDrops::Drop("a boss module that is not the master's or malformed", "actor " + std::to_string(call.senderActor));
      return;
    }
    // The index is checked against the boss's module list there (or kept until the boss appears).
    if (!AuroraBossShip::ReceiveModuleExplosion(*index)) PeerDrops::Drop("a boss module past the list", std::to_string(*index));
    return;
  }
  if (call.method == kSpeechMethod) {
    const int32_t* id = call.args.size() == 1 ? call.args[0].Get<int32_t>() : nullptr;
    if (!FromMaster(call) || !id) {
      PeerDrops::Drop("a speech that is not the master's or malformed", "actor " + std::to_string(call.senderActor));
      return;
    }
    // Checked here as well as in PlayDirect so that a bad id from a peer is reported as a drop and
    // not as a local warning.
    if (*id < 0 || *id >= static_cast<int>(listSpeeches.size())) {
      PeerDrops::Drop("a speech past the list", std::to_string(*id));
      return;
    }
    PlayDirect(*id);
    return;
  }
  if (call.method == kSavedCrewMethod) {
    const int32_t* saved = call.args.size() == 1 ? call.args[0].Get<int32_t>() : nullptr;
    if (!FromMaster(call) || !saved) {
      PeerDrops::Drop("a saved-crew count that is not the master's or malformed", "actor " + std::to_string(call.senderActor));
      return;
    }
    RescueFieldEnv::ApplySavedCrew(*saved);
    return;
  }
  if (call.method == kUpgradeMethod) {
    // Not limited to the master, since players upgrade their own seats. The sender's actor number
    // goes along so that ApplyUpgrade can compare it with the seat's holder.
    const uint8_t* seat = call.args.size() == 2 ? call.args[0].Get<uint8_t>() : nullptr;
    const uint8_t* id = call.args.size() == 2 ? call.args[1].Get<uint8_t>() : nullptr;
    if (!seat || !id) {
      PeerDrops::Drop("a malformed seat upgrade");
      return;
    }
    ApplyUpgrade(call.senderActor, *seat, *id);
    return;
  }
  if (call.method == kLevelsMethod) {
    const uint8_t* seat = call.args.size() == 2 ? call.args[0].Get<uint8_t>() : nullptr;
    const std::vector<uint8_t>* levels = call.args.size() == 2 ? call.args[1].Get<std::vector<uint8_t>>() : nullptr;
    if (!FromMaster(call) || !seat || !levels) {
      PeerDrops::Drop("upgrade levels that are not the master's or malformed", "actor " + std::to_string(call.senderActor));
      return;
    }
    ApplyLevels(*seat, *levels);
    return;
  }
  if (call.method == kStationUpgradeMethod) {
    const uint8_t* id = call.args.size() == 1 ? call.args[0].Get<uint8_t>() : nullptr;
    Station* station = _station.Get();
    if (!id || !station || (*id != Station::kHullUpgradeId && *id != Station::kRepairUpgradeId)) {
      PeerDrops::Drop("a malformed station upgrade");
      return;
    }
    station->ApplyNet(*id);
    NetStation::UpdateUI();
  }
}

// Only the seat's holder upgrades its turret: a player's own seat, or the master for a bot's.
void NetAurora::ApplyUpgrade(int sender, uint8_t seatIndex, uint8_t upgradeId) {
  // This index is ignored quietly, before the seat lookup, so it does not show up as a drop.
  if (seatIndex == 255) return;
  PlayerShip* ship = _playerShip.Get();
  ShipTurretData* seat = ship ? ship->GetTurretData(seatIndex) : nullptr;
  // Ids run from 0 to 9, the same ten slots that SendLevels and ApplyLevels use.
  if (!seat || upgradeId > 9) {
    PeerDrops::Drop("a seat upgrade past the seats or ids", std::to_string(seatIndex) + "/" + std::to_string(upgradeId));
    return;
  }
  // Offline play waives the holder test, but the seat and id must still be valid.
  bool offline = Network::HasClient() && Network::Client().OfflineMode();
  bool holder = !seat->IsEmpty && ((!seat->IsBot && seat->ActorId == sender) || (seat->IsBot && sender == MasterActor()));
  if (!holder && !offline) {
    PeerDrops::Drop("a seat upgrade from a player who does not hold the seat", "actor " + std::to_string(sender));
    return;
  }
  if (UpgradeTurret* turret = seat->Upgrade.Get()) turret->ApplyNet(upgradeId);
}

// Sends absolute levels and not single upgrades, so a repeated message does no harm: ApplyLevels
// skips values that already match. One call goes out for each seat with an upgrade turret, then
// one for the station.
void NetAurora::SendLevels() {
  PlayerShip* ship = _playerShip.Get();
  if (!ship || !View || !Network::HasClient()) return;
  for (int i = 0; i < ship->SeatCount(); ++i) {
    UpgradeTurret* turret = ship->GetTurretData(i)->Upgrade.Get();
    if (!turret) continue;
    std::vector<uint8_t> levels;
    // The position in the list is the upgrade id. A missing attribute still adds a 0, because
    // skipping it would shift every later id and make the list shorter than the ten entries the
    // receiver demands.
    for (int id = 0; id < 10; ++id) {
      const UpgradeAttr* attribute = turret->Attribute(id);
      levels.push_back(static_cast<uint8_t>(attribute ? std::clamp(attribute->level, 0, 255) : 0));
    }
    Network::Client().Rpc(View->ViewId(), kLevelsMethod, engine::ERpcTarget::Others, {uint8_t(i), levels});
  }
  // The station shares the method with the turrets and is told apart by its seat value. Its list
  // is hull first, then repair, which is the order ApplyLevels reads.
  if (Station* station = _station.Get())
    Network::Client().Rpc(View->ViewId(), kLevelsMethod, engine::ERpcTarget::Others,
                          {kStationSeat, std::vector<uint8_t>{static_cast<uint8_t>(std::clamp(station->hull.level, 0, 255)),
                                                              static_cast<uint8_t>(std::clamp(station->repair.level, 0, 255))}});
}

void NetAurora::ApplyLevels(uint8_t seatIndex, const std::vector<uint8_t>& levels) {
  // Caps the level at the attribute's maximum and returns whether it changed, so effects are
  // reapplied only when needed. With a maximum of 5 and a current level of 4, a received 7 stores
  // 5 and returns true; the same message again returns false.
  auto set = [](UpgradeAttr& attribute, uint8_t level) {
    int wanted = std::min<int>(level, attribute.maxLevel);
    if (attribute.level == wanted) return false;
    attribute.level = wanted;
    return true;
  };
  // Handled before the turret lookup, because this value marks the station and is not an index
  // into the seats.
  if (seatIndex == kStationSeat) {
    Station* station = _station.Get();
    if (!station || levels.size() != 2) {
      PeerDrops::Drop("malformed station levels");
      return;
    }
    if (set(station->hull, levels[0])) station->ApplyHull();
    if (set(station->repair, levels[1])) station->ApplyRepair();
    NetStation::UpdateUI();
    return;
  }
  PlayerShip* ship = _playerShip.Get();
  ShipTurretData* seat = ship ? ship->GetTurretData(seatIndex) : nullptr;
  UpgradeTurret* turret = seat ? seat->Upgrade.Get() : nullptr;
  // The exact length is required so that the loop below can index the list by id without further
  // checks.
  if (!turret || levels.size() != 10) {
    PeerDrops::Drop("upgrade levels past the seats or malformed", std::to_string(seatIndex));
    return;
  }
  for (int id = 0; id < 10; ++id)
    if (UpgradeAttr* attribute = turret->Attribute(id); attribute && set(*attribute, levels[static_cast<size_t>(id)]))
      turret->Apply(id);
}

// [SECTION] The stream

AuroraWire::ShipState NetAurora::CollectState() const {
  AuroraWire::ShipState state;
  // Taken from the stored network position and not from the ship's transform, which is parked at
  // the warp height during a warp. Other peers therefore keep receiving the place the ship left
  // from.
  state.position = m_NetPosition;
  if (PlayerShip* ship = _playerShip.Get()) {
    state.angles = engine::Quat::EulerAngles(ship->transform()->rotation());
    // A seat without a weapon still adds a 0, so that entry i belongs to seat i on the receiving
    // side.
    for (ShipTurretData& seat : ship->GetTurrets()) {
      ZWeapon* weapon = seat.Weapon.Get();
      state.heat.push_back(weapon ? weapon->AuroraData() : 0);
    }
  }
  if (Station* station = _station.Get()) state.health = Truncated(station->CurrentHealth());
  return state;
}

void NetAurora::ApplyState(const AuroraWire::ShipState& state, double sentServerTime) {
  PlayerShip* ship = _playerShip.Get();
  if (!ship) return;
  _sentServerTime = sentServerTime;
  // The old target must be saved before it is overwritten, since direction and speed below come
  // from the difference between the two.
  m_NetPrevPosition = m_NetPosition;
  m_NetPosition = state.position;
  _angles = state.angles;
  m_NetRotation = engine::Quat::Euler(_angles);
  if (!m_initialized) {
    // The first packet places the ship; its rotation is not used.
    m_initialized = true;
    m_Speed = 0;
    m_NetPrevPosition = m_NetPosition;
    ship->transform()->SetPosition(m_NetPosition);
    ship->transform()->SetRotation(engine::Quat::Identity);
    m_NetRotation = engine::Quat::Identity;
    m_Direction = engine::Vector3(0, 0, 1);
  } else {
    engine::Vector3 delta = m_NetPosition - m_NetPrevPosition;
    float length = engine::Vec3::Magnitude(delta);
    // For a tiny move the last direction is kept, which avoids dividing by a length near zero. The
    // speed then drops to almost nothing anyway.
    if (length > 0.001f) m_Direction = delta / length;
    // Uses the nominal packet interval, not the measured arrival time, so network jitter does not
    // make the speed jump. If the interval were 0.1 seconds, a move of 2 units would give a speed
    // of 20.
    m_Speed = length / kSecondsBetweenPackets;
  }
  // Compares truncated values because the stream carries whole numbers. A local 99.7 against a
  // received 99 counts as equal and keeps its fraction.
  if (Station* station = _station.Get(); station && Truncated(station->CurrentHealth()) != state.health)
    station->SetHealth(static_cast<float>(state.health));
  std::vector<ShipTurretData>& seats = ship->GetTurrets();
  for (size_t i = 0; i < seats.size() && i < state.heat.size(); ++i) {
    // Only empty seats take their heat from the stream; an occupied seat's weapon is left alone.
    if (!seats[i].IsEmpty) continue;
    if (ZWeapon* weapon = seats[i].Weapon.Get()) {
      // The low seven bits are a percentage of the weapon's capacity. A byte of 178 masks to 50,
      // so a capacity of 200 gives a heat of 100. The whole byte, top bit included, is handed over
      // on the next line.
      weapon->SetHeatValue(static_cast<float>(state.heat[i] & 0x7F) / 100.0f * weapon->heatCapacity);
      weapon->SetAuroraData(state.heat[i]);
    }
  }
}

// [SECTION] Steps

void NetAurora::FixedUpdate() {
  // Looks for the ship again on each step until one exists. The step that finds it does nothing
  // else.
  PlayerShip* ship = _playerShip ? _playerShip.Get() : nullptr;
  if (!ship) {
    _playerShip = PlayerShip::Instance();
    return;
  }
  bool mine = IsMine();
  if (mine) {
    // An owner whose client exists but is not ready takes neither path, so the ship is not moved
    // from here until the connection is ready.
    if (Connected() || !Network::HasClient()) MasterStep();
  } else if (Connected()) {
    ClientStep(Network::Client().ServerTime(), Network::Client().RoundTripTime());
  }
  Hyperdrive* drive = ship->hyperdrive.Get();
  if (engine::GameObject* stars = ship->StarField.Get()) {
    // The star field is hidden while the drive is on. The state is compared first so that
    // SetActive is called only on a change.
    bool on = !(drive && drive->DriveOn());
    if (stars->activeSelf() != on) stars->SetActive(on);
  }
}

void NetAurora::MasterStep() {
  PlayerShip* ship = _playerShip.Get();
  if (!ship) return;
  // Returns before the position is stored at the end, which keeps the place the ship left from
  // intact for the whole warp. The flag makes the first step afterwards restore it.
  if (InWarp()) {
    ship->transform()->SetPosition(engine::Vec3::Up * kWarpHeight);
    _initHyperEnter = true;
    return;
  }
  // Out of the warp the ship goes on from where it was parked from, as the others see it.
  if (_initHyperEnter) {
    _initHyperEnter = false;
    ship->transform()->SetPosition(m_NetPosition);
  }
  if (MoveMode == EAuroraMoveMode::Automatic) Drift();
  // Read back after any drift, so movement made by other code in the remaining modes also reaches
  // the stream.
  m_NetPosition = ship->transform()->position();
}

void NetAurora::ClientStep(double serverNow, int roundTripMs) {
  PlayerShip* ship = _playerShip.Get();
  if (!ship) return;
  _timeSinceUpdate = MirrorSmoothing::MessageAge(roundTripMs, serverNow, _sentServerTime);
  engine::Transform* body = ship->transform();
  bool warp = InWarp();
  // Clearing the exit flag here arms the jump back below, which then happens once, on the first
  // step out of the warp.
  if (warp) {
    body->SetPosition(engine::Vec3::Up * kWarpHeight);
    _initHyperEnter = true;
    _initHyperExit = false;
  } else if (!_initHyperExit) {
    // The first step after the warp (or the very first): back where the stream says, at once.
    _initHyperExit = true;
    _initHyperEnter = false;
    if (m_initialized) body->SetPosition(m_NetPosition);
  }
  // The speed closes a tenth of the gap per step and snaps once within 0.1. From 0 towards 10 it
  // goes 1, 1.9, 2.71, so a new packet does not cause a jerk.
  if (std::fabs(m_CurrentSpeed - m_Speed) < 0.1f) m_CurrentSpeed = m_Speed;
  else m_CurrentSpeed += (m_Speed - m_CurrentSpeed) * 0.1f;
  if (!warp && m_initialized) {
    // The target, the smoothed velocity and the message's age go in together, so the step can
    // allow for how far the ship has moved since the message was sent.
    engine::Vector3 next =
        MirrorSmoothing::StepPosition(body->position(), m_NetPosition, m_Direction * m_CurrentSpeed, _timeSinceUpdate);
    // A result that is not finite is discarded and the ship stays where it was. Once stored, it
    // would spoil every later step, since each starts from the current position.
    if (std::isfinite(next.x) && std::isfinite(next.y) && std::isfinite(next.z)) body->SetPosition(next);
  }
  // Turning goes on during a warp as well, unlike the position, so the ship already faces about
  // the right way when it comes out.
  body->SetRotation(engine::Quat::Slerp(body->rotation(), m_NetRotation, MirrorSmoothing::kStep));
}

// Picks a random point in the unit circle and turns by up to 10 degrees about x and y, without
// roll. A point of (0.5, -0.3) gives 5 and -3 degrees. The timer then holds the heading for 5 to
// 10 seconds.
void NetAurora::NewHeading(const engine::Quaternion& from) {
  engine::Vector2 turn = engine::Random::InsideUnitCircle();
  _desiredRotation = from * engine::Quat::Euler(10 * turn.x, 10 * turn.y, 0);
  _timer.Activate(engine::Random::Range(5.0f, 10.0f));
}

// Relies on MasterStep having checked the ship. A new heading builds on the previous target and
// not on the current rotation, so an unfinished turn is not lost.
void NetAurora::Drift() {
  PlayerShip* ship = _playerShip.Get();
  engine::Transform* body = ship->transform();
  if (_timer.IsFinished()) NewHeading(_desiredRotation);
  float dt = engine::Time::fixedDeltaTime();
  body->SetPosition(body->position() + body->forward() * (_shipSpeed * dt));
  // The time step is the blend factor, so the turn eases in: at 0.02 seconds the ship covers 2
  // percent of the remaining angle per step.
  body->SetRotation(engine::Quat::Slerp(body->rotation(), _desiredRotation, dt));
}

// Switching to automatic starts from the way the ship faces now. Without that it would swing
// towards a target left over from earlier drifting.
void NetAurora::SetMode(EAuroraMoveMode newMode) {
  MoveMode = newMode;
  if (newMode == EAuroraMoveMode::Automatic)
    if (PlayerShip* ship = _playerShip.Get()) NewHeading(ship->transform()->rotation());
}

// Runs on each PlayerBase cooling event through the subscription made in Awake. For a bot's seat
// on the master, the seat is occupied, computes heat and is not the player's own turret, so it is
// cooled here.
void NetAurora::CoolEmptySeats(float value) {
  PlayerShip* ship = _playerShip.Get();
  if (!ship) return;
  UpgradeTurret* own = MatchHub::PlayerTurrets.empty() ? nullptr : MatchHub::PlayerTurrets[0].Get();
  for (ShipTurretData& seat : ship->GetTurrets()) {
    // A player's own seat is cooled with the player's turrets; the rest cool here where this
    // peer works out their heat (empty seats everywhere, bots' seats on the master).
    if (!seat.IsEmpty && (!seat.computesHeat || seat.Upgrade.Get() == own)) continue;
    if (ZWeapon* weapon = seat.Weapon.Get()) weapon->DoCooling(value);
  }
}

}  // namespace spacetd
