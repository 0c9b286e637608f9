// NetShipPlayer.
#include "voyage/NetShipPlayer.h"

#include <regex>

#include "core/BattleHub.h"
#include "core/SmartCamera.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "enemies/SpaceShip.h"
#include "multiplayer/IneBot.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/LobbyText.h"
#include "multiplayer/MatchStats.h"
#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "multiplayer/ShipManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "voyage/NetShipV2.h"
#include "voyage/PlayerShip.h"
#include "voyage/ShipManagerV2.h"

namespace spacetd {

// Keeps each crew member's seat and aim in step between peers. A player's request goes to the
// master, whose OnCall answers with a grant; on each peer that grant first assigns the seat in
// PlayerShip and then records it in _spotIndex. Bots skip the request, and SelectBotTurret sends
// the grant directly. From then on Seat() leads to the turret and weapon, which OwnerStep drives
// for the local player, CollectState reads for the stream and ApplyState sets on the receiving
// peers. These events are raised after the seat change they report.
engine::Event<uint8_t, int> NetShipPlayer::OnSetTurret;
engine::Event<uint8_t, int> NetShipPlayer::OnSetBot;
engine::Event<int> NetShipPlayer::OnRelease;
engine::Event<int> NetShipPlayer::OnBotRelease;

namespace {

int MasterActor() {
  const engine::NetRoom* room = Network::HasClient() ? Network::Client().CurrentRoom() : nullptr;
  return room ? room->masterActor : 0;
}
bool Offline() { return Network::HasClient() && Network::Client().OfflineMode(); }
bool FromMaster(const engine::NetRpcCall& call) { return Offline() || call.senderActor == MasterActor(); }
// Having no client or being outside a room counts as being the master, so the master's branches
// also run without a network session.
bool IsMasterHere() { return !Network::HasClient() || !Network::Client().InRoom() || Network::Client().IsMasterClient(); }

}  // namespace

void NetShipPlayer::RegisterTemplate() {
  Network::RegisterTemplate(kTemplate, [](const engine::NetViewInfo& info) -> engine::GameObject* {
    NetView* view = Network::CreateViewObject(info, kTemplate);
    auto* player = view->gameObject()->AddComponent<NetShipPlayer>();
    player->_view = view;
    // The creation data tells the two kinds of object apart: a first value gives the bot's index,
    // and empty data leaves -1, a player.
    player->botIndex = info.data.empty() ? -1 : info.data[0].AsInt32(-1);
    engine::Ref<NetShipPlayer> owner = player;
    Network::ReadControlledStream(*view, "a seat's aim", [owner](const engine::NetStreamMessage& message) {
      NetShipPlayer* p = owner.Get();
      if (!p) return;
      // The message is decoded as a whole before anything is applied, so a malformed one leaves
      // the last good aim in place.
      std::optional<AuroraWire::SeatState> state = AuroraWire::ReadSeat(message.bytes);
      if (!state) {
        PeerDrops::Drop("a malformed seat aim", std::to_string(message.bytes.size()) + " bytes");
        return;
      }
      p->ApplyState(*state);
    });
    view->onRpc = [owner](const engine::NetRpcCall& call) {
      if (NetShipPlayer* p = owner.Get()) p->OnCall(call);
    };
    Network::Client().SetStreamWriter(info.viewId, engine::EStreamDelivery::UnreliableSequenced, [owner](std::vector<uint8_t>& out) {
      NetShipPlayer* p = owner.Get();
      if (!p) return false;
      out = AuroraWire::WriteSeat(p->CollectState());
      return true;
    });
    return view->gameObject();
  });
}

void NetShipPlayer::Awake() {
  if (!_view) _view = GetComponent<NetView>();
  if (botIndex < 0 && IsMine()) local_ = this;
  if (botIndex >= 0 && IsMasterHere())
    if (LobbyManager* hub = LobbyManager::Instance())
      for (const auto& entry : hub->listIneBots)
        if (IneBot* bot = entry.Get(); bot && bot->BotIndex == botIndex) AuroraBot = bot;
  // A player took this bot's seat: the bot has none until it finds another.
  engine::Ref<NetShipPlayer> self = this;
  // The handler finds its object by BotId, so the event must be raised while the seat still
  // carries the bot's id.
  botReleaseSubscription_ = PlayerShip::OnBotRelease.Subscribe([self](ShipTurretData* seat) {
    NetShipPlayer* p = self.Get();
    if (p && seat && p->botIndex >= 0 && seat->BotId == p->botIndex) p->Forget();
  });
}

void NetShipPlayer::OnDestroy() {
  PlayerShip::OnBotRelease.Unsubscribe(botReleaseSubscription_);
  if (local_.Get() == this) local_ = nullptr;
  if (_view && Network::HasClient()) Network::Client().ClearStreamWriter(_view->ViewId());
  // A bot's seat goes with "RelBot"; a player's object frees the seat its owner held.
  if (botIndex >= 0) return;
  int actor = OwnerActor();
  // The seat is freed before OnRelease is raised, so listeners already find it released.
  if (PlayerShip* ship = PlayerShip::Instance()) ship->ReleasePlayer(actor);
  OnRelease.Invoke(actor);
}

// The actor that created the object, or 0 without a view. Requests, grants and the release in
// OnDestroy all identify the player by this number.
int NetShipPlayer::OwnerActor() const {
  NetView* view = _view.Get();
  return view ? view->info.creatorActor : 0;
}

bool NetShipPlayer::IsMine() const {
  NetView* view = _view.Get();
  return view && view->IsMine();
}

// Pass a real bot index: players' objects hold -1, so -1 would match one of them.
NetShipPlayer* NetShipPlayer::OfBot(int botId) {
  for (NetShipPlayer* player : engine::World::FindObjectsOfType<NetShipPlayer>(true))
    if (player->botIndex == botId) return player;
  return nullptr;
}

// Null without a ship or while no seat is recorded, so callers test the result before use.
ShipTurretData* NetShipPlayer::Seat() const {
  PlayerShip* ship = PlayerShip::Instance();
  return ship && _spotIndex != kNoSeat ? ship->GetTurretData(_spotIndex) : nullptr;
}

// [SECTION] Seat claims

void NetShipPlayer::SelectPlayerTurret(int spotIndex) {
  // The seat travels as one byte and 255 means no seat, so 0 to 254 can be sent. Without the upper
  // bound, 256 would wrap to seat 0.
  if (!_view || spotIndex < 0 || spotIndex >= kNoSeat || !Network::HasClient()) return;
  Network::Client().Rpc(_view->ViewId(), kRequestMethod, engine::ERpcTarget::MasterClient, {uint8_t(spotIndex)});
}

void NetShipPlayer::SelectBotTurret(int spotIndex) {
  if (!_view || botIndex < 0 || spotIndex < 0 || spotIndex >= kNoSeat || !Network::HasClient()) return;
  // Meant for the master: on every peer OnCall drops this grant when another actor sent it, except
  // in offline mode.
  Network::Client().Rpc(_view->ViewId(), kSetBotMethod, engine::ERpcTarget::AllBuffered, {uint8_t(spotIndex), int32_t(botIndex)});
}

void NetShipPlayer::ReleaseBot(int botId) {
  if (!_view || !Network::HasClient()) return;
  // The id must be this object's own botIndex, since receivers drop a release that names another
  // bot.
  Network::Client().Rpc(_view->ViewId(), kReleaseBotMethod, engine::ERpcTarget::AllBuffered, {int32_t(botId)});
}

void NetShipPlayer::Record(uint8_t spot) { _spotIndex = spot; }

// Clears only this object's record. The seat table in PlayerShip is changed separately, as the
// release branch of OnCall does with ReleaseBot.
void NetShipPlayer::Forget() { _spotIndex = kNoSeat; }

void NetShipPlayer::OnCall(const engine::NetRpcCall& call) {
  PlayerShip* ship = PlayerShip::Instance();
  // A missing argument gives null instead of reading past the list, so each branch tests the
  // pointer before using it.
  const auto byteArg = [&](size_t i) { return i < call.args.size() ? call.args[i].Get<uint8_t>() : nullptr; };
  const auto intArg = [&](size_t i) { return i < call.args.size() ? call.args[i].Get<int32_t>() : nullptr; };
  if (call.method == kRequestMethod) {
    const uint8_t* spot = byteArg(0);
    if (!IsMasterHere() || !spot || call.args.size() != 1 || botIndex >= 0) return;
    if (call.senderActor != OwnerActor() && !Offline()) {
      PeerDrops::Drop("a seat request for another player's object", "actor " + std::to_string(call.senderActor));
      return;
    }
    // The first request the master handles wins; a seat held by another player is never given.
    if (!ship || !ship->IsTurretEmpty(*spot)) return;
    // Nothing is assigned at this point. The master seats the player when the grant reaches its
    // own OnCall, by the same path as the other peers.
    Network::Client().Rpc(_view->ViewId(), kSetTurretMethod, engine::ERpcTarget::AllBuffered, {*spot, int32_t(OwnerActor())});
    return;
  }
  if (call.method == kConnectMethod || call.method == kDisconnectMethod) {
    FeedLine(call);
    return;
  }
  if (call.method != kSetTurretMethod && call.method != kSetBotMethod && call.method != kReleaseBotMethod) return;
  if (!FromMaster(call)) {
    PeerDrops::Drop("a seat call that is not the master's", "actor " + std::to_string(call.senderActor));
    return;
  }
  if (!ship) return;
  if (call.method == kReleaseBotMethod) {
    const int32_t* bot = intArg(0);
    if (!bot || *bot != botIndex) {
      PeerDrops::Drop("a bot release for another object");
      return;
    }
    Forget();
    ship->ReleaseBot(*bot);
    OnBotRelease.Invoke(*bot);
    return;
  }
  const uint8_t* spot = byteArg(0);
  const int32_t* who = intArg(1);
  // The seat is checked against this ship's table before it is used: with four seats, 0 to 3 pass
  // and 4 is dropped.
  if (!spot || !who || call.args.size() != 2 || *spot >= ship->SeatCount()) {
    PeerDrops::Drop("a malformed seat grant");
    return;
  }
  if (call.method == kSetTurretMethod) {
    if (*who != OwnerActor() || botIndex >= 0) {
      PeerDrops::Drop("a seat grant for another player");
      return;
    }
    // A refused assignment ends here, so _spotIndex keeps its old value and no event is raised.
    if (!ship->AssignPlayer(*spot, *who)) return;
    // Must come before Seat() below, which looks the seat up through _spotIndex.
    Record(*spot);
    // Only the owner's peer selects the turret; the others just update their seat table.
    if (IsMine())
      if (ShipTurretData* seat = Seat()) ship->SelectTurret(*seat);
    engine::Log::Info("voyage: seat " + std::to_string(*spot) + " goes to actor " + std::to_string(*who));
    OnSetTurret.Invoke(*spot, *who);
    return;
  }
  if (*who != botIndex) {
    PeerDrops::Drop("a seat grant for another bot");
    return;
  }
  // A seat that is not empty here stays as it is, and this object records no seat.
  if (!ship->AssignBot(*spot, *who)) return;
  Record(*spot);
  engine::Log::Info("voyage: seat " + std::to_string(*spot) + " goes to bot " + std::to_string(*who));
  OnSetBot.Invoke(*spot, *who);
}

std::string NetShipPlayer::FeedName(const std::string& sent) {
  // The whole text must match and the name may hold no angle brackets, so nested tags or a
  // five-digit colour fall through to the escaped form below.
  static const std::regex kColoured("(Bot )?<color=#([0-9A-Fa-f]{6})>([^<>]*)</color>");
  std::smatch parts;
  if (std::regex_match(sent, parts, kColoured))
    return parts[1].str() + "<color=#" + parts[2].str() + ">" + LobbyText::Bounded(parts[3].str(), LobbyText::kMaxNickname) + "</color>";
  // Cut first and escaped second, so the length limit cannot split an escape sequence.
  return EscapeRichText(LobbyText::Bounded(sent, LobbyText::kMaxNickname));
}

void NetShipPlayer::FeedLine(const engine::NetRpcCall& call) {
  const std::string* nick = call.args.size() == 1 ? call.args[0].Get<std::string>() : nullptr;
  if (!FromMaster(call) || !nick || botIndex < 0) {
    PeerDrops::Drop("a bot's feed line that is not the master's or malformed", "actor " + std::to_string(call.senderActor));
    return;
  }
  const bool connected = call.method == kConnectMethod;
  std::string shown = FeedName(*nick);
  engine::Log::Info("match: " + shown + (connected ? " connected" : " disconnected"));
  ShipManager::OnFeedLine.Invoke(shown, connected);
}

// [SECTION] The aim stream

AuroraWire::SeatState NetShipPlayer::CollectState() const {
  AuroraWire::SeatState state;
  // The stored values are the fallback, sent while there is no seat or the seat has no weapon.
  state.shooting = _isShooting;
  state.heat = _byteData;
  ShipTurretData* seat = Seat();
  if (!seat) return state;
  ZWeapon* weapon = seat->Weapon.Get();
  ZTurretSystem* turret = seat->Turret.Get();
  // A bot's target is read from its own weapon, a player's from the camera. The camera value is
  // static and belongs to the local player, so it is right only on the owner's peer.
  state.aimShipId = botIndex >= 0 ? (weapon ? weapon->AimShipId : ZWeapon::kNoShip) : SmartCamera::aimShipId;
  if (turret) state.target = turret->TargetVector;
  if (weapon) {
    state.shooting = weapon->IsShooting();
    state.heat = weapon->AuroraData();
  }
  return state;
}

void NetShipPlayer::ApplyState(const AuroraWire::SeatState& state) {
  // Stored before the seat is looked up, so the state is kept even when the aim arrives ahead of
  // the seat grant.
  _aimShipId = state.aimShipId;
  _targetVector = state.target;
  _isShooting = state.shooting;
  _byteData = state.heat;
  ShipTurretData* seat = Seat();
  if (!seat) return;
  if (ZTurretSystem* turret = seat->Turret.Get()) turret->TargetVector = state.target;
  if (ZWeapon* weapon = seat->Weapon.Get()) {
    weapon->AimShipId = state.aimShipId;
    // Shoot is called only on a change, so a stream repeating the same state does not start or
    // stop the weapon again.
    if (weapon->IsShooting() != state.shooting) weapon->Shoot(state.shooting);
    // The low seven bits are the heat in percent of capacity. A byte of 0xB2 gives 0x32, which is
    // 50, so a capacity of 200 is set to a heat of 100. The top bit is masked out here and passed
    // on with the whole byte below.
    weapon->SetHeatValue(static_cast<float>(state.heat & 0x7F) / 100.0f * weapon->heatCapacity);
    weapon->SetAuroraData(state.heat);
  }
}

// [SECTION] Steps

void NetShipPlayer::FixedUpdate() {
  // Other peers' objects take their aim from ApplyState; running the owner's step on them would
  // overwrite it with the local camera's target.
  if (!IsMine()) return;
  // A crew bot's seat is steered by the bot itself (AuroraBot); the stream reads the seat.
  if (botIndex >= 0) return;
  OwnerStep();
}

void NetShipPlayer::OwnerStep() {
  ShipTurretData* seat = Seat();
  if (!seat) return;
  ZWeapon* weapon = seat->Weapon.Get();
  // The turret follows the camera even when the seat has no weapon, so this comes before the
  // weapon test.
  if (ZTurretSystem* turret = seat->Turret.Get()) turret->TargetVector = SmartCamera::CameraTarget;
  if (!weapon) return;
  // Overheating stops the fire while the trigger is still held, and firing resumes by itself once
  // the weapon no longer reports overheating.
  bool shooting = BattleHub::IsShooting && !weapon->IsOverheated();
  if (shooting != weapon->IsShooting()) weapon->Shoot(shooting);
  // Read back from the weapon, so the values CollectState falls back on are what the weapon
  // reports and not what was asked of it.
  _isShooting = weapon->IsShooting();
  _byteData = weapon->AuroraData();
}

}  // namespace spacetd
