// tavro::DefeatWindow: the second campaign's defeat screen. It ends the round as a defeat, shows
// the round's kills, accuracy and time after a short delay, and restarts the round from the last
// save point at a lower difficulty.
#pragma once
#include "campaign2/C2Part.h"
#include "platform/ui/Text.h"

namespace spacetd {

class C2Part;

namespace tavro {

class DefeatWindow : public C2Part {
  ENGINE_COMPONENT(DefeatWindow)
 public:
  static constexpr float kPanelDelay = 3;
  static DefeatWindow* Instance() { return instance_.Get(); }

  /// The inner panel, shown after the delay.
  engine::Ref<engine::GameObject> window;
  engine::Ref<engine::Text> textKilled, textAccuracy, textTime;

  void InitInstance() override;
  void Popup();
  void ButRestart();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine ShowPanel();
  static inline engine::Ref<DefeatWindow> instance_;
};

}  // namespace tavro
}  // namespace spacetd
