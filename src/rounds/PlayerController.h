// PlayerController: the scene hub of the first campaign and survival. It owns the station, the
// three turret slots and their turrets, the selected slot with its weapon and tracking, the
// enemy aim points, the camera anchor, the turret inventory and the best round results; it runs
// the scene's start-up and loads a saved game into the scene.
//
// It also holds, in process-wide statics, the economy and score state that every mode reads and
// writes (PlayerEconomy) and the turret selection the combat core reads (BattleHub); these
// outlive scene changes.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/BattleHub.h"
#include "core/PlayerEconomy.h"
#include "core/SaveRecord.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"

namespace spacetd {

class CampaignState;
class CursorManager;
class DreamloScores;
class Notifier;
class PlayerState;
class PredictCursorUI;
class RoundScores;
class SmartCamera;
class Station;
class StationSetup;
class UpgradeTurret;
class ZTurretSystem;
class TransitionWindow;
class TurretState;
class ZWeapon;
class RoundStat;

class PlayerController : public BattleHub, public PlayerEconomy {
  ENGINE_COMPONENT(PlayerController)
 public:
  /// Owned turrets, mounted (slot id 1..3) or not (0); none until first used.
  static RecordList<TurretState> inventory;
  /// Best round results per first-campaign level; none until the first is recorded.
  static RecordList<CampaignState> campaignStates;

  static PlayerController* instance() { return static_cast<PlayerController*>(Hub()); }
  /// The scene's hub, found and started up on first use.
  static PlayerController* GetInstance() { return static_cast<PlayerController*>(FindHub()); }

  // [SECTION] The scene (the station, its model and the enemy aim points are the BattleHub's)
  /// Three children: the slot transforms 0, 1, 2.
  engine::Ref<engine::Transform> turretSlots;
  /// The catalogue name of the turret mounted in slot 1 at start-up; empty for none.
  std::string startTurret;
  engine::Ref<SmartCamera> smartCamera;
  engine::Ref<engine::Transform> cameraPosition;  ///< the camera anchor
  float camHeight = 2;
  std::shared_ptr<engine::Material> defaultSkybox;
  engine::Color defaultWarpColor = engine::Color::white;
  /// Shows the level's start message when the scene starts at a level's first round.
  engine::Ref<TransitionWindow> transition;
  engine::Ref<DreamloScores> Dreamlo;
  bool alwaysShowNewItems = false;

  engine::Ref<ZWeapon> weapon;
  engine::Ref<ZTurretSystem> turretSystem;
  engine::Ref<CursorManager> cursorManager;

  // [SECTION] Start-up and the station
  void Init() override;
  void InitTurret();
  void InitStation();
  void UpdateTurretPositions();
  void MountStation(engine::GameObject* stationTemplate);
  engine::Transform* Slot(int index) const;

  // [SECTION] Slots and selection
  /// Selects the slot; a slot without a turret gives a selection without a weapon.
  void SelectTurret(int index);
  void SwitchTurret();
  void SetWeapon(ZWeapon* selected);
  void MountTurret(int index, UpgradeTurret* turretTemplate);
  void UnmountTurret(int index);
  void DestroyTurret(int index);
  /// Starts or stops firing the selected weapon.
  void DoShoot(bool fire) override;

  // [SECTION] Inventory
  void InitInventory();
  void UpdateInventory();
  void InventoryAddNew(int index, UpgradeTurret* turret);
  void InventoryMount(int index, TurretState& entry);
  void InventorySell() {}

  // [SECTION] Best round results
  static CampaignState* GetCampaignState(int levelIndex);
  static spacetd::RoundScores* GetRoundScores(int levelIndex, int roundIndex);
  /// Keeps the round's best: an equal or higher score replaces the stored one.
  static void UpdateRoundScores(int levelIndex, int roundIndex, const RoundStat& stat);
  static bool IsCampaignStarted(int levelIndex) { (void)levelIndex; return false; }
  static bool IsCampaignFinished(int levelIndex) { (void)levelIndex; return false; }
  static void SetCampaignStarted(int levelIndex) { (void)levelIndex; }
  static void SetCampaignFinished(int levelIndex) { (void)levelIndex; }
  static void InitDevStuff() {}

  // [SECTION] Saves and restarts
  void LoadState(PlayerState& state);
  /// Shows the unlock notice when there is something new.
  bool CheckAndNotify(bool justLoaded);
  void Restart();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SelectNothing(int index);
  void SelectSurvivalProfile(const PlayerState& state);
  void LoadProgress(PlayerState& state);
  void LoadTurrets(PlayerState& state);
  void PlaceCameraOnSlot(int index);
  void ApplyCameraEnvironment();
  void InitLeaderboard();
  int FirstOccupiedSlot() const;

  bool initiated_ = false;
};

}  // namespace spacetd
