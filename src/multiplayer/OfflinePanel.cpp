// OfflinePanel: why the lobby is offline, and a way to try again.
#include "multiplayer/OfflinePanel.h"

#include "core/SoundManager.h"
#include "multiplayer/NetLoader.h"
#include "multiplayer/Network.h"

namespace spacetd {

void OfflinePanel::Retry() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  if (NetLoader* own = loader.Get()) own->RetryConnection();
}

void OfflinePanel::Update() {
  engine::GameObject* shown = panel.Get();
  if (!shown) return;
  const bool offline = Network::HasClient() && Network::Client().OfflineMode();
  if (shown->activeSelf() != offline) shown->SetActive(offline);
}

}  // namespace spacetd
