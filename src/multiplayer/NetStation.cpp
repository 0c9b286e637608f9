// NetStation.
#include "multiplayer/NetStation.h"

#include <cmath>
#include <algorithm>
#include <limits>

#include "core/Station.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "platform/serial/ByteReader.h"
#include "platform/engine/Log.h"
#include "platform/serial/ByteWriter.h"

namespace spacetd {

// Keeps one shared station in step between peers along two separate paths. Health flows one way:
// the controlling peer's stream writer sends the truncated value, and the readers pass it through
// ReadHealth to ApplyHealth. Upgrades go through a buffered call: Upgrade only sends it, and the
// level changes when the call arrives and reaches ApplyUpgrade, on the sender as well.
// RegisterTemplate joins both paths to the network view when the station object is created.
engine::Event<> NetStation::OnStationUpgrade;

namespace {

const UpgradeAttr* Attribute(const Station& station, uint8_t upgradeId) {
  if (upgradeId == Station::kHullUpgradeId) return &station.hull;
  if (upgradeId == Station::kRepairUpgradeId) return &station.repair;
  return nullptr;
}

int32_t Truncated(float health) {
  // The negated test also sends NaN to 0, since a comparison with NaN is false.
  if (!(health > 0)) return 0;
  // As a float the int32 maximum rounds up to 2147483648, so >= catches every value too large for
  // the cast below, which would be undefined behaviour.
  if (health >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(health);
}

}  // namespace

void NetStation::Awake() {
  // The first station to wake becomes the instance, and OnDestroy clears it only while it still
  // points at the object being destroyed.
  if (!instance_) instance_ = this;
  if (!View) View = GetComponent<NetView>();
  if (LobbyManager* hub = LobbyManager::Instance()) station = hub->station;
  if (Station* body = station.Get()) body->ResetUpgrades();
}

void NetStation::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
  if (viewId && Network::HasClient()) Network::Client().ClearStreamWriter(viewId);
}

bool NetStation::Upgrade(uint8_t upgradeId) {
  NetStation* net = Instance();
  Station* body = net ? net->station.Get() : nullptr;
  const UpgradeAttr* attribute = body ? Attribute(*body, upgradeId) : nullptr;
  if (!attribute || !attribute->isEnabled || attribute->HasMaxLevel() || !Network::HasClient()) return false;
  return Network::Client().Rpc(net->viewId, kUpgradeMethod, engine::ERpcTarget::AllBuffered, {upgradeId});
}

std::vector<uint8_t> NetStation::WriteHealth(float health) {
  engine::ByteWriter out;
  out.WriteI32(Truncated(health));
  return out.Take();
}

std::optional<int32_t> NetStation::ReadHealth(std::span<const uint8_t> bytes) {
  if (bytes.size() != 4) return std::nullopt;
  engine::ByteReader in(bytes);
  int32_t health = in.ReadI32();
  if (health < 0) return std::nullopt;
  return health;
}

void NetStation::ApplyHealth(int32_t health) {
  stationHealth = health;
  Station* body = station.Get();
  // Whole values are compared, so a station at 57.9 that receives 57 keeps its fraction.
  if (!body || Truncated(body->CurrentHealth()) == health) return;
  // Setting the health never kills: a client's station dies only with the master's.
  body->SetHealth(std::min(static_cast<float>(health), body->MaxHealth()));
}

void NetStation::ApplyUpgrade(uint8_t upgradeId) {
  Station* body = station.Get();
  const UpgradeAttr* attribute = body ? Attribute(*body, upgradeId) : nullptr;
  // The level is tested again on arrival, because two players can both send the last upgrade
  // before either call is applied.
  if (!attribute || attribute->HasMaxLevel()) {
    PeerDrops::Drop("a station upgrade that cannot apply", "id " + std::to_string(upgradeId));
  } else {
    body->ApplyNet(upgradeId);
  }
  UpdateUI();
}

void NetStation::RegisterTemplate() {
  Network::RegisterTemplate(kTemplate, [](const engine::NetViewInfo& info) -> engine::GameObject* {
    if (Instance()) {
      engine::Log::Warning("match: a second station object was ignored");
      return nullptr;
    }
    NetView* netView = Network::CreateViewObject(info, kTemplate);
    auto* net = netView->gameObject()->AddComponent<NetStation>();
    net->View = netView;
    net->viewId = info.viewId;
    // The callbacks hold a Ref and look it up each time, so one that runs after the station is
    // gone does nothing.
    engine::Ref<NetStation> owner = net;
    netView->onRpc = [owner](const engine::NetRpcCall& call) {
      NetStation* n = owner.Get();
      if (!n || call.method != kUpgradeMethod) return;
      const uint8_t* id = call.args.size() == 1 ? call.args[0].Get<uint8_t>() : nullptr;
      if (!id) {
        PeerDrops::Drop("a malformed station upgrade");
        return;
      }
      n->ApplyUpgrade(*id);
    };
    Network::ReadControlledStream(*netView, "a station health", [owner](const engine::NetStreamMessage& message) {
      NetStation* n = owner.Get();
      if (!n) return;
      std::optional<int32_t> health = ReadHealth(message.bytes);
      if (!health) {
        PeerDrops::Drop("a malformed station health", std::to_string(message.bytes.size()) + " bytes");
        return;
      }
      n->ApplyHealth(*health);
    });
    Network::WriteStreamIfMine(info.viewId, [owner](std::vector<uint8_t>& out) {
      NetStation* n = owner.Get();
      Station* body = n ? n->station.Get() : nullptr;
      if (!body) return false;
      out = WriteHealth(body->CurrentHealth());
      return true;
    });
    // Activation comes last, once the view, its id and the callbacks are in place.
    netView->gameObject()->SetActive(true);
    return netView->gameObject();
  });
}

}  // namespace spacetd
