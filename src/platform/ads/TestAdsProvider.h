// TestAdsProvider: a provider that does what it is told, for tests and scripted runs: it can
// fail the initialisation, a load or a show, and ends every show skipped, completed or unknown.
#pragma once
#include <string>
#include <vector>

#include "platform/ads/QueuedAdsProvider.h"

namespace engine {

class TestAdsProvider : public QueuedAdsProvider {
 public:
  bool failInitialization = false;
  bool failLoad = false;
  bool failShow = false;
  EAdsShowCompletionState showResult = EAdsShowCompletionState::Completed;
  /// What it was asked, in order ("init <id>", "load <placement>", "show <placement>").
  std::vector<std::string> calls;

  void Initialize(const std::string& gameId, bool testMode, IAdsInitializationListener* listener) override;
  void Load(const std::string& placementId, IAdsLoadListener* listener) override;
  void Show(const std::string& placementId, IAdsShowListener* listener) override;
};

}  // namespace engine
