// The advert service, its common provider part and the two providers.
#include "platform/ads/Advertisement.h"

#include <algorithm>

#include "platform/ads/HouseAdsProvider.h"
#include "platform/ads/TestAdsProvider.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"

namespace engine {

// Carries advert requests from the game to the installed provider and brings the answers back
// later. Advertisement holds one provider, falling back to the house adverts, and forwards calls
// to it. Providers never answer a listener directly: they queue a callback with Post, and Tick
// delivers it. The house provider expects Initialize, then Load, then Show for a placement, builds
// a full-screen panel and finishes through End. The test provider records each call and answers
// according to its flags.
const char* ToString(EAdsInitializationError error) {
  switch (error) {
    case EAdsInitializationError::InternalError: return "INTERNAL_ERROR";
    case EAdsInitializationError::InvalidArgument: return "INVALID_ARGUMENT";
    case EAdsInitializationError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
    case EAdsInitializationError::Unknown: break;
  }
  return "UNKNOWN";
}

// There is no default case, so compilers that check enum switches can point out a new value left
// unhandled. Unknown and values outside the enum end at the last return.
const char* ToString(EAdsLoadError error) {
  switch (error) {
    case EAdsLoadError::Initialize: return "INITIALIZE_FAILED";
    case EAdsLoadError::Internal: return "INTERNAL_ERROR";
    case EAdsLoadError::InvalidArgument: return "INVALID_ARGUMENT";
    case EAdsLoadError::NoFill: return "NO_FILL";
    case EAdsLoadError::Timeout: return "TIMEOUT";
    case EAdsLoadError::Unknown: break;
  }
  return "UNKNOWN";
}

const char* ToString(EAdsShowError error) {
  switch (error) {
    case EAdsShowError::NotInitialized: return "NOT_INITIALIZED";
    case EAdsShowError::NotReady: return "NOT_READY";
    case EAdsShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
    case EAdsShowError::InvalidArgument: return "INVALID_ARGUMENT";
    case EAdsShowError::NoConnection: return "NO_CONNECTION";
    case EAdsShowError::AlreadyShowing: return "ALREADY_SHOWING";
    case EAdsShowError::InternalError: return "INTERNAL_ERROR";
    case EAdsShowError::Unknown: break;
  }
  return "UNKNOWN";
}

namespace {
// A function-local static is created on first use, so the provider can be installed during the
// start-up of other statics.
std::shared_ptr<IAdsProvider>& Installed() {
  static std::shared_ptr<IAdsProvider> provider;
  return provider;
}
}  // namespace

// The previous provider is released here and destroyed if nobody else holds it. Passing null
// brings the house adverts back at the next Provider call.
void Advertisement::SetProvider(std::shared_ptr<IAdsProvider> provider) { Installed() = std::move(provider); }

// The reference is good only until the next SetProvider, so callers should fetch it each time and
// not store it.
IAdsProvider& Advertisement::Provider() {
  if (!Installed()) Installed() = std::make_shared<HouseAdsProvider>();
  return *Installed();
}

// [SECTION] Queued callbacks

QueuedAdsProvider::~QueuedAdsProvider() {
  // The driver object can outlive the provider, so its back pointer is cleared to keep it from
  // calling into freed memory.
  if (AdsDriver* driver = driver_ ? driver_->GetComponent<AdsDriver>() : nullptr) driver->provider = nullptr;
}

void QueuedAdsProvider::EnsureDriver() {
  if (driver_) return;
  GameObject* object = GameObject::Create("AdsDriver");
  // The driver has to survive scene changes, or queued callbacks would be lost with the scene.
  DontDestroyOnLoad(object);
  object->AddComponent<AdsDriver>()->provider = this;
  driver_ = object;
}

void QueuedAdsProvider::Post(const void* listener, std::function<void()> callback) {
  // The driver is made on the first post, so a provider that is never used adds no object to the
  // scene.
  EnsureDriver();
  pending_.push_back({listener, std::move(callback)});
}

void QueuedAdsProvider::Forget(const void* listener) {
  // The entry is blanked, not erased, and Tick passes over empty callbacks. The pointer is only
  // compared, never followed, so it may belong to a listener already being destroyed.
  for (Pending& entry : pending_)
    if (entry.listener == listener) entry.callback = nullptr;
}

void QueuedAdsProvider::Tick() {
  std::vector<Pending> due;
  // The queue is emptied before anything runs. A callback that calls Load or Show posts into the
  // fresh queue, which is delivered on the next Tick and cannot disturb this loop.
  due.swap(pending_);
  for (Pending& entry : due)
    if (entry.callback) entry.callback();
}

// [SECTION] House adverts

namespace {
// The advert's buttons in the game's look: a coloured face and a white caption, not the plain
// white default.
void StyleButton(Button& button, const Color& face) {
  if (auto* image = button.gameObject()->GetComponent<Image>()) image->color = face;
  if (auto* caption = button.gameObject()->GetComponentInChildren<Text>(true)) {
    caption->color = Color::white;
    caption->fontSize = 26;
  }
}
}  // namespace

// House adverts need neither the id nor the test flag. The provider is ready at once, so a Load
// straight after this works even though the listener is told later.
void HouseAdsProvider::Initialize(const std::string&, bool, IAdsInitializationListener* listener) {
  initialized_ = true;
  if (listener) Post(listener, [listener] { listener->OnInitializationComplete(); });
}

// Any placement id is accepted once the provider is initialised; without a listener nothing is
// loaded at all.
void HouseAdsProvider::Load(const std::string& placementId, IAdsLoadListener* listener) {
  if (!listener) return;
  if (!initialized_) {
    Post(listener, [listener, placementId] {
      listener->OnAdsFailedToLoad(placementId, EAdsLoadError::Initialize, "The advert service is not initialised");
    });
    return;
  }
  // Loading the same placement twice keeps a single entry.
  if (std::find(loaded_.begin(), loaded_.end(), placementId) == loaded_.end()) loaded_.push_back(placementId);
  Post(listener, [listener, placementId] { listener->OnAdsAdLoaded(placementId); });
}

void HouseAdsProvider::Show(const std::string& placementId, IAdsShowListener* listener) {
  if (!listener) return;
  // Refusals are queued like every other answer, so a caller never hears back while still inside
  // Show. The id and message are copied because the caller's strings may be gone by then.
  auto fail = [this, listener, placementId](EAdsShowError error, std::string message) {
    Post(listener, [listener, placementId, error, message] { listener->OnAdsShowFailure(placementId, error, message); });
  };
  if (!initialized_) return fail(EAdsShowError::NotInitialized, "The advert service is not initialised");
  // The panel reference doubles as the "advert on screen" flag, and End clears it.
  if (panel_) return fail(EAdsShowError::AlreadyShowing, "An advert is already on screen");
  if (std::find(loaded_.begin(), loaded_.end(), placementId) == loaded_.end())
    return fail(EAdsShowError::NotReady, "No advert was loaded for \"" + placementId + "\"");
  if (ads.empty()) return fail(EAdsShowError::InternalError, "There is no house advert to show");

  // Adverts take turns: with three of them the shows use 0, 1, 2, then 0 again. Refused shows
  // return earlier and do not use up a turn.
  const HouseAd& ad = ads[next_++ % ads.size()];
  showing_ = listener;
  placement_ = placementId;
  // Unscaled time keeps the countdown running while the game is paused by its time scale.
  endTime_ = Time::unscaledTime() + duration;
  Canvas* canvas = UIFactory::CreateCanvas("HouseAdvert", 1000);
  GameObject* root = canvas->gameObject();
  Image* back = UIFactory::CreatePanel(root, "Panel", Color(0.02f, 0.03f, 0.08f, 1));
  Text* title = UIFactory::CreateText(back->gameObject(), "Title", ad.title, {900, 90});
  RectTransform::Of(title->gameObject())->SetAnchoredPosition({0, 150});
  title->fontSize = 64;
  title->alignment = ETextAnchor::MiddleCenter;
  title->color = Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
  Text* line = UIFactory::CreateText(back->gameObject(), "Line", ad.line, {1000, 60});
  RectTransform::Of(line->gameObject())->SetAnchoredPosition({0, 60});
  line->fontSize = 28;
  line->alignment = ETextAnchor::MiddleCenter;
  line->color = Color::white;
  for (size_t i = 0; i < ad.sprites.size(); ++i) {
    Image* icon = UIFactory::CreateImage(back->gameObject(), "Item" + std::to_string(i + 1), {96, 96}, ad.sprites[i]);
    // Centres the row of icons at 120 units apart: three sprites land at -120, 0 and 120, two at
    // -60 and 60.
    float x = (static_cast<float>(i) - static_cast<float>(ad.sprites.size() - 1) * 0.5f) * 120;
    RectTransform::Of(icon->gameObject())->SetAnchoredPosition({x, -60});
    icon->raycastTarget = false;
  }
  Text* countdown = UIFactory::CreateText(back->gameObject(), "Countdown", "", {300, 40});
  // Anchored to the top right corner, so the negative offsets move it left and down from there;
  // the skip button is placed the same way.
  RectTransform::Of(countdown->gameObject())->SetAnchors({1, 1}, {1, 1});
  RectTransform::Of(countdown->gameObject())->SetAnchoredPosition({-330, -40});
  countdown->fontSize = 24;
  countdown->alignment = ETextAnchor::MiddleRight;
  countdown->color = Color(0.7f, 0.75f, 0.85f, 1);
  countdown_ = countdown;
  Button* skip = UIFactory::CreateButton(back->gameObject(), "Skip", "SKIP", {140, 56});
  RectTransform::Of(skip->gameObject())->SetAnchors({1, 1}, {1, 1});
  RectTransform::Of(skip->gameObject())->SetAnchoredPosition({-100, -40});
  StyleButton(*skip, Color(0.25f, 0.3f, 0.42f, 1));
  skip->onClick.Subscribe([this] { Skip(); });
  Button* close = UIFactory::CreateButton(back->gameObject(), "Close", "CLOSE", {240, 70});
  RectTransform::Of(close->gameObject())->SetAnchoredPosition({0, -220});
  StyleButton(*close, Color(0.2f, 0.6f, 0.3f, 1));
  close->onClick.Subscribe([this] { Close(); });
  // Hidden until Tick sees the time run out; until then only the skip button ends the advert.
  close->gameObject()->SetActive(false);
  closeButton_ = close->gameObject();
  panel_ = root;
  Post(listener, [listener, placementId] { listener->OnAdsShowStart(placementId); });
}

void HouseAdsProvider::Tick() {
  if (panel_) {
    float left = endTime_ - Time::unscaledTime();
    // Adding one after cutting off the fraction keeps the display from reaching zero early: 4.3
    // seconds left shows "5 s" and 0.4 shows "1 s".
    if (Text* text = countdown_.Get()) text->text = left > 0 ? std::to_string(static_cast<int>(left) + 1) + " s" : "";
    if (left <= 0)
      if (GameObject* close = closeButton_.Get(); close && !close->activeSelf()) close->SetActive(true);
  }
  // The base class delivers the queued callbacks, so leaving this call out would silence every
  // listener.
  QueuedAdsProvider::Tick();
}

void HouseAdsProvider::Skip() { End(EAdsShowCompletionState::Skipped); }

void HouseAdsProvider::Close() {
  // The button is hidden until this moment, and the check holds the same rule for a direct call.
  if (Time::unscaledTime() < endTime_) return;  // it has not played to its end yet
  End(EAdsShowCompletionState::Completed);
}

void HouseAdsProvider::End(EAdsShowCompletionState state) {
  // A second Skip or Close finds no panel and does nothing, so one show gives one completion.
  if (!panel_) return;
  Destroy(panel_.Get());
  panel_ = nullptr;
  // A watched advert is used up and the next show needs a new load; a skipped one stays ready,
  // the house content being always at hand.
  if (state != EAdsShowCompletionState::Skipped)
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), placement_), loaded_.end());
  IAdsShowListener* listener = showing_;
  // Cleared before the answer is queued, so the provider is already free for another Show when the
  // listener is told.
  showing_ = nullptr;
  // The placement is copied into the callback because a new Show may overwrite placement_ before
  // delivery.
  if (listener) Post(listener, [listener, placement = placement_, state] { listener->OnAdsShowComplete(placement, state); });
}

