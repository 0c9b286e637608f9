// The switch between the ship view and a turret's view: who aims the turret, which camera drives
// the rig, and the half-second glide of the rig from one pose to the other. A new switch stops
// the glide of the one before, so two never move the rig at once.
#include <algorithm>

#include "campaign2/BotPriority.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/PowerWidget.h"
#include "campaign2/SmartBot.h"
#include "rounds/PlayerController.h"
#include "core/CursorManager.h"
#include "core/PlayerStats.h"
#include "core/RotateCamera.h"
#include "core/SmartCamera.h"
#include "frontend/SettingsFlat.h"
#include "core/SoundManager.h"
#include "core/Timer.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "multiplayer/LobbyManager.h"

namespace spacetd {

namespace {
// A turret may carry several bots, and all of them are switched together, so none keeps aiming
// against the player.
void SetBot(UpgradeTurret& turret, bool on) {
  for (SmartBot* bot : turret.GetComponents<SmartBot>()) bot->SetEnabled(on);
}
void EnableComponent(const engine::Ref<engine::Component>& component, bool on) {
  if (engine::Component* own = component.Get()) own->SetEnabled(on);
}
void ShowObject(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* own = object.Get()) own->SetActive(on);
}
// A scale of 0 makes the area vanish while its object stays active; 1 brings it back.
void ScaleArea(const engine::Ref<engine::Transform>& area, float scale) {
  if (engine::Transform* own = area.Get()) own->SetLocalScale(engine::Vector3(scale, scale, scale));
}
}  // namespace

// The hand-aimed turret counts into a record of its own while the player aims it.
void Campaign2::TakeHandStats(UpgradeTurret& turret) {
  ZWeapon* weapon = turret.Weapon();
  if (!weapon) return;
  // The weapon and the campaign hold the same record, and ReturnHandStats recognises it by that
  // shared pointer. A turret without a weapon gets no record.
  handStats_ = std::make_shared<PlayerStats>();
  weapon->playerStats = handStats_;
}

// Merges the hand-aimed counts into the campaign's record and then drops the hand record, so a
// repeated call adds nothing: 20 hand shots on top of 100 give 120 once. A null turret skips the
// weapon but still merges the counts.
void Campaign2::ReturnHandStats(UpgradeTurret* turret) {
  if (ZWeapon* weapon = turret ? turret->Weapon() : nullptr; weapon && weapon->playerStats == handStats_)
    weapon->playerStats = playerStats_;
  if (handStats_ && playerStats_) {
    playerStats_->shots += handStats_->shots;
    playerStats_->ammoHits += handStats_->ammoHits;
    playerStats_->laserHits += handStats_->laserHits;
  }
  handStats_.reset();
}

// Records the rig's pose a single time, before the first glide to a turret. A later recording
// could catch a turret pose or one halfway through a glide. CamAnimation falls back on these
// values when the ship camera is no RotateCamera.
void Campaign2::RememberShipPose() {
  if (shipPoseKnown_) return;
  engine::Transform* rotation = cameraRotation.Get();
  engine::Transform* distance = cameraDistance.Get();
  if (!rotation || !distance) return;
  shipPoseKnown_ = true;
  shipRotation_ = rotation->localRotation();
  shipDistance_ = distance->localPosition();
  shipLens_ = distance->localRotation();
}

// Mode and selection are set before the glide starts, because CamAnimation reads CameraMode to
// choose its direction. The handover of the turret from bot to player happens in that routine.
void Campaign2::SetTurretCamera(UpgradeTurret* turret) {
  if (!turret) return;
  RememberShipPose();
  CameraMode = ECameraMode::Turret;
  SelectedTurret = turret;
  OnCloseAll.Invoke();
  ModuleController* own = ship.Get();
  if (own) own->HideEditMode();
  FilterButtons(Mode, CameraMode, own ? own->WidgetType : EWidgetType::Turret);
  ShowObject(aimCursor, true);
  StopRoutine(camAnimation_);
  camAnimation_ = StartRoutine(CamAnimation(turret));
}

