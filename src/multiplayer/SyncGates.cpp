// SyncGates.
#include "multiplayer/SyncGates.h"

#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "multiplayer/WarpGate.h"
#include "platform/engine/Log.h"

namespace spacetd {

// Carries gate health between peers by position alone: byte i belongs to the i-th gate of the list
// copied here from the hub, so every peer needs the same gates in the same order. Awake sizes
// arrayHealth to that list once, and Write and Read both index the two together. Without a hub
// both stay empty.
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
    // A gate that no longer exists keeps its slot and goes out as 0, so the bytes after it still
    // match their gates.
    arrayHealth[i] = gate ? gate->PercentHealth() : 0;
  }
  return arrayHealth;
}

bool SyncGates::Read(std::span<const uint8_t> bytes) {
  if (bytes.size() != listGates.size()) return false;
  // All bytes are checked before any is applied: with 50, 0, 120 a single pass would kill the
  // second gate and only then refuse the message.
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
    NetView* netView = Network::CreateViewObject(info, kTemplate);
    auto* gates = netView->gameObject()->AddComponent<SyncGates>();
    gates->view = netView;
    gates->viewId = info.viewId;
    // Both stream handlers capture this Ref and look it up on each call, so once the carrier is
    // gone the reader ignores messages and the writer returns false.
    engine::Ref<SyncGates> owner = gates;
    Network::ReadControlledStream(*netView, "a gate message", [owner](const engine::NetStreamMessage& message) {
      SyncGates* g = owner.Get();
      if (g && !g->Read(message.bytes))
        PeerDrops::Drop("a malformed gate message",
                        std::to_string(message.bytes.size()) + " bytes for " + std::to_string(g->listGates.size()) + " gates");
    });
    Network::WriteStreamIfMine(info.viewId, [owner](std::vector<uint8_t>& out) {
      SyncGates* g = owner.Get();
      if (!g) return false;
      out = g->Write();
      return true;
    });
    netView->gameObject()->SetActive(true);
    return netView->gameObject();
  });
}

}  // namespace spacetd
