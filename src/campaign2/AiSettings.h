// AiSettings: the floating panel in which the player orders the target classes of one turret's
// bot. Each class toggle numbers the classes in the order they are clicked (a second click clears
// one); the list goes to the turret's priorities at once and can be copied to the ship's turrets
// of the same kind or to all of them.
#pragma once
#include <vector>

#include "campaign2/BotPriority.h"
#include "campaign2/TurretSpot.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace spacetd {

class BotPriority;
class TurretSpot;

class AiSettings : public engine::Component {
  ENGINE_COMPONENT(AiSettings)
 public:
  static AiSettings* Instance() { return instance_.Get(); }

  engine::Ref<TurretSpot> selectedSpot;
  engine::Ref<BotPriority> priority;
  std::vector<int> priorityList = std::vector<int>(7, 0);
  engine::Ref<engine::Text> textLevel, textName, textName2;
  /// One label per class, in list order: fighters ... structures.
  std::vector<engine::Ref<engine::Text>> classLabels;
  engine::Ref<engine::Button> buttonSameTurretTypes, buttonAllTurrets;
  engine::Ref<engine::GameObject> rectTitle;
  float sizeFactor = 5, minSize = 1, maxSize = 10;

  void Init();
  void Open(TurretSpot* turretSpot);
  void ButClick(int index);
  void ClickSameTurretTypes();
  void ClickAllTurrets();
  void Close();

  /// The toggle rule alone: a numbered class loses its number, another takes the smallest free one.
  static void Toggle(std::vector<int>& list, int index);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void InitPriority();
  void FillInfo();
  void ApplySettingsTo(bool allTurrets);
  void SetCopyButtons(bool interactable);
  static inline engine::Ref<AiSettings> instance_;
};

}  // namespace spacetd
