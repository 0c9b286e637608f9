// DarkLoader: the one way scenes change. Its static operations raise the loading screen on an
// overlay that survives the scene change; the scene's DarkLoader names the screen's template.
//
//   DarkLoader::Fade("Battle", false, 0);   // from the menu into a game: waits for "continue"
//   DarkLoader::Fade(0, true, 0);           // back to the menu by build index, by itself
#pragma once
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"

namespace spacetd {

class DarkFader;

class DarkLoader : public engine::Component {
  ENGINE_COMPONENT(DarkLoader)
 public:
  /// The loading-screen template (an object carrying DarkFader); the game's own when empty.
  engine::Ref<engine::GameObject> darkFaderPrefab;

  /// A loading screen is running.
  static bool AreWeFading();
  /// The scene's loader; found by type on first use, and made on a new object when the scene has
  /// none, so a scene change never fails for want of one.
  static DarkLoader* GetInstance();
  /// The overlay of a network fade; null otherwise.
  static engine::GameObject* init() { return init_.Get(); }

  /// Changes to `scene` (a scene name or path). `autoload`: no minimum display time and no
  /// waiting for the player. Tip group 0 or 1 picks the tips and backgrounds; others show none.
  static void Fade(const std::string& scene, bool autoload, int tipGroup);
  static void Fade(int buildIndex, bool autoload, int tipGroup);
  /// The loading screen of a synchronised network level load.
  static void NetworkFade();
  /// Removes a network loading screen (the connection dropped); a local fade goes on.
  static void AbortFading();
  /// Called by the fader once it has dissolved away.
  static void DoneFading();
  void ClickContinue() {}

  /// How far the network's level load has come, 0..1; the multiplayer session sets it. Without
  /// one, the level counts as loaded.
  static std::function<float()> levelLoadingProgress;
  static float LevelLoadingProgress();

  /// The running screen's fader, or null.
  static DarkFader* CurrentFader();

  /// No screen, no instance (a new run, in tests).
  static void Reset();

  void Awake() override;
  void OnDestroy() override;

 private:
  /// The "CanvasFader" overlay with a copy of the template under it.
  DarkFader* RaiseOverlay();

  static engine::Ref<DarkLoader> instance_;
  static engine::Ref<engine::GameObject> init_;
  static engine::Ref<engine::GameObject> overlay_;
  static bool fading_;
};

}  // namespace spacetd
