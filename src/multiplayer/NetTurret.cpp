// NetTurret.
#include "multiplayer/NetTurret.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "core/BattleHub.h"
#include "core/Economy.h"
#include "core/ScriptableBasicSkin.h"
#include "core/SkinsManager.h"
#include "core/SmartCamera.h"
#include "core/TurretLibrary.h"
#include "core/TurretSkin.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

namespace {

// Round half to even, as the colour bytes are specified (0.5 -> 127.5 -> 128, 0.502 -> 128).
uint8_t ChannelByte(float channel) {
  // A NaN or infinite channel counts as 0. A NaN would otherwise pass through the clamp and make
  // the cast to a byte undefined.
  float clamped = std::clamp(std::isfinite(channel) ? channel : 0.0f, 0.0f, 1.0f);
  // nearbyint follows the thread's current rounding mode, so the mode is set to nearest-even for
  // this one call and then put back for other code.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  float rounded = std::nearbyint(clamped * 255.0f);
  std::fesetround(previous);
  return static_cast<uint8_t>(rounded);
}

engine::Color ColorOf(const uint8_t* rgb) {
  // Three zero bytes mean white, so the zeroed form that EncodeSkin gives for no skin carries no
  // tint. Black cannot be sent in this form.
  if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) return engine::Color::white;
  return engine::Color(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1);
}

std::vector<std::string> SkinNames() {
  SkinsManager* catalogue = SkinsManager::GetInstance();
  return catalogue ? catalogue->SkinNames() : std::vector<std::string>{};
}

bool IsMaster() { return Network::HasClient() && Network::Client().IsMasterClient(); }

int SpotsPerPlayer() {
  LobbyManager* hub = LobbyManager::Instance();
  return hub ? hub->SpotsPerPlayer() : 1;
}

// The list is built on first use, so it does not depend on the order in which static objects are
// set up. It holds Refs, which lets All recognise turrets that are gone.
std::vector<engine::Ref<NetTurret>>& Registry() {
  static std::vector<engine::Ref<NetTurret>> all;
  return all;
}

}  // namespace

void NetTurretProfile::Load(const engine::JsonReader& reader) {
  // A missing field counts as "unreliable". Each stream message carries the whole aim, fire and
  // heat state, so a later message makes up for a lost one.
  const std::string delivery = reader.String("streamDelivery", "unreliable");
  if (delivery == "reliable") streamDelivery = engine::EStreamDelivery::Reliable;
  else if (delivery == "unreliable") streamDelivery = engine::EStreamDelivery::UnreliableSequenced;
  else reader.Fail("streamDelivery", "is \"reliable\" or \"unreliable\"");
}

// [SECTION] Wire forms

std::vector<uint8_t> NetTurret::EncodeStream(const TurretStream& message) {
  // The order and widths must match DecodeStream: 2 bytes of ship id, 12 of target, 1 of fire and
  // 1 of heat, 16 in all.
  engine::ByteWriter out;
  out.WriteU16(message.aimShipId);
  out.WriteF32(message.target.x);
  out.WriteF32(message.target.y);
  out.WriteF32(message.target.z);
  out.WriteU8(message.shooting ? 1 : 0);
  out.WriteU8(message.heat);
  return out.Take();
}

std::optional<TurretStream> NetTurret::DecodeStream(std::span<const uint8_t> bytes) {
  if (bytes.size() != kStreamSize) return std::nullopt;
  engine::ByteReader in(bytes);
  TurretStream message;
  message.aimShipId = in.ReadU16();
  message.target.x = in.ReadF32();
  message.target.y = in.ReadF32();
  message.target.z = in.ReadF32();
  uint8_t shooting = in.ReadU8();
  message.heat = in.ReadU8();
  // Bad values are refused, not corrected: the fire byte must be 0 or 1, and heat may not pass the
  // 100 that WriteStream caps it at.
  if (!in.Ok() || shooting > 1 || message.heat > 100) return std::nullopt;
  // ReadStream hands the target straight to the turret's tracking, so a coordinate that is no
  // number has to be stopped here.
  if (!std::isfinite(message.target.x) || !std::isfinite(message.target.y) || !std::isfinite(message.target.z))
    return std::nullopt;
  message.shooting = shooting == 1;
  return message;
}

