// NetModeSettings: the match scene's settings of one lobby mode (economy, HUD switches, the bot
// template) and the base of the mode's rules: the steps the match hub calls at fixed moments.
// PlainMatchSettings is the plain match: bots for free places, the scoreboard, and an end that
// the master calls.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "multiplayer/IneBot.h"
#include "multiplayer/ScriptableNetMode.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"

namespace spacetd {

class NetModeSettings : public engine::Component {
  ENGINE_COMPONENT(NetModeSettings)
 public:
  const ScriptableNetMode* netMode = nullptr;
  ELobbyMode lobbyMode = ELobbyMode::None;
  int Credits = 5000;
  int Crystals = 500;
  /// Name of the turret mounted on each player's first spot at the start.
  std::string startTurret;
  int spotsPerPlayer = 1;
  engine::Ref<IneBot> bot;
  bool shop = true;
  bool turretUpgrades = true;
  bool stationUpgrades = true;
  bool showSwitchTurret = true;
  bool inventory = true;
  bool allowSkins = true;
  bool showAuroraMap = false;
  bool showCommanders = false;
  /// The mode's sky; none keeps the scene's.
  std::shared_ptr<engine::Material> skyboxMaterial;

  virtual void UpgradeTurret(uint8_t upgradeIndex);
  virtual void UpgradeStation(uint8_t upgradeIndex);
  /// Starting money (none for a late arrival) and the mode's sky.
  virtual void Initialize();
  /// Master client only: clones of `bot` for the free places when the room allows bots.
  virtual void CheckAndActivateBots();
  virtual void PlayersAreReady();
  virtual void StartGame() {}
  virtual void Victory() {}

  /// Whether the local player arrives after the count-down ended (and is not the master).
  static bool IsLateArrival(float countdownTime);
};

class PlainMatchSettings : public NetModeSettings {
  ENGINE_COMPONENT(PlainMatchSettings)
 public:
  /// The station's spot objects, in spot order.
  engine::Ref<engine::GameObject> stationSpots;
  void Initialize() override;
  void PlayersAreReady() override;
  /// Master client only, once: every player's line is marked won and the end message sent.
  void EndMatch();
  bool ended = false;
};

}  // namespace spacetd
