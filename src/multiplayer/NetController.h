// NetController: the match scene's controller around the hub: the mode settings components and
// the one for the room's mode, the in-game buttons (off until the match is set up), hiding and
// restoring the HUD for full-screen views, weapon heat to the HUD, switching turrets. With it the
// match widgets: the in-game button filter by mode, the information window, the ping and frame
// rate line and the running clock.
#pragma once
#include <string>
#include <vector>

#include "multiplayer/NetModeSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace spacetd {

class HeatSlider;

class NetController : public engine::Component {
  ENGINE_COMPONENT(NetController)
 public:
  static NetController* Instance() { return instance_.Get(); }
  /// Finds the scene's controller and sets it up once.
  static void Init();

  std::vector<engine::Ref<engine::Button>> buttons;
  std::vector<engine::Ref<NetModeSettings>> settings;
  engine::Ref<HeatSlider> heatSlider;
  std::vector<engine::Ref<engine::GameObject>> windows;
  std::vector<engine::Ref<engine::GameObject>> listAlwaysHide, listHide;
  std::vector<engine::Ref<engine::RectTransform>> listAlwaysScale, listScale;
  bool hided = false;
  std::vector<engine::Ref<engine::GameObject>> listHided;
  bool isInitialized = false;

  void Initialize();
  void SetButtons(bool interactable);
  NetModeSettings* GetSettings(ELobbyMode mode) const;
  void SwitchTurret();
  void DoHeatUpdate(float value, float value2);
  void HideWindows();
  void HideUI(bool fullWindow);
  void ShowUI();
  void CloseMenu();

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<NetController> instance_;
};

enum class EGameButton : int {
  Shop = 0, Upgrades = 1, Inventory = 2, TurretUpgrades = 3, StationUpgrades = 4, SwitchTurret = 5,
  AuroraMap = 6, Production = 7, Commanders = 8,
};

/// Hides its in-game button when the mode does not offer it (and outside a match).
class SetGameButton : public engine::Component {
  ENGINE_COMPONENT(SetGameButton)
 public:
  EGameButton gameButton = EGameButton::Shop;
  static bool Allowed(EGameButton button, const NetModeSettings* settings);
  void OnEnable() override;
};

/// The mode's name and rules, scrolled to the top whenever it opens.
class InfoWindow : public engine::Component {
  ENGINE_COMPONENT(InfoWindow)
 public:
  engine::Ref<engine::Text> textTitle, textBody;
  engine::Ref<engine::ScrollRect> scrollRect;
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Routine ScrollToTop();
};

/// "ping 42ms,   60 fps".
class LagDisplay : public engine::Component {
  ENGINE_COMPONENT(LagDisplay)
 public:
  engine::Ref<engine::Text> text;
  float deltaTime = 0;
  float fps = 0;
  static std::string Format(int pingMs, float fps);
  void Update() override;
};

/// The running clock, "mm:ss".
class TimerUI : public engine::Component {
  ENGINE_COMPONENT(TimerUI)
 public:
  static float StartTime;
  engine::Ref<engine::Text> textTimer;
  bool useStaticTime = true;
  int time = 0;
  int seconds = 0, mins = 0;
  static std::string Format(int totalSeconds);
  void OnEnable() override;
  void Update() override;

 private:
  float nextTick_ = 0;
  void Redraw();
};

}  // namespace spacetd