// Packs the skin index into the low seven bits of the first byte and the colour flag into its top
// bit, followed by three bytes of colour and three of emission. Skin 3 gives a first byte of 0x83
// with its colour in use and 0x03 without.
std::array<uint8_t, NetTurret::kSkinSize> NetTurret::EncodeSkin(uint8_t skinIndex, bool useColor, const engine::Color& color,
                                                                 const engine::Color& emission) {
  std::array<uint8_t, kSkinSize> bytes{};
  // No skin, or an index too large to pack, leaves every byte zero, which DecodeSkin reads as no
  // skin.
  if (skinIndex == 0 || skinIndex > TurretState::kMaxPackedSkin) return bytes;
  bytes[0] = static_cast<uint8_t>(skinIndex | (useColor ? 0x80 : 0));
  bytes[1] = ChannelByte(color.r);
  bytes[2] = ChannelByte(color.g);
  bytes[3] = ChannelByte(color.b);
  bytes[4] = ChannelByte(emission.r);
  bytes[5] = ChannelByte(emission.g);
  bytes[6] = ChannelByte(emission.b);
  return bytes;
}

std::optional<SkinChoice> NetTurret::DecodeSkin(std::span<const uint8_t> bytes, size_t skinCount) {
  if (bytes.size() != kSkinSize) return std::nullopt;
  SkinChoice choice;
  choice.skinIndex = bytes[0] & 0x7F;
  // Tested before the catalogue size, so removing a skin is accepted even when skinCount is 0.
  if (choice.skinIndex == 0) return choice;  // no skin, white, no colour
  // Skin indices count from 1, so with 5 skins index 5 is still valid and 6 is refused.
  if (choice.skinIndex > skinCount) return std::nullopt;
  choice.useColor = (bytes[0] & 0x80) != 0;
  choice.color = ColorOf(&bytes[1]);
  choice.emission = ColorOf(&bytes[4]);
  return choice;
}

bool NetTurret::SkinBotFits(uint8_t skinId, uint8_t colorId, uint8_t emissionId, size_t skins, size_t colors,
                            size_t emissions) {
  // The bounds are inclusive: with 4 skins, ids 0 to 4 pass and 5 is refused.
  return skinId <= skins && colorId <= colors && emissionId <= emissions;
}

// Uses the compact form alone while every level fits its packed field, and appends a trailer of
// whole levels as soon as one does not.
std::vector<uint8_t> NetTurret::EncodeState(const TurretState& state, const std::vector<std::string>& skinNames) {
  std::vector<uint8_t> bytes = state.ToByteArray(skinNames);
  std::array<int, TurretState::kLevelCount> levels = state.Levels();
  if (std::none_of(levels.begin(), levels.end(), [](int level) { return level > TurretState::kMaxPackedLevel; }))
    return bytes;
  // One level that is too large sends all of them, a byte each in the order of Levels(), because
  // DecodeState expects a trailer of full length. A level of 300 goes out as 255.
  for (int level : levels) bytes.push_back(static_cast<uint8_t>(std::clamp(level, 0, 255)));
  return bytes;
}

std::optional<TurretState> NetTurret::DecodeState(std::span<const uint8_t> bytes, const std::vector<std::string>& skinNames) {
  const size_t trailer = TurretState::kLevelCount;
  // Length alone reveals the trailer: 6 or 12 compact bytes followed by exactly kLevelCount more.
  // Any other length goes whole to FromByteArray.
  const bool wide = bytes.size() == 6 + trailer || bytes.size() == 12 + trailer;
  std::span<const uint8_t> compact = wide ? bytes.first(bytes.size() - trailer) : bytes;
  std::optional<TurretState> state = TurretState::FromByteArray(compact, skinNames);
  if (!state || !wide) return state;
  std::array<int, TurretState::kLevelCount> levels{};
  std::array<int, TurretState::kLevelCount> packed = state->Levels();
  for (size_t i = 0; i < trailer; ++i) {
    // With four packed bits, a whole level of 20 must stand beside a packed 15, and a whole level
    // of 9 beside a packed 9.
    levels[i] = bytes[compact.size() + i];
    // The whole level must agree with its saturated four bits, or the form is forged.
    if (std::min(levels[i], TurretState::kMaxPackedLevel) != packed[i]) return std::nullopt;
  }
  state->SetLevels(levels);
  return state;
}

