// Rewarded adverts.
#include "rounds/AdsInitiator.h"

#include "rounds/PlayerController.h"
#include "core/SoundManager.h"
#include "platform/engine/Log.h"
#include "rounds/DefeatWindow.h"

namespace spacetd {

// Carries rewarded adverts from service start-up to reward. Once the service is initialized, the
// initiator has its buttons load; a loaded advert makes its button clickable, a click shows it,
// and a completed show runs the reward and loads the next one. The service is given relays instead
// of the components, so a late callback for a destroyed component goes nowhere. The placement id
// and the last clicked kind are static and shared by the buttons, so the initiator's Awake must
// set the id before loading starts.
std::string AdsInitiator::GameId;
std::string AdsInitiator::MyPlacementId = "rewardedVideo";
AdType AdsInitiator::AdType = AdType::None;

// [SECTION] Relays

namespace {
// Owns the relays; the components hold raw pointers to them. Storing unique_ptr keeps those
// addresses valid when the vector grows or shifts.
std::vector<std::unique_ptr<AdsRelay>>& Relays() {
  static std::vector<std::unique_ptr<AdsRelay>> relays;
  return relays;
}
}  // namespace

void AdsRelay::DropGone() {
  auto& relays = Relays();
  // Runs backwards so that erasing an entry does not move those still to be checked; the test
  // before the decrement ends the unsigned loop at 0.
  for (size_t i = relays.size(); i-- > 0;) {
    AdsRelay* relay = relays[i].get();
    if (relay->initiator || relay->button) continue;
    // Withdraw all three interfaces before erase frees the relay, or the service could call a dead
    // pointer. Each cast selects a different base of the relay, so one call does not cover the
    // others.
    engine::Advertisement::Forget(static_cast<engine::IAdsInitializationListener*>(relay));
    engine::Advertisement::Forget(static_cast<engine::IAdsLoadListener*>(relay));
    engine::Advertisement::Forget(static_cast<engine::IAdsShowListener*>(relay));
    relays.erase(relays.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

AdsRelay* AdsRelay::For(AdsInitiator* owner) {
  DropGone();
  Relays().push_back(std::make_unique<AdsRelay>());
  Relays().back()->initiator = owner;
  return Relays().back().get();
}

AdsRelay* AdsRelay::For(AdButton* owner) {
  DropGone();
  Relays().push_back(std::make_unique<AdsRelay>());
  Relays().back()->button = owner;
  return Relays().back().get();
}

void AdsRelay::OnInitializationComplete() {
  if (AdsInitiator* owner = initiator.Get()) owner->OnInitializationComplete();
}
void AdsRelay::OnInitializationFailed(engine::EAdsInitializationError error, const std::string& message) {
  if (AdsInitiator* owner = initiator.Get()) owner->OnInitializationFailed(error, message);
}
void AdsRelay::OnAdsAdLoaded(const std::string& placementId) {
  if (AdButton* owner = button.Get()) owner->OnAdsAdLoaded(placementId);
}
void AdsRelay::OnAdsFailedToLoad(const std::string& placementId, engine::EAdsLoadError error, const std::string& message) {
  if (AdButton* owner = button.Get()) owner->OnAdsFailedToLoad(placementId, error, message);
}
void AdsRelay::OnAdsShowFailure(const std::string& placementId, engine::EAdsShowError error, const std::string& message) {
  if (AdButton* owner = button.Get()) owner->OnAdsShowFailure(placementId, error, message);
}
void AdsRelay::OnAdsShowComplete(const std::string& placementId, engine::EAdsShowCompletionState state) {
  if (AdButton* owner = button.Get()) owner->OnAdsShowComplete(placementId, state);
}

// [SECTION] Start-up

void AdsInitiator::Awake() {
  GameId = gameId;
  MyPlacementId = myPlacementId;
}

void AdsInitiator::Start() {
  // A service that is already running is not initialized again; calling the handler directly still
  // gets this initiator's buttons their adverts.
  if (engine::Advertisement::isInitialized()) {
    OnInitializationComplete();
    return;
  }
  engine::Advertisement::SetMetaData("privacy", "mode", "app");
  // A relay that speaks for another component, or for none, is not reused, since its callbacks
  // would not reach this one.
  if (!relay_ || relay_->initiator.Get() != this) relay_ = AdsRelay::For(this);
  engine::Advertisement::Initialize(gameId, false, relay_);
}

void AdsInitiator::OnDestroy() {
  // Only the link is cut: the service may still hold the relay, so a later DropGone withdraws and
  // frees it.
  if (relay_) relay_->initiator = nullptr;
}

void AdsInitiator::OnInitializationComplete() {
  for (const auto& entry : buttons)
    if (AdButton* button = entry.Get()) button->LoadAd();
}

void AdsInitiator::OnInitializationFailed(engine::EAdsInitializationError error, const std::string& message) {
  for (const auto& entry : buttons)
    if (AdButton* button = entry.Get()) button->SetButtonState(false);
  ErrorWindow::PopupError(std::string("OnInitializationFailed\nError: ") + engine::ToString(error) + "\nMessage: " + message);
}

// [SECTION] The button

void AdButton::Awake() {
  if (!relay_ || relay_->button.Get() != this) relay_ = AdsRelay::For(this);
  // Not clickable until its advert is loaded (which may have come before the button woke).
  SetButtonState(loaded_);
  // wired_ keeps the click subscribed once even if Awake runs again. The subscription is filed
  // under this, the key OnDestroy uses to remove it.
  if (engine::Button* tap = button.Get(); tap && !wired_) {
    wired_ = true;
    engine::Ref<AdButton> self = this;
    tap->onClick.Subscribe([self] {
      if (AdButton* owner = self.Get()) owner->ButtonClick();
    }, this);
  }
}

void AdButton::OnDestroy() {
  if (engine::Button* tap = button.Get()) tap->onClick.UnsubscribeOwner(this);
  if (relay_) relay_->button = nullptr;
}

void AdButton::SetButtonState(bool interactable) {
  if (engine::Button* tap = button.Get()) tap->SetInteractable(interactable);
}

void AdButton::ButtonClick() {
  // Must precede Show: OnAdsShowComplete ignores a button whose kind differs from this value, and
  // load failures are reported by the same test.
  AdsInitiator::AdType = adType;
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  // Clears away the message an earlier failure left on the button.
  if (engine::Text* status = textStatus.Get()) status->gameObject()->SetActive(false);
  if (!relay_) relay_ = AdsRelay::For(this);
  engine::Advertisement::Show(AdsInitiator::MyPlacementId, relay_);
}

void AdButton::LoadAd() {
  if (!relay_) relay_ = AdsRelay::For(this);
  engine::Advertisement::Load(AdsInitiator::MyPlacementId, relay_);
}

void AdButton::Report(const std::string& heading, const std::string& error, const std::string& message) {
  std::string text = heading + "\nError: " + error + "\nMessage: " + message;
  engine::Log::Warning("Advert: " + heading + " " + error + " " + message);
  // Said on the button that was pressed, and in the scene's error popup.
  if (engine::Text* status = textStatus.Get()) {
    status->text = error + ": " + message;
    status->gameObject()->SetActive(true);
  }
  ErrorWindow::PopupError(text);
}

void AdButton::OnAdsAdLoaded(const std::string& placementId) {
  // An advert loaded for another placement must not make this button clickable.
  if (placementId != AdsInitiator::MyPlacementId) return;
  loaded_ = true;
  SetButtonState(true);
}

// AdType is None until a click sets it, so a failed first load stays silent on a ResultWindow or
// GoldBuff button.
void AdButton::OnAdsFailedToLoad(const std::string&, engine::EAdsLoadError error, const std::string& message) {
  // Only the kind of advert last asked for speaks up; the others fail quietly.
  if (adType != AdsInitiator::AdType) return;
  Report("The advert could not be loaded", engine::ToString(error), message);
}

void AdButton::OnAdsShowFailure(const std::string&, engine::EAdsShowError error, const std::string& message) {
  Report("The advert could not be shown", engine::ToString(error), message);
}

void AdButton::OnAdsShowComplete(const std::string&, engine::EAdsShowCompletionState state) {
  if (adType != AdsInitiator::AdType) return;
  switch (state) {
    case engine::EAdsShowCompletionState::Unknown:
      Report("The advert did not finish", "UNKNOWN", "The AD did not finish due to an error.");
      LoadAd();
      break;
    case engine::EAdsShowCompletionState::Completed:
      onFinish.Invoke();
      LoadAd();
      break;
    case engine::EAdsShowCompletionState::Skipped:
      break;
  }
}

// [SECTION] The gold buff

void AdRewardEffect::OnEnable() {
  if (engine::GameObject* ad = buttonAd.Get()) ad->SetActive(false);
  timer.Activate(rewardTime);
  if (engine::Image* fill = imageProgress.Get()) fill->SetFillAmount(1);
  // The doubling lasts as long as this component stays enabled: Tick ends it by deactivating the
  // object, and OnDisable puts the multiplier back.
  PlayerController::GoldMultiplier = 2;
  StartRoutine(Tick());
}

// Redraws the bar every updateTime seconds; at Progress 0.25 it is 0.75 full. The timer is checked
// only on waking, so the buff can outlast it by up to one such wait.
engine::Routine AdRewardEffect::Tick() {
  while (timer.IsActive()) {
    if (engine::Image* fill = imageProgress.Get()) fill->SetFillAmount(1 - timer.Progress());
    co_await engine::Wait::Seconds(updateTime);
  }
  gameObject()->SetActive(false);
}

// Resetting here instead of in Tick also ends the buff when something else switches the object off
// early.
void AdRewardEffect::OnDisable() {
  if (engine::GameObject* ad = buttonAd.Get()) ad->SetActive(true);
  PlayerController::GoldMultiplier = 1;
}

}  // namespace spacetd