// [SECTION] The provider for tests

void TestAdsProvider::Initialize(const std::string& gameId, bool, IAdsInitializationListener* listener) {
  // Calls are recorded before the listener check, so a test also sees those made without a
  // listener.
  calls.push_back("init " + gameId);
  if (!listener) return;
  // A forced failure leaves initialized_ as it was, so later loads fail too unless an earlier call
  // succeeded.
  if (failInitialization) {
    Post(listener, [listener] { listener->OnInitializationFailed(EAdsInitializationError::InternalError, "told to fail"); });
    return;
  }
  initialized_ = true;
  Post(listener, [listener] { listener->OnInitializationComplete(); });
}

void TestAdsProvider::Load(const std::string& placementId, IAdsLoadListener* listener) {
  calls.push_back("load " + placementId);
  if (!listener) return;
  // A load before initialisation is answered with NoFill here, the same as a forced failure,
  // whereas the house provider answers Initialize.
  if (failLoad || !initialized_) {
    Post(listener, [listener, placementId] { listener->OnAdsFailedToLoad(placementId, EAdsLoadError::NoFill, "told to fail"); });
    return;
  }
  Post(listener, [listener, placementId] { listener->OnAdsAdLoaded(placementId); });
}

// Neither initialisation nor a prior load is checked; only failShow makes a show fail.
void TestAdsProvider::Show(const std::string& placementId, IAdsShowListener* listener) {
  calls.push_back("show " + placementId);
  if (!listener) return;
  if (failShow) {
    Post(listener, [listener, placementId] {
      listener->OnAdsShowFailure(placementId, EAdsShowError::NotReady, "told to fail");
    });
    return;
  }
  // Start and completion arrive in the same Tick, one after the other. The result is copied now,
  // so changing showResult afterwards does not affect a show already queued.
  Post(listener, [listener, placementId, state = showResult] {
    listener->OnAdsShowStart(placementId);
    listener->OnAdsShowComplete(placementId, state);
  });
}

}  // namespace engine
