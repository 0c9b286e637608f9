// Story events: one-time popups of a story message at a scripted moment of a first-campaign
// level, listed in the level's "events". An event that has fired is remembered for good through
// the tag "event_" + its name in the game's notifier, which is saved with the game.
//
//   "events": [{"type": "NewShipEvent", "name": "FirstFrigates", "newShip": "Frigate",
//               "roundIndex": 1, "transition": {"english": {"nameFrom": "...", "message": "..."}, ...}}]
#pragma once
#include <optional>
#include <string>

#include "core/EOwner.h"
#include "frontend/LocalizedTransition.h"
#include "platform/engine/Event.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class ScriptableEvent : public engine::ScriptableObject {
 public:
  static constexpr const char* kTagPrefix = "event_";
  LocalizedTransition transition;

  bool IsCompleted() const { return completed_; }
  bool IsActive() const { return active_; }

  /// Reads whether the event has fired in this game; it is not listening yet.
  void Initialize();
  virtual void Activate() { active_ = true; }
  virtual void Deactivate() { active_ = false; }
  /// Shows the message in the scene's transition window, marks the event fired and stops it.
  void Popup();
  void SetCompleted();

  void Load(const engine::JsonReader& reader) override;

 protected:
  std::string Tag() const { return kTagPrefix + name; }
  std::optional<engine::Subscription> subscription_;

 private:
  bool completed_ = false;
  bool active_ = false;
};

/// Fires when a wave of `newShip` starts while the campaign's round index is `roundIndex`.
class NewShipEvent : public ScriptableEvent {
 public:
  EOwner newShip = EOwner::Fighter;
  int roundIndex = 0;
  void Activate() override;
  void Deactivate() override;
  void OnWaveStarted(EOwner ship);
  void Load(const engine::JsonReader& reader) override;
};

/// Fires when the results window reports round `roundIndex` completed.
class StartEvent : public ScriptableEvent {
 public:
  int roundIndex = 0;
  void Activate() override;
  void Deactivate() override;
  void OnRoundCompleted(int round);
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
