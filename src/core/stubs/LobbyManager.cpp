// LobbyManager stand-in.
#include "core/stubs/LobbyManager.h"

#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "platform/math/Random.h"

namespace spacetd {

// Defines the match hub's shared state and keeps a single hub registered. Awake claims the
// instance slot or destroys the newcomer's object, and OnDestroy frees the slot.
engine::Ref<LobbyManager> LobbyManager::instance_;
engine::Ref<ZWeapon> LobbyManager::SelectedWeapon;
engine::Ref<UpgradeTurret> LobbyManager::SelectedTurret;
std::vector<engine::Ref<UpgradeTurret>> LobbyManager::PlayerTurrets;
ELobbyMode LobbyManager::LobbyMode = ELobbyMode::None;
float LobbyManager::ScoresMultiplier = 1;
std::vector<engine::Ref<engine::Transform>> LobbyManager::EnemyTargets;
std::vector<engine::Ref<engine::Transform>> LobbyManager::AllSpots;
engine::Ref<NetController> NetController::instance_;

void LobbyManager::Awake() {
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void LobbyManager::OnDestroy() {
  // A rejected duplicate also ends up here; the comparison keeps it from clearing the slot of the
  // hub that is still registered.
  if (instance_.Get() == this) instance_ = nullptr;
}

void LobbyManager::GiveBotPleasure(int creditsMin, int creditsMax, int crystalsMin, int crystalsMax) {
  for (const auto& entry : bots) {
    IneBot* bot = entry.Get();
    // Entries whose bot is gone are skipped. Each remaining bot gets its own draw of credits and
    // crystals.
    if (!bot) continue;
    bot->Credits += engine::Random::Range(creditsMin, creditsMax);
    bot->Crystals += engine::Random::Range(crystalsMin, crystalsMax);
  }
}

}  // namespace spacetd
