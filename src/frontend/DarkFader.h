// DarkFader: the loading screen itself, a full-screen picture with a loading bar, a tip and a
// continue button. It dissolves in, loads the next scene with its activation held back until the
// bar is full (and, when asked, a minimum time has passed), waits for "continue" or goes on by
// itself, lets the new scene show and dissolves away.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/Material.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace spacetd {

class DarkFader : public engine::Component {
  ENGINE_COMPONENT(DarkFader)
 public:
  /// Seconds for the screen to dissolve in.
  float appearTime = 2;
  /// Hold the screen for at least `minLoadTime` after it has appeared.
  bool useMinLoadTime = true;
  float minLoadTime = 5;
  /// Go on without waiting for the player.
  bool autofade = false;
  /// Seconds for the screen to dissolve out.
  float fadeTime = 2;
  /// Full-screen background; its material's "_SliceAmount" is 1 fully dissolved, 0 fully shown.
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Text> textTip;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> textButton;
  /// Backgrounds for tip group 0 and tip group 1.
  std::vector<std::string> listBackground;
  std::vector<std::string> listBackground2;
  std::string SceneName;
  std::shared_ptr<engine::Material> mat;
  std::string txtLoading;
  std::shared_ptr<engine::AsyncOperation> operation;

  /// Tip and background for the tip group (0, 1, anything else: none and the own background).
  void Initiate(int tipGroup);
  /// Everything hidden, dissolved away and the screen switched on.
  void Prepare();
  /// Dissolves in and loads `SceneName`, on real time.
  void StartLoading();
  /// Dissolves in while the network's level load runs, then goes on by itself.
  void StartNetworkLoading();
  /// The continue button (and the automatic continue): the held scene may activate, then the
  /// screen dissolves away.
  void ClickContinue();

  /// The dissolve amount now (1 = gone).
  float SliceAmount() const;
  bool IsFadingOut() const { return fadingOut_; }

  void Awake() override;

 private:
  engine::Routine AppearAndLoad();
  engine::Routine NetworkAppear();
  engine::Routine ButtonAnimation();
  engine::Routine FadeOut();
  void SetSlice(float amount);
  void ShowTipAndBar();
  void SetBar(float value);
  void HideBarAndShowResult();
  /// Seconds of game time this frame, or of real time while the game is paused, so that the
  /// parts of the screen that follow the game's clock still finish in a paused game.
  static float GameDelta();

  bool fadingOut_ = false;
};

/// Builds the loading-screen template (registered as "UI/DarkFader").
engine::GameObject* BuildDarkFaderTemplate();

}  // namespace spacetd
