// NetIndicator.
#include "voyage/NetIndicator.h"

#include <cmath>

#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "voyage/AuroraWire.h"
#include "voyage/VoyageProgress.h"

namespace spacetd {

namespace {
// Mirrors VoyageProgress across the room through two routes: the shown flag and percent travel as
// one byte in the stream, the text id as a buffered call. On the owning peer, Awake's subscription
// to OnChanged sends the text id when it differs from the last one sent. On the receiving side,
// the stream reader and OnCall write into the same VoyageProgress fields and raise OnChanged
// again.
int MasterActor() {
  const engine::NetRoom* room = Network::HasClient() ? Network::Client().CurrentRoom() : nullptr;
  return room ? room->masterActor : 0;
}
}  // namespace

uint8_t NetIndicator::StateByte() {
  // The fraction is cut, not rounded: a value of 0.559 travels as 55, and 100 is sent only once
  // the value reaches 1.
  int percent = static_cast<int>(std::trunc(VoyageProgress::value * 100));
  return AuroraWire::IndicatorByte(VoyageProgress::shown, percent);
}

bool NetIndicator::ApplyStateByte(uint8_t value) {
  if (!AuroraWire::IndicatorValid(value)) return false;
  VoyageProgress::shown = AuroraWire::IndicatorShown(value);
  VoyageProgress::value = static_cast<float>(AuroraWire::IndicatorPercent(value)) / 100.0f;
  // Raised for every accepted byte, even an unchanged one. On a receiving peer the handler from
  // Awake stops at its IsMine test, so a received state is not sent back.
  VoyageProgress::OnChanged.Invoke();
  return true;
}

void NetIndicator::RegisterTemplate() {
  Network::RegisterTemplate(kTemplate, [](const engine::NetViewInfo& info) -> engine::GameObject* {
    NetView* view = Network::CreateViewObject(info, kTemplate);
    auto* indicator = view->gameObject()->AddComponent<NetIndicator>();
    indicator->_view = view;
    engine::Ref<NetIndicator> owner = indicator;
    Network::ReadControlledStream(*view, "an objective bar", [](const engine::NetStreamMessage& message) {
      // The size test comes first, so an empty message is dropped without reading its first byte.
      if (message.bytes.size() != 1 || !ApplyStateByte(message.bytes[0]))
        PeerDrops::Drop("a malformed objective bar", std::to_string(message.bytes.size()) + " bytes");
    });
    view->onRpc = [owner](const engine::NetRpcCall& call) {
      if (NetIndicator* i = owner.Get()) i->OnCall(call);
    };
    Network::Client().SetStreamWriter(info.viewId, engine::EStreamDelivery::UnreliableSequenced, [](std::vector<uint8_t>& out) {
      out = {StateByte()};
      return true;
    });
    return view->gameObject();
  });
}

void NetIndicator::Awake() {
  if (!instance_) instance_ = this;
  if (!_view) _view = GetComponent<NetView>();
  engine::Ref<NetIndicator> self = this;
  subscription_ = VoyageProgress::OnChanged.Subscribe([self] {
    NetIndicator* i = self.Get();
    // A text set while the bar is hidden waits for the next OnChanged with the bar shown.
    // sentText_ starts at -2, outside the range OnCall accepts, so the first valid id counts as
    // new.
    if (i && i->_view && i->_view->IsMine() && VoyageProgress::shown && VoyageProgress::textId != i->sentText_)
      i->SetText(VoyageProgress::textId);
  });
}

void NetIndicator::OnDestroy() {
  VoyageProgress::OnChanged.Unsubscribe(subscription_);
  if (instance_.Get() == this) instance_ = nullptr;
  if (_view && Network::HasClient()) Network::Client().ClearStreamWriter(_view->ViewId());
}

void NetIndicator::SetText(int textId) {
  // Recorded before the call, so further OnChanged events with the same id send nothing.
  sentText_ = textId;
  if (!_view || !Network::HasClient()) return;
  Network::Client().Rpc(_view->ViewId(), kTextMethod, engine::ERpcTarget::OthersBuffered, {int32_t(textId)});
}

void NetIndicator::OnCall(const engine::NetRpcCall& call) {
  if (call.method != kTextMethod) return;
  const int32_t* id = call.args.size() == 1 ? call.args[0].Get<int32_t>() : nullptr;
  // Offline mode accepts the call whatever its sender number.
  bool master = Network::HasClient() && (Network::Client().OfflineMode() || call.senderActor == MasterActor());
  if (!id || !master || *id < -1 || *id > 1000) {
    PeerDrops::Drop("an objective text that is not the master's or out of range");
    return;
  }
  VoyageProgress::textId = *id;
  VoyageProgress::OnChanged.Invoke();
}

}  // namespace spacetd
