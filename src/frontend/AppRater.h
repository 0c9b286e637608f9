// AppRater: the rate prompt of the main menu. Each run counts one launch; the prompt shows once
// enough launches have come and enough days have passed since the waiting period began, unless
// the player rated the game or said no. "Later" starts a new waiting period. "Rate now" opens the
// game's page in the app store, a deployment setting (PageSettings); without one it says so and
// the prompt stays.
#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace engine {
class Text;
}

namespace spacetd {

using PopupHandler = engine::Event<>;

class AppRater : public engine::Component {
  ENGINE_COMPONENT(AppRater)
 public:
  static constexpr const char* kLaunchCount = "launch_count";
  static constexpr const char* kFirstDay = "first_day";
  static constexpr const char* kLaunchPopup = "launch_popup";
  static constexpr const char* kRated = "rated";
  static constexpr const char* kNoRate = "no_rate";
  engine::Ref<engine::GameObject> rateUsWindow;
  /// The prompt's answer line: why a page did not open.
  engine::Ref<engine::Text> answerText;
  bool forceToPopup = false;
  int daysToPopup = 3;
  int launchesToPopup = 7;

  static inline bool initialized = false;
  static inline bool IsOpened = false;
  static inline PopupHandler OnClose;

  /// Today's date as "yyyy-MM-dd"; tests set another clock.
  static inline std::string (*today)() = nullptr;

  void Awake() override;
  void ButNoThanks();
  void ButLater();
  void ButRateNow();
  void CloseWindow();

  /// Whole days from one "yyyy-MM-dd" date to another (0 for a date that does not parse).
  static int DaysBetween(const std::string& from, const std::string& to);
  static std::string Today();
  /// A new run, in tests.
  static void Reset();

 private:
  void CountLaunch();
};

}  // namespace spacetd