void Campaign2::StopTurretCamera(bool playSound) {
  if (playSound)
    if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  CameraMode = ECameraMode::Ship;
  // Kept before the selection is cleared, since the handover below still needs the turret. If
  // nothing was selected, the turret the player was controlling is used instead.
  UpgradeTurret* previous = SelectedTurret.Get();
  SelectedTurret = nullptr;
  ShowObject(aimCursor, false);
  OnCloseAll.Invoke();
  ModuleController* own = ship.Get();
  if (own) {
    if (Mode == ECampaignMode::Warp)
      own->ShowEditMode();
    else
      own->ShowEditMode(EWidgetType::Turret);
  }
  FilterButtons(Mode, CameraMode, own ? own->WidgetType : EWidgetType::Turret);
  // The turret goes back to its bot now, not at the end of the glide.
  if (UpgradeTurret* current = previous ? previous : PlayerController::currentTurret.Get()) {
    // Fire stops before the bot is switched back on, so it takes over a weapon at rest.
    if (ZWeapon* weapon = current->Weapon(); weapon && weapon->IsShooting()) weapon->Shoot(false);
    ReturnHandStats(current);
    PlayerController::IsShooting = false;
    if (ZTurretSystem* tracking = current->TurretSystem()) tracking->track = TTrack::net;
    SetBot(*current, true);
  }
  PlayerController::currentTurret = nullptr;
  StopRoutine(camAnimation_);
  camAnimation_ = StartRoutine(CamAnimation(nullptr));
}

