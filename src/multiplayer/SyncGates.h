// SyncGates: the gates' health as the master streams it, one percent byte per gate in the order
// of the match's gate list. The other players apply each byte to their gate (a 0 kills it there).
// It sits on a small network object of the master's, the gates carrier.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/GameObject.h"

namespace spacetd {

class NetView;
class WarpGate;

class SyncGates : public engine::Component {
  ENGINE_COMPONENT(SyncGates)
 public:
  static constexpr const char* kTemplate = "GatesCarrier";

  std::vector<engine::Ref<WarpGate>> listGates;
  std::vector<uint8_t> arrayHealth;
  engine::Ref<NetView> view;
  int viewId = 0;

  /// Master: the gates' percent health, in list order.
  const std::vector<uint8_t>& Write();
  /// Other players: one byte per gate, each at most 100; false (nothing applied) otherwise.
  bool Read(std::span<const uint8_t> bytes);

  static void RegisterTemplate();
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace spacetd
