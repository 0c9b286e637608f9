// NetStation: the network identity of the warp-gate modes' shared station, made by the master
// when the players are ready. The master streams the station's health; every player applies the
// station upgrades that arrive as the buffered call "StUpg" (a later joiner replays them all in
// order), then tells the open upgrade window through OnStationUpgrade.
//
// The health travels as a little-endian int32 of the truncated health: the station's table may
// give more than a 16-bit field holds.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class NetView;
class Station;

class NetStation : public engine::Component {
  ENGINE_COMPONENT(NetStation)
 public:
  static constexpr const char* kTemplate = "NetStation";
  static constexpr const char* kUpgradeMethod = "StUpg";

  static NetStation* Instance() { return instance_.Get(); }
  /// Raised after every station upgrade received, and by UpdateUI.
  static engine::Event<> OnStationUpgrade;
  static void UpdateUI() { OnStationUpgrade.Invoke(); }

  /// A paid station upgrade (10 hull, 11 repair) for every player, buffered for later joiners.
  /// False, sending nothing, without the station object, for another id, or at the top level.
  static bool Upgrade(uint8_t upgradeId);

  engine::Ref<NetView> View;
  engine::Ref<Station> station;
  int32_t stationHealth = 0;
  int viewId = 0;

  /// The health as the stream carries it.
  static std::vector<uint8_t> WriteHealth(float health);
  /// Nothing unless exactly four bytes of a health of 0 or more.
  static std::optional<int32_t> ReadHealth(std::span<const uint8_t> bytes);
  /// Other players: a received health, set when the station's own truncated health differs.
  void ApplyHealth(int32_t health);
  /// A received "StUpg": applied when the id names an attribute below its top level.
  void ApplyUpgrade(uint8_t upgradeId);

  static void RegisterTemplate();
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<NetStation> instance_;
};

}  // namespace spacetd
