// NetIndicator: the network twin of the voyage's objective bar, made by the master. The master
// streams the bar's state byte (shown, percent) and sends its text line; the other peers show
// the same bar.
#pragma once
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/net/NetTypes.h"

namespace spacetd {

class NetView;

class NetIndicator : public engine::Component {
  ENGINE_COMPONENT(NetIndicator)
 public:
  static constexpr const char* kTemplate = "NetIndicator";
  static constexpr const char* kTextMethod = "Txt";
  static NetIndicator* Instance() { return instance_.Get(); }

  engine::Ref<NetView> _view;

  /// The bar's state as it travels.
  static uint8_t StateByte();
  /// A received state byte; false (nothing changed) for a value past 100 %.
  static bool ApplyStateByte(uint8_t value);
  /// "Txt" to the other peers, buffered.
  void SetText(int textId);
  void OnCall(const engine::NetRpcCall& call);

  static void RegisterTemplate();
  void Awake() override;
  void OnDestroy() override;

 private:
  uint64_t subscription_ = 0;
  int sentText_ = -2;
  static inline engine::Ref<NetIndicator> instance_;
};

}  // namespace spacetd