// [SECTION] The object

std::vector<NetTurret*> NetTurret::All() {
  std::vector<NetTurret*> live;
  auto& all = Registry();
  // Entries are pruned here, since OnDestroy does not take a turret out of the registry. A turret
  // that is still being destroyed stays registered but is left out of the result.
  std::erase_if(all, [](const engine::Ref<NetTurret>& entry) { return !entry.Get(); });
  for (const auto& entry : all)
    if (NetTurret* turret = entry.Get(); turret && !turret->gameObject()->IsDestroying()) live.push_back(turret);
  return live;
}

// Asks the client each time instead of keeping the answer, so the result follows the view when
// control passes to another peer.
bool NetTurret::IsMine() const { return Network::HasClient() && viewId != 0 && Network::Client().IsMine(viewId); }

engine::Vector3 NetTurret::TargetVector() const {
  ZTurretSystem* tracking = Turret.Get();
  return tracking ? tracking->TargetVector : engine::Vector3(0, 0, 0);
}

void NetTurret::SetTargetVector(const engine::Vector3& point) {
  if (ZTurretSystem* tracking = Turret.Get()) tracking->TargetVector = point;
}

// Mounts the turret on its spot, builds the model, enters it in the hub's table and then announces
// the claim. SpawnTurret must precede TakeOwnSpot, which stores the new upgradeTurret. The awoke_
// guard keeps a second call from registering and subscribing twice.
void NetTurret::Awake() {
  if (awoke_) return;
  awoke_ = true;
  Registry().push_back(this);
  if (LobbyManager::Instance() && spotIndex >= 0 && spotIndex < static_cast<int>(LobbyManager::AllSpots.size()))
    spot = LobbyManager::AllSpots[static_cast<size_t>(spotIndex)];
  if (engine::Transform* at = spot.Get()) {
    transform()->SetParent(at, false);
    transform()->SetAsFirstSibling();
    transform()->SetLocalPosition({0, 0, 0});
  }
  SpawnTurret();
  TakeOwnSpot(IsLive(createdAt_));
  if (NetView* view = View.Get()) {
    // The handler captures a Ref, so a refusal that arrives after the turret is destroyed finds
    // nothing to act on.
    engine::Ref<NetTurret> self = this;
    view->OnRefused.Subscribe([self](const engine::NetRefusal& refusal) {
      if (NetTurret* t = self.Get()) t->OnRefused(refusal);
    }, this);
  }
  if (LobbyManager* hub = LobbyManager::Instance()) hub->OnSpotClaimed(spotIndex, IsBot, ownerActor);
}

// Replaces the model under this object with a new copy of the catalogue entry at turretIndex. A
// missing catalogue, index or entry returns early and leaves the present model in place. Otherwise
// the Turret, Weapon and upgradeTurret references all move to the copy, so callers must not keep
// pointers to the old ones.
void NetTurret::SpawnTurret() {
  TurretLibrary* catalogue = TurretLibrary::Instance();
  if (!catalogue || turretIndex < 0 || turretIndex >= static_cast<int>(catalogue->turretList.size())) return;
  UpgradeTurret* source = catalogue->turretList[static_cast<size_t>(turretIndex)].Get();
  if (!source) return;
  // Destroyed at once and not at the end of the frame, so the old and new models never stand under
  // this object together.
  if (UpgradeTurret* old = upgradeTurret.Get()) engine::DestroyImmediate(old->gameObject());
  engine::GameObject* model = engine::Instantiate(source->gameObject(), transform(), false);
  // The copy takes the exact catalogue name, because TakeOwnSpot compares it with the stored
  // turretName and a changed name would not match.
  model->name = source->gameObject()->name;
  model->transform().SetLocalPosition({0, 0, 0});
  upgradeTurret = model->GetComponent<UpgradeTurret>();
  Turret = model->GetComponentInChildren<ZTurretSystem>(true);
  Weapon = model->GetComponentInChildren<ZWeapon>(true);
  if (ZTurretSystem* tracking = Turret.Get()) {
    // The turret must not choose targets itself: its aim comes through SetTargetVector, from
    // FixedUpdate on the owner and from ReadStream elsewhere.
    tracking->track = TTrack::net;
    tracking->autoSearchTargets = false;
    tracking->TargetVector = SmartCamera::CameraTarget;
  }
  if (UpgradeTurret* upgrades = upgradeTurret.Get()) {
    upgrades->Init();
    upgrades->ApplyAll();
  }
  if (ZWeapon* weapon = Weapon.Get()) {
    weapon->NetTurretObj = this;
    // Heat is enabled only on the controlling peer; the others receive it through the stream and
    // SetNetHeat.
    weapon->enableHeat = IsMine();
  }
  FollowMaster();
  isShooting = false;
  model->SetActive(true);
}