// The coroutine owns its copy of the reference, and a turret that no longer exists reads as null
// and takes the ship branch. The setup runs once, then the glide advances one step per frame. If
// any part of the rig is missing, neither turret nor camera is touched.
engine::Routine Campaign2::CamAnimation(engine::Ref<UpgradeTurret> turret) {
  engine::Transform* position = cameraPosition.Get();
  engine::Transform* rotation = cameraRotation.Get();
  engine::Transform* distance = cameraDistance.Get();
  if (!position || !rotation || !distance) co_return;
  engine::Quaternion rotationTarget = engine::Quat::Identity;
  engine::Quaternion lensTarget = engine::Quat::Identity;
  engine::Vector3 positionTarget{0, 0, 0}, distanceTarget{0, 0, 0};
  UpgradeTurret* aimed = turret.Get();
  // The orbit camera is off during the glide so that it does not move the rig as well. It comes
  // back after a glide to the ship and stays off in a turret's view.
  EnableComponent(shipCamera, false);
  if (CameraMode == ECameraMode::Turret && aimed) {
    SetBot(*aimed, false);
    // On a direct change from one turret to another, the first one's counts are merged before
    // TakeHandStats puts a new record in place.
    if (handStats_) ReturnHandStats(PlayerController::currentTurret.Get());
    PlayerController::currentTurret = aimed;
    TakeHandStats(*aimed);
    ZTurretSystem* tracking = aimed->TurretSystem();
    // Tracking stays off while the camera glides; the mode that follows the player's aim is set
    // after the last step.
    if (tracking) tracking->track = TTrack::off;
    ZWeapon* weapon = aimed->Weapon();
    if (tracking && tracking->dummyBarrel) PlayerController::ShooterTransform = tracking->dummyBarrel.Get();
    PlayerController::AmmoSpeed = weapon ? weapon->GetPredictSpeed() : 100;
    SmartCamera::aimPredict = true;
    // First person where the options ask for it and the turret has an eye point.
    engine::Transform* eye = tracking ? tracking->fpsCamera.Get() : nullptr;
    engine::Transform* spot = aimed->transform()->parent();
    firstPersonView_ = SettingsFlat::FPS && eye && spot;
    SmartCamera::UseThirdView = !firstPersonView_;
    LobbyManager::SelectedWeapon = weapon;
    EnableComponent(heatUpdater, true);
    if (engine::Component* heat = heatUpdater.Get()) heat->gameObject()->SetActive(true);
    if (firstPersonView_) {
      // The eye's pose relative to the spot the rig hangs from.
      engine::Quaternion toSpot = engine::Quat::Inverse(spot->rotation());
      rotationTarget = toSpot * eye->rotation();
      positionTarget = toSpot * (eye->position() - aimed->transform()->position());
      distanceTarget = {0, 0, 0};
    } else {
      positionTarget = engine::Vec3::Up * turretCameraHeight;
      distanceTarget = engine::Vec3::Back * turretCameraDistance;
    }
    turretViewRotation = rotationTarget;
    // The targets are local to the spot, so the rig is attached to it before the glide begins.
    position->SetParent(aimed->transform()->parent(), true);
    // A power factor below 1 does not weaken the hand-aimed weapon: 0.8 becomes 1, while 1.5 stays
    // 1.5.
    if (weapon)
      if (PowerWidget* power = powerWidget.Get()) weapon->DamageFactor = std::max(power->DamageFactor, 1.0f);
  } else {
    if (ModuleController* own = ship.Get()) PlayerController::ShooterTransform = own->transform();
    PlayerController::AmmoSpeed = 100;
    SmartCamera::aimPredict = false;
    firstPersonView_ = false;
    LobbyManager::SelectedWeapon = nullptr;
    ScaleArea(predictArea, 0);
    if (engine::Component* heat = heatUpdater.Get()) heat->gameObject()->SetActive(false);
    // The remembered pose is the fallback; a RotateCamera replaces rotation, distance and position
    // below, but not the lens rotation.
    rotationTarget = shipRotation_;
    distanceTarget = shipDistance_;
    lensTarget = shipLens_;
    positionTarget = shipRigPosition_;
    // Back to where the orbit camera wants to be: its slide along the ship, its turn and zoom.
    if (auto* orbit = dynamic_cast<RotateCamera*>(shipCamera.Get())) {
      rotationTarget = orbit->DesiredRotation();
      distanceTarget = orbit->DesiredDistance();
      positionTarget = orbit->SlidePosition();
    }
    ModuleController* own = ship.Get();
    position->SetParent(own ? own->transform() : nullptr, true);
  }
  Timer timer;
  timer.Activate(kCameraSwitchTime);
  while (timer.IsActive()) {
    // Each step starts from the current pose, not the first one, so it closes the fraction p of
    // what is left. Steps at 0.25 and 0.5 leave 0.75 x 0.5 = 0.375 of the way, which makes the
    // motion ease in.
    float p = std::clamp(timer.Progress(), 0.0f, 1.0f);
    position->SetLocalPosition(engine::Vec3::Lerp(position->localPosition(), positionTarget, p));
    position->SetLocalRotation(engine::Quat::Slerp(position->localRotation(), engine::Quat::Identity, p));
    rotation->SetLocalRotation(engine::Quat::Slerp(rotation->localRotation(), rotationTarget, p));
    distance->SetLocalPosition(engine::Vec3::Lerp(distance->localPosition(), distanceTarget, p));
    distance->SetLocalRotation(engine::Quat::Slerp(distance->localRotation(), lensTarget, p));
    co_await engine::Wait::EndOfFrame();
  }
  // The loop may end before a step with p at 1, so the exact pose is written once more.
  position->SetLocalPosition(positionTarget);
  position->SetLocalRotation(engine::Quat::Identity);
  rotation->SetLocalRotation(rotationTarget);
  distance->SetLocalPosition(distanceTarget);
  distance->SetLocalRotation(lensTarget);
  if (CameraMode == ECameraMode::Turret) {
    // The turret may have gone during the glide, hence the fresh lookup. First person tracks by
    // net, third person by camera.
    if (UpgradeTurret* current = PlayerController::currentTurret.Get())
      if (ZTurretSystem* tracking = current->TurretSystem())
        tracking->track = firstPersonView_ ? TTrack::net : TTrack::camera;
    ScaleArea(predictArea, 1);
    if (CursorManager* cursors = CursorManager::GetInstance()) cursors->UpdatePredicts();
  } else {
    EnableComponent(shipCamera, true);
  }
}

}  // namespace spacetd
