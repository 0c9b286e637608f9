// NetTurret: one turret of the shared station as a network object. Its owner (the player who
// mounted it, or the master for a bot's) aims and fires it; every other player sees it through
// the turret stream (the aimed ship, the aim point, firing, heat) and through the buffered calls
// that change the turret itself: "Change" (another model), "Upg" (a level), "Skn" (a skin the
// player chose), "SkinBot" (a bot's skin) and "Sync" (a whole stored state). Every index and
// length in them is checked against this peer's catalogues before it is used; what does not fit
// is dropped and counted (PeerDrops).
//
// Wire forms, little-endian:
//   stream   (16 bytes): uint16 aimed ship (0xFFFF none), 3 x float32 aim point, byte firing 0/1,
//                        byte heat percent 0..100
//   "Skn"    (7 bytes):  skin index (1-based, 0 none) in bits 0-6 and use-colour in bit 7, colour
//                        RGB, glow RGB; each channel round-half-even(clamp(c, 0, 1) * 255)
//   "SkinBot" (3 bytes): skin id (1-based), colour id, glow id
//   "Sync":              the turret state's compact form (6 or 12 bytes); when a level is past
//                        the 15 its four bits hold, ten more bytes follow with every level whole
//                        (up to 255), so a peer that reads only the compact form sees it saturated
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/NetTurretLink.h"
#include "core/TurretState.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/net/NetTypes.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class NetView;
class ScriptableBasicSkin;
class UpgradeTurret;
class ZTurretSystem;
class ZWeapon;

/// The network turret template's settings (asset "Multiplayer/NetTurret"):
///   {"streamDelivery": "unreliable" | "reliable"}
class NetTurretProfile : public engine::ScriptableObject {
 public:
  engine::EStreamDelivery streamDelivery = engine::EStreamDelivery::UnreliableSequenced;
  void Load(const engine::JsonReader& reader) override;
};

/// One message of the turret stream.
struct TurretStream {
  uint16_t aimShipId = 0xFFFF;
  engine::Vector3 target{0, 0, 0};
  bool shooting = false;
  uint8_t heat = 0;
};

/// A received "Skn": the skin's place in the catalogue (0 none) and its colours.
struct SkinChoice {
  uint8_t skinIndex = 0;
  bool useColor = false;
  engine::Color color = engine::Color::white;
  engine::Color emission = engine::Color::white;
};

class NetTurret : public engine::Component, public NetTurretLink {
  ENGINE_COMPONENT(NetTurret)
 public:
  static constexpr const char* kTemplate = "Turret";
  static constexpr const char* kChange = "Change";
  static constexpr const char* kUpgrade = "Upg";
  static constexpr const char* kSkin = "Skn";
  static constexpr const char* kSkinBot = "SkinBot";
  static constexpr const char* kSync = "Sync";
  static constexpr size_t kStreamSize = 16;
  static constexpr size_t kSkinSize = 7;
  static constexpr uint16_t kNoShip = 0xFFFF;

  engine::Ref<NetView> View;
  int viewId = 0;
  /// The actor that mounted it (0 for a bot's, which the room owns).
  int ownerActor = 0;
  int spotIndex = -1;
  int localSpotIndex = -1;
  int turretIndex = 0;
  bool IsBot = false;
  engine::Ref<engine::Transform> spot;
  engine::Ref<UpgradeTurret> upgradeTurret;
  engine::Ref<ZTurretSystem> Turret;
  engine::Ref<ZWeapon> Weapon;
  bool isShooting = false;
  uint8_t netHeat = 0;
  uint16_t AimShipId = kNoShip;

  /// Every NetTurret on this peer, for the hub's spot checks and the bots.
  static std::vector<NetTurret*> All();

  bool IsMine() const;
  bool TurretIsMine() const override { return IsMine(); }
  engine::Vector3 TargetVector() const;
  void SetTargetVector(const engine::Vector3& point);

  // [SECTION] Sent by the owner
  /// Another model on this spot: the view's buffered calls go, then "Change" to all, buffered.
  void SendChange(int newTurretIndex);
  /// The player's skin choice to the others (the caller has dressed the turret already).
  void SyncSkin(ScriptableBasicSkin* skin, bool useColor, const engine::Color& color, const engine::Color& emission);
  /// A bot's skin: dressed here, then sent to the others.
  void SyncSkinBot(uint8_t skinId, uint8_t colorId, uint8_t emissionId);
  /// A stored state: loaded here (checked), then sent to the others.
  void SyncState(const TurretState& state);

  // [SECTION] Received (also the owner's own "Change")
  /// `live`: sent now, not replayed from the room's history (see TakeOwnSpot).
  void ApplyChange(int newTurretIndex, bool live = true);
  void ApplyUpgrade(uint8_t upgradeId);
  void ApplySkin(const SkinChoice& choice);
  void ApplySkinBot(uint8_t skinId, uint8_t colorId, uint8_t emissionId);
  void ApplyState(const TurretState& state);
  void ReadStream(const TurretStream& message);
  TurretStream WriteStream();

  // [SECTION] Wire forms
  static std::vector<uint8_t> EncodeStream(const TurretStream& message);
  /// Nothing unless exactly 16 bytes with a finite aim point, a firing byte of 0 or 1 and a heat
  /// of at most 100.
  static std::optional<TurretStream> DecodeStream(std::span<const uint8_t> bytes);
  static std::array<uint8_t, kSkinSize> EncodeSkin(uint8_t skinIndex, bool useColor, const engine::Color& color,
                                                   const engine::Color& emission);
  /// Nothing unless exactly 7 bytes naming a skin within the catalogue's `skinCount` (or none).
  static std::optional<SkinChoice> DecodeSkin(std::span<const uint8_t> bytes, size_t skinCount);
  /// The three ids fit the skin catalogue (skin 1..skins or 0, colour 0..colours, glow 0..glows).
  static bool SkinBotFits(uint8_t skinId, uint8_t colorId, uint8_t emissionId, size_t skins, size_t colors,
                          size_t emissions);
  static std::vector<uint8_t> EncodeState(const TurretState& state, const std::vector<std::string>& skinNames);
  /// Nothing unless 6, 12, 16 or 22 bytes of a well-formed compact state (and its level trailer).
  static std::optional<TurretState> DecodeState(std::span<const uint8_t> bytes, const std::vector<std::string>& skinNames);

  static void RegisterTemplate();
  /// The weapon's part follows who is master: the master's weapons hit for real and count each
  /// player's shots and hits into that player's counter, the others' only show. Called when the
  /// model is made and when the room hands the master's part to another player.
  void FollowMaster();

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void SpawnTurret();
  /// The owner's player turret takes its spot in the hub. Made live, it wears the stored state of
  /// that spot; replayed from the room's history (a rejoin), its buffered calls that follow bring
  /// the levels and skin back, so the stored levels are not added on top of them.
  void TakeOwnSpot(bool live);
  bool IsLive(double serverTime) const;
  void OnRpc(const engine::NetRpcCall& call);
  /// The room refused a call of this owner: a paid level is paid back, a model change undone.
  void OnRefused(const engine::NetRefusal& refusal);
  int previousTurretIndex_ = -1;
  double createdAt_ = 0;
  bool FromController(const engine::NetRpcCall& call) const;
  bool awoke_ = false;
};

}  // namespace spacetd