// Writes the present master's role into the weapon. The result is a snapshot: it goes stale when
// the master changes, and a new model needs it again, which is why SpawnTurret calls it.
void NetTurret::FollowMaster() {
  ZWeapon* weapon = Weapon.Get();
  if (!weapon) return;
  const bool master = IsMaster();
  weapon->NetWeapon = master ? EWeaponNet::Master : EWeaponNet::Client;
  // The master counts every player's shots and hits; a bot's turret counts into its bot.
  if (IsBot) return;
  LobbyManager* hub = LobbyManager::Instance();
  weapon->playerStats = hub && master ? hub->ShotCounter(ownerActor) : nullptr;
}

// The owner's player turret takes its own spot in the hub, with the stored state of that spot
// when the turret there is the same model (a rejoin makes the turret anew).
bool NetTurret::IsLive(double serverTime) const {
  // With joinedAt at 100, an event stamped 98 is history and one stamped 100 is live. Without a
  // hub everything counts as live.
  LobbyManager* hub = LobbyManager::Instance();
  return !hub || serverTime >= hub->joinedAt;
}

void NetTurret::TakeOwnSpot(bool live) {
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub || IsBot || !IsMine()) return;
  const int spots = SpotsPerPlayer();
  // Turns the room-wide spot into one of this player's own: with 3 spots each and PlayerIndex 2,
  // spot 7 becomes 7 - 6 = 1.
  localSpotIndex = spotIndex - hub->PlayerIndex * spots;
  if (localSpotIndex < 0 || localSpotIndex >= static_cast<int>(LobbyManager::PlayerTurrets.size())) {
    engine::Log::Warning("match: a turret of this player stands off its spots (spot " + std::to_string(spotIndex) + ")");
    // The value -1 marks a turret without an own spot, which makes FixedUpdate and OnDestroy leave
    // the hub's table and selection alone.
    localSpotIndex = -1;
    return;
  }
  UpgradeTurret* model = upgradeTurret.Get();
  LobbyManager::PlayerTurrets[static_cast<size_t>(localSpotIndex)] = model;
  // Stored state is loaded only for a live creation or change. A replayed one is followed by the
  // rest of the room's history, which should apply to the plain model.
  if (model && live)
    if (TurretState* stored = hub->GetInventoryItemBySpotIndex(localSpotIndex);
        stored && stored->turretName && *stored->turretName == model->gameObject()->name)
      model->LoadDataFromState(*stored, false);
  // The table entry now points at a new model, so a spot that is already current is selected again
  // to pick it up.
  if (localSpotIndex == LobbyManager::CurrentTurretIndex) hub->SelectSpot(localSpotIndex);
}

void NetTurret::OnDestroy() {
  // This comes before the early returns below, so the writer is also cleared for bots and for
  // other players' turrets.
  if (viewId && Network::HasClient()) Network::Client().ClearStreamWriter(viewId);
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub || IsBot || localSpotIndex < 0 || localSpotIndex >= static_cast<int>(LobbyManager::PlayerTurrets.size())) return;
  // A newer turret may already have taken the spot, as after a rejoin, and its entry must not be
  // wiped by the old one's destruction.
  if (LobbyManager::PlayerTurrets[static_cast<size_t>(localSpotIndex)].Get() != upgradeTurret.Get()) return;
  LobbyManager::PlayerTurrets[static_cast<size_t>(localSpotIndex)] = nullptr;
  if (localSpotIndex == LobbyManager::CurrentTurretIndex) hub->SelectSpot(localSpotIndex);
}

