// DateActivator: seasonal decorations. When created (and only with the date check on) it decides
// once whether today is before `date` ("dd.MM.yyyy"; an unreadable date counts as passed), shows
// the objects of that period, destroys those of the other, and plays the period's sound.
#pragma once
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class DateActivator : public engine::Component {
  ENGINE_COMPONENT(DateActivator)
 public:
  bool checkDate = false;
  std::string date;
  std::vector<engine::Ref<engine::GameObject>> activeBefore, activeAfter;
  engine::Ref<engine::AudioSource> audioSource;
  std::shared_ptr<engine::AudioClip> clipBefore, clipAfter;

  /// Whether `today` (local date) is earlier than `date` read exactly as "dd.MM.yyyy".
  static bool IsBefore(const std::string& date, const std::tm& today);
  /// With `activate`, activates the inactive objects of the list; without, destroys them all.
  static void ActivateObjects(std::vector<engine::Ref<engine::GameObject>>& list, bool activate);
  /// The decision for a given day.
  void Apply(const std::tm& today);

  void Awake() override;
};

}  // namespace spacetd
