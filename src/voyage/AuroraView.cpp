// AuroraView and AuroraTurretView.
#include "voyage/AuroraView.h"

#include <algorithm>

#include "core/MatchHub.h"
#include "core/SmartCamera.h"
#include "core/SoundManager.h"
#include "core/ZWeapon.h"
#include "multiplayer/Network.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "voyage/NetShipPlayer.h"
#include "voyage/PlayerShip.h"

namespace spacetd {

namespace {
// Draws a marker over each seat of the shared ship and turns taps into seat requests. AuroraView
// makes the markers once, when it is first enabled with a ship and a prefab present, and then
// shows and hides them along with itself. While enabled, a marker re-reads its seat from
// PlayerShip on four NetShipPlayer events and is placed again in LateUpdate. A tap only sends a
// request: the view closes when OnSetTurret reports the local actor in a seat.
int LocalActor() { return Network::HasClient() ? Network::Client().LocalActorNumber() : 0; }
constexpr float kPickDistance = 1000;
/// Pixels from the seat's screen point up to the marker's centre (the arrow's tip is near the seat).
constexpr float kAboveSeat = 70;
}  // namespace

// [SECTION] One marker

float AuroraTurretView::SizeAt(float distance, float sizeFactor, float minSize, float maxSize) {
  // The negated test also catches NaN, and it keeps a distance of zero out of the division.
  if (!(distance > 0)) return maxSize;
  // With the defaults, distance 25 gives 200, distance 10 gives 500 cut to 300, and distance 100
  // gives 50 raised to 100.
  return std::clamp(sizeFactor / distance, minSize, maxSize);
}

// Must run before the marker is enabled, because OnEnable looks up its seat by turretIndex.
void AuroraTurretView::AssignSpot(engine::Transform* spot, int index, AuroraView* owner) {
  track = spot;
  turretIndex = index;
  view = owner;
}

void AuroraTurretView::OnEnable() {
  PlayerShip* ship = PlayerShip::Instance();
  ShipTurretData* seat = ship ? ship->GetTurretData(turretIndex) : nullptr;
  if (seat) {
    isBot = seat->IsBot;
    // -1 stands for an empty seat. Emptiness is tested first, so the ids of an empty seat are
    // never read.
    currentActorId = seat->IsEmpty ? -1 : seat->IsBot ? seat->BotId : seat->ActorId;
  }
  UpdateState();
  // Places the marker at once instead of leaving it at its old spot until the next LateUpdate.
  if (engine::Camera* camera = AuroraView::MainCamera()) Position(*camera);
  // The callbacks hold a Ref and check it on each call rather than capturing this, since they are
  // kept outside the marker.
  engine::Ref<AuroraTurretView> self = this;
  auto refresh = [self] {
    if (AuroraTurretView* v = self.Get()) {
      PlayerShip* s = PlayerShip::Instance();
      ShipTurretData* d = s ? s->GetTurretData(v->turretIndex) : nullptr;
      if (d) {
        v->isBot = d->IsBot;
        v->currentActorId = d->IsEmpty ? -1 : d->IsBot ? d->BotId : d->ActorId;
      }
      v->UpdateState();
    }
  };
  // The marker refreshes first and closes the view second. The spot test leaves the closing to the
  // one marker whose seat was taken, so the other markers do not call CloseWindow too.
  subs_[0] = NetShipPlayer::OnSetTurret.Subscribe([self, refresh](uint8_t spot, int actor) {
    refresh();
    AuroraTurretView* v = self.Get();
    if (v && spot == v->turretIndex && actor == LocalActor())
      if (AuroraView* owner = v->view.Get()) owner->CloseWindow();
  });
  subs_[1] = NetShipPlayer::OnSetBot.Subscribe([refresh](uint8_t, int) { refresh(); });
  subs_[2] = NetShipPlayer::OnRelease.Subscribe([refresh](int) { refresh(); });
  subs_[3] = NetShipPlayer::OnBotRelease.Subscribe([refresh](int) { refresh(); });
}

// Each id is stored by position, so the order here must match the subscriptions in OnEnable.
void AuroraTurretView::OnDisable() {
  NetShipPlayer::OnSetTurret.Unsubscribe(subs_[0]);
  NetShipPlayer::OnSetBot.Unsubscribe(subs_[1]);
  NetShipPlayer::OnRelease.Unsubscribe(subs_[2]);
  NetShipPlayer::OnBotRelease.Unsubscribe(subs_[3]);
}

void AuroraTurretView::SetUIColor(const engine::Color& color) {
  for (const auto& entry : listPanels)
    if (engine::Image* panel = entry.Get()) panel->color = color;
}

void AuroraTurretView::SetSpotState(bool interactable) {
  // Works from the cached holder, so isBot and currentActorId must be refreshed before UpdateState
  // calls this. The test for 0 or more keeps the -1 of an empty seat from counting as the player's
  // own.
  bool mine = !isBot && currentActorId == LocalActor() && currentActorId >= 0;
  if (engine::GameObject* can = objCanSelect.Get()) can->SetActive(interactable);
  // A seat held by another player shows neither object: it cannot be selected and is not the
  // player's.
  if (engine::GameObject* chosen = objSelected.Get()) chosen->SetActive(!interactable && mine);
}

void AuroraTurretView::UpdateState() {
  PlayerShip* ship = PlayerShip::Instance();
  ShipTurretData* seat = ship ? ship->GetTurretData(turretIndex) : nullptr;
  // Without a ship or seat the marker keeps its last look.
  if (!seat) return;
  if (engine::GameObject* title = objTitleArea.Get()) title->SetActive(!seat->IsEmpty);
  std::string name = seat->TurretName();
  if (seat->IsEmpty) {
    SetUIColor(colorFree);
    SetSpotState(true);
  } else {
    bool mine = !seat->IsBot && seat->ActorId == LocalActor();
    // A bot's seat gets the free colour and, on the next line, stays selectable, so a player is
    // offered it just like an empty one.
    SetUIColor(mine ? colorMyPlayer : seat->IsBot ? colorFree : colorOtherPlayer);
    SetSpotState(seat->IsBot);
    name = seat->WhiteNickname;
  }
  if (engine::Text* text = textName.Get()) text->text = seat->TurretName();
  if (engine::Text* text = textName2.Get()) text->text = seat->IsEmpty ? std::string() : name;
}

void AuroraTurretView::Position(engine::Camera& camera) {
  engine::Transform* spot = track.Get();
  if (!spot) return;
  screenPos = camera.WorldToScreenPoint(spot->position());
  engine::Transform* marker = transform();
  // A seat behind the camera shows no marker.
  if (screenPos.z <= 0) {
    // Scaled to nothing rather than deactivated, so the component stays enabled and LateUpdate can
    // bring the marker back once the seat is in front again.
    marker->SetLocalScale({0, 0, 0});
    return;
  }
  marker->SetLocalScale({1, 1, 1});
  // The marker floats above its seat, its arrow pointing down at it.
  marker->SetPosition({screenPos.x, screenPos.y + kAboveSeat, 0});
  float distance = engine::Vec3::Magnitude(spot->position() - camera.transform()->position());
  f = SizeAt(distance, sizeFactor, minSize, maxSize);
  // The height is 0.45 of the width, so a size of 200 gives 200 by 90.
  if (engine::RectTransform* rect = engine::RectTransform::Of(gameObject())) rect->SetSizeDelta({f, f * 0.45f});
  PlayerShip* ship = PlayerShip::Instance();
  ShipTurretData* seat = ship ? ship->GetTurretData(turretIndex) : nullptr;
  ZWeapon* weapon = seat ? seat->Weapon.Get() : nullptr;
  // The fill is a fraction: heat 30 of 120 gives 0.25, and a capacity of 0 gives an empty bar.
  // With no weapon the last fill stays.
  if (engine::Image* heat = imageHeat.Get(); heat && weapon)
    heat->SetFillAmount(weapon->heatCapacity > 0 ? weapon->HeatValue() / weapon->heatCapacity : 0);
}

void AuroraTurretView::LateUpdate() {
  if (engine::Camera* camera = AuroraView::MainCamera()) Position(*camera);
}

// [SECTION] The view

engine::Camera* AuroraView::MainCamera() {
  // The aiming camera comes first, with the engine's main camera as the fallback. Marker placement
  // and RaycastSpot both use this choice, so a tap is tested with the view the markers were placed
  // for.
  if (SmartCamera* aim = SmartCamera::Instance())
    if (engine::Camera* camera = aim->camera()) return camera;
  return engine::Camera::main();
}

int AuroraView::RaycastSpot(const engine::Vector2& screenPoint) const {
  engine::Camera* camera = MainCamera();
  PlayerShip* ship = PlayerShip::Instance();
  if (!camera || !ship) return -1;
  engine::RaycastResult hit;
  if (!engine::Physics::Raycast(camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0}), hit, kPickDistance, spotLayer))
    return -1;
  engine::Transform* picked = hit.transform();
  // The seat is matched by the parent of the transform that was hit, so a collider has to be a
  // direct child of its seat's transform.
  engine::Transform* spot = picked ? picked->parent() : nullptr;
  for (int i = 0; i < ship->SeatCount(); ++i)
    if (ship->GetTurretData(i)->Transform.Get() == spot) return i;
  return -1;
}

