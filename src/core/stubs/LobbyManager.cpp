// LobbyManager stand-in.
#include "core/stubs/LobbyManager.h"

#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"

namespace spacetd {

engine::Ref<LobbyManager> LobbyManager::instance_;
engine::Ref<ZWeapon> LobbyManager::SelectedWeapon;
engine::Ref<UpgradeTurret> LobbyManager::SelectedTurret;
std::vector<engine::Ref<UpgradeTurret>> LobbyManager::PlayerTurrets;
ELobbyMode LobbyManager::LobbyMode = ELobbyMode::None;
float LobbyManager::ScoresMultiplier = 1;
engine::Ref<NetController> NetController::instance_;

}  // namespace spacetd
