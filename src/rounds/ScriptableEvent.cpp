// Story events.
#include "rounds/ScriptableEvent.h"

#include "rounds/PlayerController.h"
#include "core/Notifier.h"
#include "platform/storage/JsonReader.h"
#include "rounds/ResultsWindow.h"
#include "rounds/RoundAssets.h"
#include "rounds/TransitionWindow.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

// Runs one-time story popups from subscription to saved mark. Initialize reads the tag from the
// notifier, Activate subscribes to a wave or round event, and a matching call leads to Popup,
// which shows the message, tags the event and unsubscribes it. Initialize has to come before
// Activate, which refuses an event already completed.
void ScriptableEvent::Initialize() {
  Notifier* notifier = PlayerController::notifier.get();
  completed_ = notifier && notifier->HasTag(Tag());
  active_ = false;
}

void ScriptableEvent::Popup() {
  PlayerController* hub = PlayerController::instance();
  if (TransitionWindow* window = hub ? hub->transition.Get() : nullptr) window->Popup(transition);
  // Marked as told even when there is no hub or window to show the message.
  SetCompleted();
  // Virtual, so the derived event also drops its subscription.
  Deactivate();
}

void ScriptableEvent::SetCompleted() {
  // A game without a notifier gets one here, so that the tag has somewhere to go.
  if (!PlayerController::notifier) PlayerController::notifier = std::make_shared<Notifier>();
  Notifier& notifier = *PlayerController::notifier;
  if (notifier.HasTag(Tag())) {
    completed_ = true;
    return;
  }
  notifier.AddTag(Tag());
  completed_ = true;
}

void ScriptableEvent::Load(const engine::JsonReader& reader) {
  // An event inside a level has no file name of its own.
  name = reader.String("name", name);
  if (name.empty()) reader.Fail("name", "is needed: it marks the event as told in the save");
  transition = LocalizedTransition::Read(reader.Object("transition"));
}

void NewShipEvent::Activate() {
  // Also stops a second Activate from subscribing twice, which would lose the first subscription's
  // handle.
  if (IsCompleted() || subscription_) return;
  ScriptableEvent::Activate();
  subscription_ = WaveSpawner::OnWaveStarted.Subscribe([this](EOwner ship) { OnWaveStarted(ship); });
}

void NewShipEvent::Deactivate() {
  if (subscription_) WaveSpawner::OnWaveStarted.Unsubscribe(*subscription_);
  subscription_.reset();
  ScriptableEvent::Deactivate();
}

void NewShipEvent::OnWaveStarted(EOwner ship) {
  // Both must match: the same ship type in another round leaves the event waiting.
  if (ship == newShip && WaveSpawner::roundIndex == roundIndex) Popup();
}

void NewShipEvent::Load(const engine::JsonReader& reader) {
  ScriptableEvent::Load(reader);
  newShip = ReadOwner(reader, "newShip", newShip);
  roundIndex = reader.Int("roundIndex", roundIndex);
}

void StartEvent::Activate() {
  if (IsCompleted() || subscription_) return;
  ScriptableEvent::Activate();
  subscription_ = ResultsWindow::OnRoundCompleted.Subscribe([this](int round) { OnRoundCompleted(round); });
}

void StartEvent::Deactivate() {
  if (subscription_) ResultsWindow::OnRoundCompleted.Unsubscribe(*subscription_);
  subscription_.reset();
  ScriptableEvent::Deactivate();
}

void StartEvent::OnRoundCompleted(int round) {
  // The round is the index Collect noted before the campaign moved on.
  if (round == roundIndex) Popup();
}

void StartEvent::Load(const engine::JsonReader& reader) {
  ScriptableEvent::Load(reader);
  roundIndex = reader.Int("roundIndex", roundIndex);
}

}  // namespace spacetd
