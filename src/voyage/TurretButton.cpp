// AuroraWindow, TurretButton, VoyageFireButton.
#include "voyage/TurretButton.h"

#include "core/BattleHub.h"
#include "core/SoundManager.h"
#include "core/ZWeapon.h"
#include "frontend/LanguageManager.h"
#include "multiplayer/Network.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "voyage/NetShipPlayer.h"
#include "voyage/PlayerShip.h"

namespace spacetd {

namespace {
// Without a network client the local actor counts as 0, so the comparisons with a seat's ActorId
// need no check of their own.
int LocalActor() { return Network::HasClient() ? Network::Client().LocalActorNumber() : 0; }
void Click() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayButtonClick();
}
}  // namespace

void AuroraWindow::CloseWindow() {
  Click();
  gameObject()->SetActive(false);
}

void AuroraWindow::Toggle() {
  Click();
  gameObject()->SetActive(!gameObject()->activeSelf());
}

// Draws the seat once before subscribing, because changes made while the button was disabled
// reached no handler.
void TurretButton::OnEnable() {
  UpdateState();
  UpdateTurret();
  // The handlers hold a Ref and test Get() before use instead of capturing a bare this.
  engine::Ref<TurretButton> self = this;
  auto refresh = [self] {
    if (TurretButton* b = self.Get()) b->UpdateState();
  };
  // The spot is not compared before refreshing, so a change to another seat also redraws this one;
  // only closing the window depends on spot and actor.
  subSet_ = NetShipPlayer::OnSetTurret.Subscribe([self, refresh](uint8_t spot, int actor) {
    refresh();
    TurretButton* b = self.Get();
    // The window closes once the local player holds this seat.
    if (b && spot == b->turretIndex && actor == LocalActor())
      if (AuroraWindow* window = b->auroraWindow.Get()) window->gameObject()->SetActive(false);
  });
  subBot_ = NetShipPlayer::OnSetBot.Subscribe([refresh](uint8_t, int) { refresh(); });
  subRelease_ = NetShipPlayer::OnRelease.Subscribe([refresh](int) { refresh(); });
  subBotRelease_ = NetShipPlayer::OnBotRelease.Subscribe([refresh](int) { refresh(); });
}

// Pairs with OnEnable, which subscribes anew each time; an id left out here would leave its old
// handler running beside the new one.
void TurretButton::OnDisable() {
  NetShipPlayer::OnSetTurret.Unsubscribe(subSet_);
  NetShipPlayer::OnSetBot.Unsubscribe(subBot_);
  NetShipPlayer::OnRelease.Unsubscribe(subRelease_);
  NetShipPlayer::OnBotRelease.Unsubscribe(subBotRelease_);
}

// Without a ship or seat data, the button keeps its last look and its last _interactable value.
void TurretButton::UpdateState() {
  PlayerShip* ship = PlayerShip::Instance();
  ShipTurretData* seat = ship ? ship->GetTurretData(turretIndex) : nullptr;
  if (!seat) return;
  engine::Color tint = colorFree;
  std::string label = LanguageManager::GameTexts().butSelect;
  if (seat->IsEmpty) {
    _interactable = true;
  } else {
    // A bot's seat matches neither branch and so keeps colorFree, though its label shows the bot's
    // name.
    if (!seat->IsBot && seat->ActorId == LocalActor()) tint = colorMyPlayer;
    else if (!seat->IsBot) tint = colorOtherPlayer;
    // The plain name: a player's colour can be too dark to read on the tint.
    label = seat->WhiteNickname;
    // A bot can be replaced, so its seat stays clickable; a seat held by a player does not, the
    // local player's own included.
    _interactable = seat->IsBot;
  }
  if (engine::Image* image = panel.Get()) image->color = tint;
  if (engine::Text* text = textButton.Get()) text->text = label;
  if (engine::Text* text = textTurret.Get()) text->text = seat->TurretName();
}

void TurretButton::UpdateTurret() {
  PlayerShip* ship = PlayerShip::Instance();
  ShipTurretData* seat = ship ? ship->GetTurretData(turretIndex) : nullptr;
  ZWeapon* weapon = seat ? seat->Weapon.Get() : nullptr;
  engine::Image* heat = imageHeat.Get();
  if (!heat || !weapon) return;
  // A capacity of 0 gives an empty bar instead of a division by zero. The scale below is held to
  // 0..1: heat 30 of 120 gives 0.25, and 150 of 120 gives 1.
  float fraction = weapon->heatCapacity > 0 ? weapon->HeatValue() / weapon->heatCapacity : 0;
  heat->transform()->SetLocalScale({fraction < 0 ? 0 : fraction > 1 ? 1 : fraction, 1, 1});
}

void TurretButton::OnPointerClick(engine::PointerEventData&) {
  if (!_interactable) return;
  Click();
  // The button changes nothing of its own here; its tint and label follow when the NetShipPlayer
  // events call UpdateState.
  if (NetShipPlayer* player = NetShipPlayer::Local()) player->SelectPlayerTurret(turretIndex);
}

void VoyageFireButton::OnPointerDown(engine::PointerEventData&) { BattleHub::IsShooting = true; }
void VoyageFireButton::OnPointerUp(engine::PointerEventData&) { BattleHub::IsShooting = false; }
// A button disabled while held may get no pointer-up, which would leave IsShooting set and the
// weapon firing.
void VoyageFireButton::OnDisable() { BattleHub::IsShooting = false; }

}  // namespace spacetd
