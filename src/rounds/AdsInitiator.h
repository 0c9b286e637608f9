// Rewarded adverts: AdsInitiator starts the advert service and loads an advert for each advert
// button; AdButton is such a button (clickable once its advert is loaded; a watched advert runs
// its reward); AdRewardEffect is survival's gold buff, which doubles the bounty for a while.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/Timer.h"
#include "platform/ads/Advertisement.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace spacetd {

enum class AdType { None = 0, ResultWindow = 1, GoldBuff = 2 };

class AdButton;
class AdsInitiator;

/// What the advert service calls back: a handle that outlives the component it speaks for and
/// passes a callback on only while that component exists (a scene can end with adverts pending).
class AdsRelay : public engine::IAdsInitializationListener, public engine::IAdsLoadListener, public engine::IAdsShowListener {
 public:
  engine::Ref<AdsInitiator> initiator;
  engine::Ref<AdButton> button;
  /// A relay for the component; relays of components that are gone are dropped on the way.
  static AdsRelay* For(AdsInitiator* initiator);
  static AdsRelay* For(AdButton* button);

  void OnInitializationComplete() override;
  void OnInitializationFailed(engine::EAdsInitializationError error, const std::string& message) override;
  void OnAdsAdLoaded(const std::string& placementId) override;
  void OnAdsFailedToLoad(const std::string& placementId, engine::EAdsLoadError error, const std::string& message) override;
  void OnAdsShowFailure(const std::string& placementId, engine::EAdsShowError error, const std::string& message) override;
  void OnAdsShowStart(const std::string&) override {}
  void OnAdsShowClick(const std::string&) override {}
  void OnAdsShowComplete(const std::string& placementId, engine::EAdsShowCompletionState state) override;

 private:
  static void DropGone();
};

class AdsInitiator : public engine::Component, public engine::IAdsInitializationListener {
  ENGINE_COMPONENT(AdsInitiator)
 public:
  static std::string GameId;
  static std::string MyPlacementId;
  /// The kind of the advert last asked for.
  static spacetd::AdType AdType;

  std::vector<engine::Ref<AdButton>> buttons;
  /// The advertising account; the game's own adverts need none.
  std::string gameId = "house";
  std::string myPlacementId = "rewardedVideo";

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnInitializationComplete() override;
  void OnInitializationFailed(engine::EAdsInitializationError error, const std::string& message) override;

 private:
  AdsRelay* relay_ = nullptr;
};

class AdButton : public engine::Component, public engine::IAdsLoadListener, public engine::IAdsShowListener {
  ENGINE_COMPONENT(AdButton)
 public:
  spacetd::AdType adType = spacetd::AdType::None;
  /// The reward, run once per watched advert.
  engine::Event<> onFinish;
  engine::Ref<engine::Button> button;
  /// Where the button says why an advert failed; optional.
  engine::Ref<engine::Text> textStatus;

  void ButtonClick();
  void LoadAd();
  void SetButtonState(bool interactable);

  void Awake() override;
  void OnDestroy() override;
  void OnAdsAdLoaded(const std::string& placementId) override;
  void OnAdsFailedToLoad(const std::string& placementId, engine::EAdsLoadError error, const std::string& message) override;
  void OnAdsShowFailure(const std::string& placementId, engine::EAdsShowError error, const std::string& message) override;
  void OnAdsShowStart(const std::string&) override {}
  void OnAdsShowClick(const std::string&) override {}
  void OnAdsShowComplete(const std::string& placementId, engine::EAdsShowCompletionState state) override;

 private:
  void Report(const std::string& heading, const std::string& error, const std::string& message);
  bool wired_ = false;
  bool loaded_ = false;
  AdsRelay* relay_ = nullptr;
};

class AdRewardEffect : public engine::Component {
  ENGINE_COMPONENT(AdRewardEffect)
 public:
  engine::Ref<engine::GameObject> buttonAd;
  float rewardTime = 180;
  engine::Ref<engine::Image> imageProgress;
  float updateTime = 1;
  Timer timer;

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Tick();
};

}  // namespace spacetd