// The owner's step: only the turret of the spot the player aims from follows the aim, and only
// the selected one fires, while the button is held and the weapon is not overheated.
void NetTurret::FixedUpdate() {
  if (IsBot || !IsMine() || localSpotIndex < 0) return;
  ZWeapon* weapon = Weapon.Get();
  bool firing = false;
  if (localSpotIndex == LobbyManager::CurrentTurretIndex) {
    SetTargetVector(SmartCamera::CameraTarget);
    if (upgradeTurret && LobbyManager::SelectedTurret.Get() == upgradeTurret.Get())
      firing = BattleHub::IsShooting && weapon && !weapon->IsOverheated();
  }
  isShooting = firing;
  // Shoot is called only on a change. Since firing starts as false, a turret that loses the
  // selection is also told to stop.
  if (weapon && weapon->IsShooting() != firing) weapon->Shoot(firing);
}

// Reads fire and heat from the weapon itself, so the message shows what it is really doing.
// Without a weapon the last known values are sent.
TurretStream NetTurret::WriteStream() {
  if (ZWeapon* weapon = Weapon.Get()) {
    isShooting = weapon->IsShooting();
    netHeat = weapon->NetHeatEffect();
  }
  TurretStream message;
  message.aimShipId = SmartCamera::aimShipId;
  message.target = TargetVector();
  message.shooting = isShooting;
  // DecodeStream refuses a whole message whose heat is above 100, so a heat of 130 is sent as 100.
  message.heat = std::min<uint8_t>(netHeat, 100);
  return message;
}

// The fields are stored before the weapon is looked up, so they hold the latest report even when
// the model has no weapon.
void NetTurret::ReadStream(const TurretStream& message) {
  AimShipId = message.aimShipId;
  SetTargetVector(message.target);
  isShooting = message.shooting;
  netHeat = message.heat;
  ZWeapon* weapon = Weapon.Get();
  if (!weapon) return;
  weapon->AimShipId = AimShipId;
  // A message arrives repeatedly while the fire button is held, so Shoot is called only when the
  // state differs.
  if (weapon->IsShooting() != isShooting) weapon->Shoot(isShooting);
  weapon->SetNetHeat(netHeat);
}

// [SECTION] Calls

void NetTurret::SendChange(int newTurretIndex) {
  if (!Network::HasClient() || !viewId) return;
  // Kept so that OnRefused can put the old model back if the room turns the change down.
  previousTurretIndex_ = turretIndex;
  // Earlier buffered upgrades and skins belong to the old model, so a later joiner must not replay
  // them onto the new one. Clearing has to come before the new call, or it would remove that call
  // too.
  Network::Client().ClearBufferedRpcs(viewId);
  // The call goes to all peers including this one, so the local model changes only when it comes
  // back through OnRpc.
  Network::Client().Rpc(viewId, kChange, engine::ERpcTarget::AllBuffered, {int32_t(newTurretIndex)});
}

// Only sends. The call goes to the others and does not return, so the local model has to be given
// the skin separately. A null skin or a missing catalogue sends index 0, which clears the skin on
// the receivers.
void NetTurret::SyncSkin(ScriptableBasicSkin* skin, bool useColor, const engine::Color& color, const engine::Color& emission) {
  SkinsManager* catalogue = SkinsManager::GetInstance();
  uint8_t index = skin && catalogue ? catalogue->GetIndexByName(skin->name) : 0;
  std::array<uint8_t, kSkinSize> bytes = EncodeSkin(index, useColor, color, emission);
  if (Network::HasClient() && viewId)
    Network::Client().Rpc(viewId, kSkin, engine::ERpcTarget::OthersBuffered,
                          {std::vector<uint8_t>(bytes.begin(), bytes.end())});
}

