// VersionUpdater: the new-version notice. When the leaderboard client reports a published
// version newer than the installed one, the menu shows a marker and, unless the player asked not
// to be told, pops the notice up (after the rate prompt when that is showing). Update opens the
// game's page in the app store, a deployment setting (PageSettings); without one it says so.
#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace engine {
class Text;
class Toggle;
}  // namespace engine

namespace spacetd {

class MenuController;

class VersionUpdater : public engine::Component {
  ENGINE_COMPONENT(VersionUpdater)
 public:
  static constexpr const char* kNoPopupKey = "UpdateNoPopup";

  engine::Ref<engine::GameObject> popupWindow;
  engine::Ref<engine::Toggle> toggleNoPopup;
  engine::Ref<engine::GameObject> newVersion;
  /// The notice's answer line: why the store page did not open.
  engine::Ref<engine::Text> answerText;
  engine::Ref<MenuController> menu;
  bool addedListener = false;

  /// The newest published version seen in this run.
  static inline std::string NewVersion;
  /// The notice was handled in this run.
  static inline bool popupDone = false;

  void Awake() override;
  void OnDisable() override;

  /// Bound to the leaderboard client's last-version answer.
  void OnGetVersion(const std::string& lastVersion);
  /// Opens the notice from the marker; the toggle shows the stored choice.
  void InitWindow();
  void Popup();
  void ClickClose();
  void ClickUpdate();
  void SaveToggle();

  /// Compares versions part by part as numbers ("1.10" is newer than "1.9"); a part that is not
  /// a number compares as text after its leading digits. Negative, zero or positive.
  static int CompareVersions(const std::string& a, const std::string& b);
  /// A new run, in tests.
  static void Reset();

 private:
  engine::Subscription closeSubscription_ = 0;
};

}  // namespace spacetd
