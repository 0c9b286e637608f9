// HouseAdsProvider: the game's own adverts. An advert is a full-screen panel of the game's own
// content (its title, a line about it and its turrets) that plays for a few seconds of real
// time with a countdown; the viewer can skip it, or watch it to its end and close it, which
// completes it. Loading always succeeds once the service is initialised, since the content is
// the game's own.
#pragma once
#include <string>
#include <vector>

#include "platform/ads/QueuedAdsProvider.h"

namespace engine {

class Text;

struct HouseAd {
  std::string title;
  std::string line;
  /// Sprite names shown in a row under the line.
  std::vector<std::string> sprites;
};

class HouseAdsProvider : public QueuedAdsProvider {
 public:
  /// Seconds an advert plays before it can be closed as watched.
  float duration = 5;
  std::vector<HouseAd> ads = {{"SPACE TD", "Hold the station. Upgrade your turrets. Win the rounds.", {}}};

  void Initialize(const std::string& gameId, bool testMode, IAdsInitializationListener* listener) override;
  void Load(const std::string& placementId, IAdsLoadListener* listener) override;
  void Show(const std::string& placementId, IAdsShowListener* listener) override;

  /// The advert on screen: its panel, or null.
  GameObject* panel() const { return panel_.Get(); }
  /// Ends the advert on screen as the viewer would: skipped, or closed after it has played.
  void Skip();
  void Close();
  void Tick() override;

 private:
  void End(EAdsShowCompletionState state);
  std::vector<std::string> loaded_;
  Ref<GameObject> panel_;
  Ref<Text> countdown_;
  Ref<GameObject> closeButton_;
  IAdsShowListener* showing_ = nullptr;
  std::string placement_;
  float endTime_ = 0;
  size_t next_ = 0;
};

}  // namespace engine
