// SyncGates.
#include "multiplayer/SyncGates.h"

#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "multiplayer/WarpGate.h"
#include "platform/engine/Log.h"

namespace spacetd {

void SyncGates::Awake() {
  listGates.clear();
  if (LobbyManager* hub = LobbyManager::Instance()) listGates = hub->ListGates;
  arrayHealth.assign(listGates.size(), 0);
}

void SyncGates::OnDestroy() {
  if (viewId && Network::HasClient()) Network::Client().ClearStreamWriter(viewId);
}

const std::vector<uint8_t>& SyncGates::Write() {
  for (size_t i = 0; i < listGates.size(); ++i) {
    WarpGate* gate = listGates[i].Get();
    arrayHealth[i] = gate ? gate->PercentHealth() : 0;
  }
  return arrayHealth;
}

bool SyncGates::Read(std::span<const uint8_t> bytes) {
  if (bytes.size() != listGates.size()) return false;
  for (uint8_t percent : bytes)
    if (percent > 100) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    arrayHealth[i] = bytes[i];
    if (WarpGate* gate = listGates[i].Get()) gate->Sync(bytes[i]);
  }
  return true;
}

void SyncGates::RegisterTemplate() {
  Network::RegisterTemplate(kTemplate, [](const engine::NetViewInfo& info) -> engine::GameObject* {
    engine::GameObject* object = engine::GameObject::Create(kTemplate);
    auto* netView = object->AddComponent<NetView>();
    netView->info = info;
    auto* gates = object->AddComponent<SyncGates>();
    gates->view = netView;
    gates->viewId = info.viewId;
    engine::Ref<SyncGates> owner = gates;
    netView->onStream = [owner](const engine::NetStreamMessage& message) {
      SyncGates* g = owner.Get();
      if (!g || !Network::StreamFromController(message)) return;
      if (!g->Read(message.bytes))
        PeerDrops::Drop("a gate message", std::to_string(message.bytes.size()) + " bytes for " +
                                               std::to_string(g->listGates.size()) + " gates");
    };
    if (Network::Client().IsMine(info.viewId))
      Network::Client().SetStreamWriter(info.viewId, engine::EStreamDelivery::UnreliableSequenced,
                                        [owner](std::vector<uint8_t>& out) {
                                          SyncGates* g = owner.Get();
                                          if (!g) return false;
                                          out = g->Write();
                                          return true;
                                        });
    return object;
  });
}

}  // namespace spacetd
