// PlayerController: the scene hub of the first campaign and survival. It owns the station, the
// three turret slots and their turrets, the selected slot with its weapon and tracking, the
// enemy aim points, the camera anchor, the turret inventory and the best round results; it runs
// the scene's start-up and loads a saved game into the scene.
//
// It also holds, in process-wide statics, the economy and score state that every mode reads and
// writes; these outlive scene changes.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frontend/SaveRecord.h"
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

class PlayerController : public engine::Component {
  ENGINE_COMPONENT(PlayerController)
 public:
  static constexpr int kSlotCount = 3;
  static constexpr const char* kDefaultNickName = "Commander";

  // [SECTION] The economy, process-wide
  static int Credits;
  static int Crystals;
  static int Scores;       ///< total score of the game
  static int RoundScores;  ///< score of the current round
  static int RoundCredits;
  static int RoundCrystals;
  static int GoldMultiplier;
  static float RoundStartTime;
  static int ShipsDestroyed;  ///< enemy ships killed this round
  static int AmmoShots;       ///< shots fired this round
  static int AmmoHits;        ///< player projectiles that hit this round
  static float LaserHits;     ///< laser hit credit this round
  static std::string NickName;
  static std::string DefaultNickName;
  static std::string Player_ID;
  static std::string firstVersion;
  static std::shared_ptr<Notifier> notifier;
  static bool DevNotify;
  /// The fire button is held.
  static bool IsShooting;
  /// The lead marker under the aim cursor.
  static engine::Ref<PredictCursorUI> aimCursor;
  /// The selected weapon's lead speed; 0 means no lead.
  static float AmmoSpeed;
  /// The selected turret's barrel, from which leads are computed.
  static engine::Ref<engine::Transform> ShooterTransform;
  static std::array<engine::Ref<UpgradeTurret>, kSlotCount> turretArray;
  static int currentIndex;
  static engine::Ref<UpgradeTurret> currentTurret;
  /// Owned turrets, mounted (slot id 1..3) or not (0); none until first used.
  static RecordList<TurretState> inventory;
  /// Best round results per first-campaign level; none until the first is recorded.
  static RecordList<CampaignState> campaignStates;

  static PlayerController* instance() { return instance_.Get(); }
  /// The scene's hub, found and started up on first use.
  static PlayerController* GetInstance();
  /// (laser hits + hits) / shots; 0 without shots.
  static float Accuracy();
  /// Changes the lead speed, but never gives a lead to a weapon that has none.
  static void UpdateAmmoSpeed(float speed);
  static bool IsPointerOverUIObject(const engine::Vector2& screenPosition);

  // [SECTION] The scene
  engine::Ref<Station> station;
  engine::Ref<StationSetup> stationSetup;
  /// Three children: the slot transforms 0, 1, 2.
  engine::Ref<engine::Transform> turretSlots;
  /// The enemy aim points "Target 1".."Target 3", 3 units below the slots.
  std::vector<engine::Ref<engine::Transform>> listEnemyTargets;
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
  void Init();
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
  void DoShoot(bool fire);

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
  static engine::Ref<PlayerController> instance_;
};

}  // namespace spacetd
