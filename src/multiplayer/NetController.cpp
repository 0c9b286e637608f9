// NetController and the match widgets.
#include "multiplayer/NetController.h"

#include <cmath>
#include <cstdio>

#include "frontend/SettingsFlat.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "multiplayer/ShipManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "rounds/HeatSlider.h"

namespace spacetd {

engine::Ref<NetController> NetController::instance_;
float TimerUI::StartTime = 0;

// Awake may not have run yet when this is called, so an empty instance is filled by a search of
// the scene. Without a controller the call does nothing.
void NetController::Init() {
  if (!instance_) {
    auto found = engine::World::FindObjectsOfType<NetController>(true);
    if (!found.empty()) instance_ = found.front();
  }
  if (NetController* controller = instance_.Get()) controller->Initialize();
}

void NetController::Awake() {
  if (!instance_) instance_ = this;
}

void NetController::OnDestroy() {
  // Only the registered controller clears the reference; the end of a duplicate leaves the real
  // one in place.
  if (instance_.Get() == this) instance_ = nullptr;
}

void NetController::Initialize() {
  if (isInitialized) return;
  // The enemy ship list of the gate modes travels as a custom type of its own.
  ShipManager::RegisterShipListType();
  SetButtons(false);
  if (HeatSlider* slider = heatSlider.Get()) slider->UpdateSlider(0, 0);
  isInitialized = true;
}

void NetController::SetButtons(bool interactable) {
  for (auto& entry : buttons)
    if (engine::Button* button = entry.Get()) button->SetInteractable(interactable);
}

NetModeSettings* NetController::GetSettings(ELobbyMode mode) const {
  for (const auto& entry : settings)
    if (NetModeSettings* s = entry.Get(); s && s->lobbyMode == mode) return s;
  return nullptr;
}

void NetController::SwitchTurret() {
  LobbyManager* hub = LobbyManager::Instance();
  size_t count = LobbyManager::PlayerTurrets.size();
  // With one turret there is nothing to switch to, and with none the modulo below would divide by
  // zero.
  if (!hub || count <= 1) return;
  // Wraps round at the end: with 3 turrets, index 2 is followed by 0.
  hub->SelectSpot((LobbyManager::CurrentTurretIndex + 1) % static_cast<int>(count));
}

void NetController::DoHeatUpdate(float value, float value2) {
  if (HeatSlider* slider = heatSlider.Get()) slider->UpdateSlider(value, value2);
}

void NetController::HideWindows() {
  for (auto& entry : windows)
    if (engine::GameObject* window = entry.Get(); window && window->activeSelf()) window->SetActive(false);
}

void NetController::HideUI(bool fullWindow) {
  // A second call before ShowUI is ignored, even if it asks for the full window. Running again
  // would clear listHided and lose the objects that are still to be restored.
  if (hided) return;
  listHided.clear();
  // Only objects active at this moment are switched off and remembered, so ShowUI does not turn on
  // something that was already off.
  auto hide = [&](const std::vector<engine::Ref<engine::GameObject>>& list) {
    for (auto& entry : list)
      if (engine::GameObject* object = entry.Get(); object && object->activeSelf()) {
        object->SetActive(false);
        listHided.push_back(object);
      }
  };
  hide(listAlwaysHide);
  if (fullWindow) hide(listHide);
  // These rects are flattened to zero width instead of being deactivated, so their objects stay
  // active while they cannot be seen.
  auto squash = [](const std::vector<engine::Ref<engine::RectTransform>>& list) {
    for (auto& entry : list)
      if (engine::RectTransform* rect = entry.Get()) rect->gameObject()->transform().SetLocalScale({0, 1, 1});
  };
  squash(listAlwaysScale);
  if (fullWindow) squash(listScale);
  hided = true;
}

void NetController::ShowUI() {
  if (!hided) return;
  for (auto& entry : listHided)
    if (engine::GameObject* object = entry.Get()) object->SetActive(true);
  // Both lists go back to a scale of 1 whether or not the full window was hidden, so rects in them
  // must have 1 as their normal scale.
  for (auto* list : {&listAlwaysScale, &listScale})
    for (auto& entry : *list)
      if (engine::RectTransform* rect = entry.Get()) rect->gameObject()->transform().SetLocalScale({1, 1, 1});
  listHided.clear();
  hided = false;
}

void NetController::CloseMenu() { SettingsFlat::SaveGameMenuSettings(); }

bool SetGameButton::Allowed(EGameButton button, const NetModeSettings* s) {
  if (!s) return false;
  switch (button) {
    case EGameButton::Shop: return s->shop;
    // One button leads to both kinds of upgrade, so either one is enough to show it.
    case EGameButton::Upgrades: return s->turretUpgrades || s->stationUpgrades;
    case EGameButton::Inventory: return s->inventory;
    case EGameButton::TurretUpgrades: return s->turretUpgrades;
    case EGameButton::StationUpgrades: return s->stationUpgrades;
    case EGameButton::SwitchTurret: return s->showSwitchTurret;
    case EGameButton::AuroraMap: return s->showAuroraMap;
    case EGameButton::Production: return false;
    case EGameButton::Commanders: return s->showCommanders;
  }
  // Reached by a number outside the enum, which counts as not allowed.
  return false;
}

void SetGameButton::OnEnable() {
  // This only ever switches the button off. Something else has to activate the object again, and
  // the mode is then checked anew.
  if (!LobbyManager::Instance() || !Allowed(gameButton, LobbyManager::ModeSettings)) gameObject()->SetActive(false);
}

void InfoWindow::Awake() {
  const ScriptableNetMode* mode = LobbyManager::Mode;
  if (!mode) return;
  if (engine::Text* title = textTitle.Get()) title->text = mode->GetModeName();
  if (engine::Text* body = textBody.Get()) body->text = mode->infoDescription.GetText();
}

void InfoWindow::OnEnable() { StartRoutine(ScrollToTop()); }

engine::Routine InfoWindow::ScrollToTop() {
  // The position is set two frame ends after opening, not at once.
  co_await engine::Wait::EndOfFrame();
  co_await engine::Wait::EndOfFrame();
  if (engine::ScrollRect* scroll = scrollRect.Get()) {
    // 1 is the top of the content. Stopping the movement afterwards keeps leftover scroll speed
    // from carrying it away again.
    scroll->SetVerticalNormalizedPosition(1);
    scroll->StopMovement();
  }
}

std::string LagDisplay::Format(int pingMs, float fps) {
  char line[64];
  std::snprintf(line, sizeof line, "ping %dms,   %.0f fps", pingMs, static_cast<double>(fps));
  return line;
}

void LagDisplay::Update() {
  // Each frame moves the average a tenth of the way to the new frame time: from 0.020 s, a 0.030 s
  // frame gives 0.021 s, shown as 48 fps. The average starts at 0, so the first frames read far
  // too high until it settles. Unscaled time keeps the figure right when the game clock is slowed
  // or paused.
  deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
  fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
  int ping = Network::HasClient() ? Network::Client().RoundTripTime() : 0;
  if (engine::Text* label = text.Get()) label->text = Format(ping, fps);
}

std::string TimerUI::Format(int totalSeconds) {
  char line[32];
  // Minutes are not carried into hours: 3725 seconds give "62:05".
  std::snprintf(line, sizeof line, "%02d:%02d", totalSeconds / 60, totalSeconds % 60);
  return line;
}

void TimerUI::OnEnable() {
  // The fraction of a second is dropped, and a StartTime later than now is held at 0 by the next
  // line.
  time = useStaticTime ? static_cast<int>(engine::Time::time() - StartTime) : 0;
  if (time < 0) time = 0;
  nextTick_ = engine::Time::time() + 1;
  Redraw();
}

void TimerUI::Update() {
  // A long frame is caught up second by second: after a 3-second stall the loop runs three times.
  // Adding 1 to the due time, not to the current time, keeps small delays from piling up.
  while (engine::Time::time() >= nextTick_) {
    nextTick_ += 1;
    ++time;
    Redraw();
  }
}

void TimerUI::Redraw() {
  mins = time / 60;
  seconds = time % 60;
  if (engine::Text* label = textTimer.Get()) label->text = Format(time);
}

}  // namespace spacetd