// Applies the skin here first, because a call to the others does not come back to its sender.
void NetTurret::SyncSkinBot(uint8_t skinId, uint8_t colorId, uint8_t emissionId) {
  ApplySkinBot(skinId, colorId, emissionId);
  if (Network::HasClient() && viewId)
    Network::Client().Rpc(viewId, kSkinBot, engine::ERpcTarget::OthersBuffered,
                          {std::vector<uint8_t>{skinId, colorId, emissionId}});
}

void NetTurret::SyncState(const TurretState& state) {
  // The same state is loaded locally before it is sent, as the others-only call leaves this peer
  // out.
  if (UpgradeTurret* model = upgradeTurret.Get()) model->LoadDataFromState(state, false);
  if (Network::HasClient() && viewId)
    Network::Client().Rpc(viewId, kSync, engine::ERpcTarget::OthersBuffered, {EncodeState(state, SkinNames())});
}

// SpawnTurret discards the model that the hub's table points at, so TakeOwnSpot must follow to
// enter the new one and, for a live change, load its stored state.
void NetTurret::ApplyChange(int newTurretIndex, bool live) {
  turretIndex = newTurretIndex;
  SpawnTurret();
  TakeOwnSpot(live);
}

void NetTurret::OnRefused(const engine::NetRefusal& refusal) {
  // Only refused calls are undone here; a refusal of another kind of request leaves the turret as
  // it is.
  if (refusal.request != "call") return;
  engine::Log::Warning("match: the room refused the turret's \"" + refusal.method + "\"");
  UpgradeTurret* model = upgradeTurret.Get();
  if (refusal.method == kUpgrade && model && !IsBot) {
    // The purchase only paid; the level that never comes back is paid back.
    const uint8_t* id = refusal.args.size() == 1 ? refusal.args[0].Get<uint8_t>() : nullptr;
    if (const UpgradeAttr* attribute = id ? model->Attribute(*id) : nullptr) {
      Economy::Refund(attribute->UpgradeCost(), attribute->UpgradeCrystals());
      LobbyManager::UpdateUI();
    }
  } else if (refusal.method == kChange && previousTurretIndex_ >= 0) {
    ApplyChange(previousTurretIndex_);
    // Forgotten after use, so a further refusal without a new SendChange does not swap the model
    // again.
    previousTurretIndex_ = -1;
  }
}

void NetTurret::ApplyUpgrade(uint8_t upgradeId) {
  UpgradeTurret* model = upgradeTurret.Get();
  // The id comes from another peer and is checked against the attribute count before the model
  // sees it. An id equal to kAttributeCount is already out of range.
  if (!model || upgradeId >= UpgradeTurret::kAttributeCount) {
    PeerDrops::Drop("a turret upgrade that names no turret attribute", "id " + std::to_string(upgradeId));
    return;
  }
  model->ApplyNet(upgradeId);
  LobbyManager::UpdateUI();
}

void NetTurret::ApplySkin(const SkinChoice& choice) {
  UpgradeTurret* model = upgradeTurret.Get();
  if (!model) return;
  SkinsManager* catalogue = SkinsManager::GetInstance();
  // Index 0 or a missing catalogue gives a null skin, and the colours are still applied with it.
  ScriptableBasicSkin* skin = choice.skinIndex && catalogue ? catalogue->GetSkinByIndex(choice.skinIndex) : nullptr;
  engine::Color color = choice.color;
  // The wire form has no alpha, so both colours are made opaque here.
  color.a = 1;
  engine::Color emission = choice.emission;
  emission.a = 1;
  model->ApplySkin(skin, choice.useColor, color, false);
  model->ApplySkinEmission(emission);
}

void NetTurret::ApplySkinBot(uint8_t skinId, uint8_t colorId, uint8_t emissionId) {
  if (UpgradeTurret* model = upgradeTurret.Get()) model->LoadBotSkin(skinId, colorId, emissionId);
}

void NetTurret::ApplyState(const TurretState& state) {
  // The flag is true on peers that do not control the turret; the local paths in SyncState and
  // TakeOwnSpot pass false.
  if (UpgradeTurret* model = upgradeTurret.Get()) model->LoadDataFromState(state, !IsMine());
}

