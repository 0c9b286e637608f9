// DefeatWindow: shown some seconds after the station falls. Over one second of real time it
// slows the game to a standstill while the camera turns ever faster about its vertical axis,
// then offers to try again or to go back to the main menu. The campaign shows its defeat panel,
// survival the top-100 panel.
#pragma once
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace spacetd {

class DefeatWindow : public engine::Component {
  ENGINE_COMPONENT(DefeatWindow)
 public:
  /// The slowdown has come to a standstill; the station rests while it is set.
  static bool paused;
  /// How scenes are changed: the loading screen (scene name or path, automatic continue).
  /// Plain scene loads until the loading screen is wired in.
  static std::function<void(const std::string& scene, bool autoload)> loadScene;
  static constexpr const char* kBattleScene = "Battle";
  static constexpr const char* kMenuScene = "Menu";

  engine::Ref<engine::Transform> rotateCamera;
  float rotationSpeed = 10;
  engine::Ref<engine::GameObject> subDefeat, subTop100;
  float timeEnd = 0;
  float fixedDelta = 0.02f;

  /// Ends the slowdown: normal time and physics step.
  void Return();
  /// Bound to the Menu button: back to the main menu.
  void ButtonMenu();
  /// Bound to the Try again button: the same round (or survival difficulty) afresh.
  void ButtonTryAgain();
  void SetSurvivePause(bool value);
  void SetPause(bool value);

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
};

/// ErrorWindow: the scene's one error popup, which any part of the game fills with a text.
class ErrorWindow : public engine::Component {
  ENGINE_COMPONENT(ErrorWindow)
 public:
  engine::Ref<engine::GameObject> window;
  engine::Ref<engine::Text> textError;

  static ErrorWindow* instance() { return instance_.Get(); }
  /// Shows the text in the registered popup; nothing without one.
  static void PopupError(const std::string& text);

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<ErrorWindow> instance_;
};

}  // namespace spacetd