void AuroraView::OnPointerClick(engine::PointerEventData& data) {
  int seat = RaycastSpot(data.position);
  if (seat < 0) return;
  // Nothing changes locally here; the markers follow when the seat events arrive.
  if (NetShipPlayer* player = NetShipPlayer::Local()) player->SelectPlayerTurret(seat);
}

void AuroraView::InitTurrets() {
  PlayerShip* ship = PlayerShip::Instance();
  AuroraTurretView* prefab = prefabTurretView.Get();
  // Existing markers are reused. If the ship or prefab is absent, the list stays empty and the
  // next OnEnable tries again.
  if (!ship || !prefab || !listTurrets.empty()) return;
  for (int i = 0; i < ship->SeatCount(); ++i) {
    engine::GameObject* copy = engine::Instantiate(prefab->gameObject(), transform(), false);
    copy->name = "Marker" + std::to_string(i + 1);
    auto* marker = copy->GetComponent<AuroraTurretView>();
    // Assigned while the copy is still inactive; ShowTurrets activates it afterwards. Indices
    // start at 0, while the object names start at 1.
    marker->AssignSpot(ship->GetTurretData(i)->Transform.Get(), i, this);
    listTurrets.push_back(marker);
  }
}

void AuroraView::ShowTurrets(bool show) {
  for (const auto& entry : listTurrets)
    if (AuroraTurretView* marker = entry.Get()) marker->gameObject()->SetActive(show);
}

void AuroraView::OnEnable() {
  // Firing is locked while the view is open. OnDisable unlocks it only if a weapon is selected.
  if (engine::Button* fire = shootButton.Get()) fire->SetInteractable(false);
  InitTurrets();
  ShowTurrets(true);
}

void AuroraView::OnDisable() {
  if (engine::Button* fire = shootButton.Get()) fire->SetInteractable(MatchHub::SelectedWeapon.Get() != nullptr);
  ShowTurrets(false);
}

void AuroraView::Toggle() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayButtonClick();
  // Holds the state before the switch: true means the view was open and is now being closed.
  // CloseWindow leaves this field alone.
  showWindow = gameObject()->activeSelf();
  gameObject()->SetActive(!showWindow);
}

void AuroraView::CloseWindow() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayButtonClick();
  gameObject()->SetActive(false);
}

}  // namespace spacetd