// Every turret call comes from the peer that controls the turret (or the player who mounted it);
// the room server refuses the others, and a receiver drops any live one that comes through anyway.
// Calls replayed from the room's history were checked by the server when they were sent: control
// may have passed since (a player dropped, the master changed), so they are taken as they come.
bool NetTurret::FromController(const engine::NetRpcCall& call) const {
  // The first two tests accept offline play and replayed history without looking at the sender.
  // Live calls must then come from this peer while it controls the turret, from the player who
  // mounted it, or from the view's present owner.
  if (!Network::HasClient() || Network::Client().OfflineMode()) return true;
  if (!IsLive(call.serverTime)) return true;
  if (call.senderActor == Network::Client().LocalActorNumber() && IsMine()) return true;
  // For a bot, ownerActor is merely the peer that created the object, so it gives no standing once
  // control has passed on.
  if (!IsBot && ownerActor != 0 && call.senderActor == ownerActor) return true;
  return call.senderActor == Network::Client().OwnerOf(viewId);
}

// Checks the sender first, then each branch checks the number, type and range of its arguments
// before anything is applied. A call that fails is dropped whole, leaving the turret unchanged,
// and a method name that matches no branch is ignored.
void NetTurret::OnRpc(const engine::NetRpcCall& call) {
  if (!FromController(call)) {
    PeerDrops::Drop("a turret call from a player who does not control it",
                    call.method + " from actor " + std::to_string(call.senderActor));
    return;
  }
  const std::vector<engine::NetValue>& args = call.args;
  if (call.method == kChange) {
    const int32_t* index = args.size() == 1 ? args[0].Get<int32_t>() : nullptr;
    TurretLibrary* catalogue = TurretLibrary::Instance();
    if (!index || !catalogue || *index < 0 || *index >= static_cast<int>(catalogue->turretList.size())) {
      PeerDrops::Drop("a turret change past the catalogue", index ? "index " + std::to_string(*index) : "no index");
      return;
    }
    // The call's own time decides whether stored state may be loaded, so a change replayed to a
    // rejoining player brings only the bare model.
    ApplyChange(*index, IsLive(call.serverTime));
  } else if (call.method == kUpgrade) {
    const uint8_t* id = args.size() == 1 ? args[0].Get<uint8_t>() : nullptr;
    if (!id) {
      PeerDrops::Drop("a malformed turret upgrade");
      return;
    }
    ApplyUpgrade(*id);
  } else if (call.method == kSkin) {
    const std::vector<uint8_t>* bytes = args.size() == 1 ? args[0].Get<std::vector<uint8_t>>() : nullptr;
    SkinsManager* catalogue = SkinsManager::GetInstance();
    // Without a catalogue the skin count is 0, so only the "no skin" form is accepted.
    std::optional<SkinChoice> choice =
        bytes ? DecodeSkin(*bytes, catalogue ? catalogue->turretSkins.size() : 0) : std::nullopt;
    if (!choice) {
      PeerDrops::Drop("a turret skin past the catalogue", bytes ? std::to_string(bytes->size()) + " bytes" : "no bytes");
      return;
    }
    ApplySkin(*choice);
  } else if (call.method == kSkinBot) {
    const std::vector<uint8_t>* bytes = args.size() == 1 ? args[0].Get<std::vector<uint8_t>>() : nullptr;
    SkinsManager* catalogue = SkinsManager::GetInstance();
    // The order matters: the null and size tests must pass before the three bytes are read, and
    // the catalogue test before its lists are.
    if (!bytes || bytes->size() != 3 || !catalogue ||
        !SkinBotFits((*bytes)[0], (*bytes)[1], (*bytes)[2], catalogue->turretSkins.size(), catalogue->defaultColors.size(),
                     catalogue->optionalEmission.size())) {
      PeerDrops::Drop("a bot skin past the catalogue");
      return;
    }
    ApplySkinBot((*bytes)[0], (*bytes)[1], (*bytes)[2]);
  } else if (call.method == kSync) {
    const std::vector<uint8_t>* bytes = args.size() == 1 ? args[0].Get<std::vector<uint8_t>>() : nullptr;
    std::optional<TurretState> state = bytes ? DecodeState(*bytes, SkinNames()) : std::nullopt;
    if (!state) {
      PeerDrops::Drop("a malformed turret state", bytes ? std::to_string(bytes->size()) + " bytes" : "no bytes");
      return;
    }
    ApplyState(*state);
  }
}

