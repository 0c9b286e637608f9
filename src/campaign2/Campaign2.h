// Campaign2: the second campaign's scene controller (build scene 3). The player's modular ship
// alternates between warp (editing, buying, splitting power) and battle (one round of waves). The
// controller owns the campaign's statics and the event hub through which every part of the scene
// learns that a round starts or ends, a round was selected, or a state is saved or applied; it
// runs the start-up in one fixed order (which fixes the order in which the events reach their
// handlers), the round flow with its two autosaves, the progression from round to round and
// chapter to chapter, defeat and restart, and the conversion between the live game and a save.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "campaign2/C2Part.h"
#include "campaign2/C2Profile.h"
#include "campaign2/Campaign2Types.h"
#include "core/Campaign2Hub.h"
#include "core/TurretState2.h"
#include "frontend/CampaignState.h"
#include "frontend/SaveSystem2.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class DreamloScores;
class AiSettings;
class ColorWidget;
class HeatWidget;
class Hyperdrive;
class ModuleWidget;
class UIModulesHealth;
class UIWidget;
class ModuleController;
class PlayerStats;
class PowerWidget;
class RepairWidget;
class ShipModule;
class UpgradeTurret;

class Campaign2 : public Campaign2Hub {
  ENGINE_COMPONENT(Campaign2)
 public:
  static constexpr const char* kBeforeStart = "Before start";
  static constexpr const char* kAfterFinish = "After finish";
  static constexpr int kStartCredits = 10000;
  static constexpr int kStartCrystals = 2000;

  // [SECTION] Statics
  /// The controller of the running scene; null outside the second campaign.
  static Campaign2* Instance() { return static_cast<Campaign2*>(Campaign2Hub::Instance()); }
  /// A save handed over by the front end, applied at the end of start-up and then cleared.
  static inline tavro::CampaignStatePtr& LoadedState = SaveSystem2::LoadedState;
  /// When set before the scene starts, start-up selects this chapter instead of the first.
  static C2Profile* InitialCampaign;

  // [SECTION] Events, delivered in subscription order
  static engine::Event<> OnCloseAll;
  static engine::Event<> OnStart;
  static engine::Event<EEndType> OnEnd;
  static engine::Event<C2Profile*, int> OnRoundSet;
  static engine::Event<tavro::CampaignState&> OnSave;
  static engine::Event<tavro::CampaignState&> OnLoad;
  static engine::Event<> OnLoaded;

  // [SECTION] State
  ECampaignMode Mode = ECampaignMode::Warp;
  ECameraMode CameraMode = ECameraMode::Ship;
  bool showButtonModules = true;
  std::vector<C2Profile*> listCampaigns;
  C2Profile* selectedCampaign = nullptr;
  int selectedRound = 0;
  std::shared_ptr<std::vector<TurretState2Ptr>> inventory;
  engine::Ref<UpgradeTurret> SelectedTurret;
  tavro::CampaignStatePtr lastState;
  /// The last music layer chosen (0 battle, 1 calm, 2 window).
  int musicLayer = 1;

  // [SECTION] The scene's parts
  engine::Ref<ModuleController> ship;
  engine::Ref<PowerWidget> powerWidget;
  engine::Ref<RepairWidget> repairWidget;
  engine::Ref<ColorWidget> colorWidget;
  engine::Ref<Hyperdrive> hyperdrive;
  engine::Ref<C2Part> roundDirector;
  engine::Ref<C2Part> resultsWindow;
  engine::Ref<C2Part> defeatWindow;
  engine::Ref<HeatWidget> heatWidget;
  engine::Ref<UIModulesHealth> modulesHealth;
  engine::Ref<UIWidget> spotMenu;
  engine::Ref<AiSettings> aiSettings;
  engine::Ref<ModuleWidget> moduleWidget;
  /// The scene's leaderboard client: set up (and the ban check run) at start.
  engine::Ref<DreamloScores> scores;
  engine::Ref<engine::GameObject> environment;
  engine::Ref<engine::GameObject> starField;

  // [SECTION] HUD
  engine::Ref<engine::GameObject> buttonTurretMode, buttonAiMode, buttonPowerMode, buttonModuleMode, buttonPaletteMode;
  engine::Ref<engine::GameObject> buttonScreenshotMode, buttonWarp, buttonFire, buttonSwitch, heatBars;
  engine::Ref<engine::GameObject> scoreCounter, resourceCounter, roundInfoObject;
  engine::Ref<engine::GameObject> textRoundName;
  std::vector<engine::Ref<engine::GameObject>> listScaled;
  std::vector<engine::Ref<engine::GameObject>> listDisabled;

