// NetShipPlayer: one crew member's seat claim: every player makes its own, and the master makes
// one for each crew bot. Seats are asked of the master ("ReqTur") and granted by buffered calls
// to every peer ("SetTur", "SetBot", "RelBot"), so every peer, and every peer that joins later,
// holds the same seat table. The object's owner streams the aim, firing and heat of its seat; a
// crew bot's object also carries the bot's joined and left lines of the event feed ("Con", "Dis").
#pragma once
#include <cstdint>

#include "core/Timer.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetTypes.h"
#include "voyage/AuroraWire.h"

namespace spacetd {

class IneBot;
class NetView;
class ShipTurretData;
class ZTurretSystem;
class ZWeapon;

class NetShipPlayer : public engine::Component {
  ENGINE_COMPONENT(NetShipPlayer)
 public:
  static constexpr const char* kTemplate = "NetShipPlayer";
  static constexpr const char* kRequestMethod = "ReqTur";
  static constexpr const char* kSetTurretMethod = "SetTur";
  static constexpr const char* kSetBotMethod = "SetBot";
  static constexpr const char* kReleaseBotMethod = "RelBot";
  static constexpr const char* kConnectMethod = "Con";
  static constexpr const char* kDisconnectMethod = "Dis";
  static constexpr uint8_t kNoSeat = 255;

  /// (seat, actor): a player took a seat.
  static engine::Event<uint8_t, int> OnSetTurret;
  /// (seat, bot index): a bot took a seat.
  static engine::Event<uint8_t, int> OnSetBot;
  /// (actor): a player's object went and its seat was freed.
  static engine::Event<int> OnRelease;
  /// (bot index): a bot freed its seat.
  static engine::Event<int> OnBotRelease;

  engine::Ref<NetView> _view;
  /// The bot this object stands for; -1 for a player's object.
  int botIndex = -1;
  /// The master's bot driving this object (master only).
  engine::Ref<IneBot> AuroraBot;
  uint8_t _spotIndex = kNoSeat;
  bool _isShooting = false;
  uint8_t _byteData = 0;
  uint16_t _aimShipId = 65535;
  engine::Vector3 _targetVector{0, 0, 0};

  /// How the feed shows a bot's nickname as the master sends it ("Bot <color=#RRGGBB>name</color>"):
  /// the colour kept and the name bounded; anything else is shown as plain text, bounded.
  static std::string FeedName(const std::string& sent);

  uint8_t MySpotIndex() const { return _spotIndex; }
  int OwnerActor() const;
  bool IsMine() const;
  ShipTurretData* Seat() const;

  /// The local player's object, while it exists.
  static NetShipPlayer* Local() { return local_.Get(); }
  /// The object of that bot, on this peer.
  static NetShipPlayer* OfBot(int botId);

  /// Asks the master for the seat.
  void SelectPlayerTurret(int spotIndex);
  void SelectBotTurret(int spotIndex);
  void ReleaseBot(int botId);

  AuroraWire::SeatState CollectState() const;
  void ApplyState(const AuroraWire::SeatState& state);
  void OnCall(const engine::NetRpcCall& call);

  static void RegisterTemplate();
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void Record(uint8_t spot);
  void Forget();
  void OwnerStep();
  void FeedLine(const engine::NetRpcCall& call);
  uint64_t botReleaseSubscription_ = 0;
  static inline engine::Ref<NetShipPlayer> local_;
};

}  // namespace spacetd