// [SECTION] The network template

void NetTurret::RegisterTemplate() {
  // The profile is optional. It is read once at registration and the delivery is copied into the
  // factory, so a later change to the profile has no effect on new turrets.
  const NetTurretProfile* profile = engine::Resources::TryLoad<NetTurretProfile>("Multiplayer/NetTurret");
  const engine::EStreamDelivery delivery = profile ? profile->streamDelivery : engine::EStreamDelivery::UnreliableSequenced;
  Network::RegisterTemplate(kTemplate, [delivery](const engine::NetViewInfo& info) -> engine::GameObject* {
    // The creation data must be exactly spot, turret index and bot flag, in that order. With
    // another count or type a pointer stays null and the object is refused below.
    const int32_t* spotData = info.data.size() == 3 ? info.data[0].Get<int32_t>() : nullptr;
    const int32_t* turretData = info.data.size() == 3 ? info.data[1].Get<int32_t>() : nullptr;
    const bool* botData = info.data.size() == 3 ? info.data[2].Get<bool>() : nullptr;
    const TurretLibrary* catalogue = TurretLibrary::Instance();
    const int spots = static_cast<int>(LobbyManager::AllSpots.size());
    // AllSpots and the catalogue must be filled before a turret arrives; with an empty list every
    // index is out of range and the turret is dropped.
    if (!spotData || !turretData || !botData || *spotData < 0 || *spotData >= spots || !catalogue || *turretData < 0 ||
        *turretData >= static_cast<int>(catalogue->turretList.size())) {
      const int known = catalogue ? static_cast<int>(catalogue->turretList.size()) : 0;
      PeerDrops::Drop("a turret past the spots or the catalogue",
                      spotData && turretData ? "spot " + std::to_string(*spotData) + " of " + std::to_string(spots) +
                                                   ", turret " + std::to_string(*turretData) + " of " + std::to_string(known)
                                             : "malformed data");
      return nullptr;
    }
    std::string name = "Turret";
    if (Network::HasClient())
      if (const engine::NetRoom* room = Network::Client().CurrentRoom())
        if (const engine::NetPlayer* player = room->Player(info.creatorActor)) name = player->nickName;
    if (*botData) name = "Bot turret " + std::to_string(*spotData);
    NetView* view = Network::CreateViewObject(info, name);
    auto* turret = view->gameObject()->AddComponent<NetTurret>();
    turret->View = view;
    turret->viewId = info.viewId;
    turret->ownerActor = info.creatorActor;
    turret->spotIndex = *spotData;
    turret->turretIndex = *turretData;
    turret->IsBot = *botData;
    turret->createdAt_ = info.serverTime;
    // The view's callbacks and the stream writer share this Ref and check it on each call, so none
    // of them touches a destroyed turret.
    engine::Ref<NetTurret> owner = turret;
    view->onRpc = [owner](const engine::NetRpcCall& call) {
      if (NetTurret* t = owner.Get()) t->OnRpc(call);
    };
    Network::ReadControlledStream(*view, "a turret stream", [owner](const engine::NetStreamMessage& message) {
      NetTurret* t = owner.Get();
      if (!t) return;
      std::optional<TurretStream> read = DecodeStream(message.bytes);
      if (!read) {
        PeerDrops::Drop("a malformed turret stream", std::to_string(message.bytes.size()) + " bytes");
        return;
      }
      t->ReadStream(*read);
    });
    // Set on every peer, so the writing follows control of the view.
    if (Network::HasClient())
      Network::Client().SetStreamWriter(info.viewId, delivery,
                                        [owner](std::vector<uint8_t>& out) {
                                          NetTurret* t = owner.Get();
                                          if (!t) return false;
                                          out = EncodeStream(t->WriteStream());
                                          return true;
                                        });
    // Activation waits until the fields and callbacks are set, because Awake reads the spot, the
    // turret index, the bot flag, the creation time and the view.
    view->gameObject()->SetActive(true);
    return view->gameObject();
  });
}

}  // namespace spacetd