  // [SECTION] Camera rig: the ship view orbits the ship, the turret view sits on one turret
  engine::Ref<engine::Transform> cameraPosition, cameraRotation, cameraDistance;
  /// The orbiting ship camera, disabled in the turret view and during a switch.
  engine::Ref<engine::Component> shipCamera;
  /// The aim cursor and the HUD heat bar of the turret view.
  engine::Ref<engine::GameObject> aimCursor;
  engine::Ref<engine::Component> heatUpdater;
  /// The layer of the lead markers: shown (scale 1) only once the turret view has settled.
  engine::Ref<engine::Transform> predictArea;
  /// Where the turret view looks before the player turns it (relative to the turret's spot).
  engine::Quaternion turretViewRotation = engine::Quat::Identity;
  /// The turret view is the turret's own first-person camera.
  bool FirstPersonView() const { return firstPersonView_; }
  float turretCameraHeight = 3.3f;
  float turretCameraDistance = 9;
  static constexpr float kCameraSwitchTime = 0.5f;

  /// Takes a turret over: the view moves to it in half a second and it is aimed by hand.
  void SetTurretCamera(UpgradeTurret* turret);
  /// Back to the ship view; the turret goes back to its bot at once.
  void StopTurretCamera(bool playSound);
  bool CameraSwitching() const { return IsRunning(camAnimation_); }

  // [SECTION] Reads
  PlayerStats* GetPlayerStats() const { return playerStats_.get(); }
  const std::shared_ptr<PlayerStats>& SharedPlayerStats() const { return playerStats_; }
  /// The shots and hits of the turret aimed by hand, since it was taken over (none in the ship
  /// view); they join the round's record when the turret goes back to its bot.
  const PlayerStats* HandStats() const { return handStats_.get(); }
  int Round() const { return selectedRound; }
  std::vector<TurretState2Ptr>& GetInventory() { return *inventory; }
  /// The chapter's place in listCampaigns, -1 when absent.
  int ProfileIndex(const C2Profile* profile) const;
  C2Profile* ProfileByName(const std::string& name) const;

  // [SECTION] Operations
  void SelectRound(C2Profile* profile, int round);
  void SetWarpStatus(bool skipWarpAnimation);
  /// The warp button: starts a round.
  void butWarp();
  /// Called when the round's reward was claimed: ends the round as a win and selects the next.
  void RoundCompleted();
  void InvokeDefeat();
  /// Applies the restart point, when there is one.
  void Restart() override;
  void DoAutoSave(bool isRoundFinished);
  void DoCustomSave(const std::string& name) override;
  tavro::CampaignStatePtr CreateState(const std::string& name, bool roundFinished, bool isAutosave);
  void FillState(tavro::CampaignState& state);
  void LoadState(const tavro::CampaignStatePtr& state);
  void ReadState(const tavro::CampaignState& state);
  void CloseAll() { OnCloseAll.Invoke(); }
  void FilterButtons(ECampaignMode mode, ECameraMode cameraMode, EWidgetType widgetType);
  void FullWindow(bool opened) override;
  void SetPause(bool pause);
  void InventoryAddNew(UpgradeTurret& turret);
  void SelectMusic(int layer);

  /// The flash of the warp effect: scenery swapped while the screen is white.
  void OnHyperFlash(bool inHyper);
  /// A module's health reached zero: the defeat test.
  void OnModuleDestroyed(ShipModule* module);
  /// Raised when the defeat test finds no turret left on an undamaged module.
  engine::Event<> OnDefeat;

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  static void ClearEvents();
  void SetActive(const engine::Ref<engine::GameObject>& object, bool active);
  /// The next round after a finished one: the chapter's next, or round 0 of the next chapter,
  /// or the same round again when there is neither.
  void Advance(C2Profile*& chapter, int& round) const;

  engine::Routine CamAnimation(engine::Ref<UpgradeTurret> turret);
  void RememberShipPose();

  std::shared_ptr<PlayerStats> playerStats_;
  std::shared_ptr<PlayerStats> handStats_;
  void TakeHandStats(UpgradeTurret& turret);
  void ReturnHandStats(UpgradeTurret* turret);
  engine::RoutineHandle camAnimation_;
  bool shipPoseKnown_ = false;
  bool firstPersonView_ = false;
  engine::Vector3 shipRigPosition_{0, 0, 0}, shipDistance_{0, 0, 0};
  engine::Quaternion shipRotation_ = engine::Quat::Identity, shipLens_ = engine::Quat::Identity;
  engine::Subscription flashSubscription_ = 0;
  bool defeatShown_ = false;
};

}  // namespace spacetd
