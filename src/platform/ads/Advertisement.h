// Advertisement: the rewarded-advert service the game talks to. A provider behind it does the
// work; the game itself only initialises it (with an account id and privacy metadata), loads
// and shows a placement, and hears back through the listeners below. Every callback comes on the
// main thread, from a later frame than the call that caused it.
//
// The game ships one real provider: its own house adverts (HouseAdsProvider), full-screen panels
// of the game's own content. No third-party advert network is built in.
#pragma once
#include <memory>
#include <string>

namespace engine {

enum class EAdsInitializationError { Unknown = 0, InternalError = 1, InvalidArgument = 2, AdBlockerDetected = 3 };
enum class EAdsLoadError { Unknown = 0, Initialize = 1, Internal = 2, InvalidArgument = 3, NoFill = 4, Timeout = 5 };
enum class EAdsShowError { Unknown = 0, NotInitialized = 1, NotReady = 2, VideoPlayerError = 3, InvalidArgument = 4,
                           NoConnection = 5, AlreadyShowing = 6, InternalError = 7 };
/// How a shown advert ended.
enum class EAdsShowCompletionState { Skipped = 0, Completed = 1, Unknown = 2 };

const char* ToString(EAdsInitializationError error);
const char* ToString(EAdsLoadError error);
const char* ToString(EAdsShowError error);

class IAdsInitializationListener {
 public:
  virtual ~IAdsInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(EAdsInitializationError error, const std::string& message) = 0;
};

class IAdsLoadListener {
 public:
  virtual ~IAdsLoadListener() = default;
  virtual void OnAdsAdLoaded(const std::string& placementId) = 0;
  virtual void OnAdsFailedToLoad(const std::string& placementId, EAdsLoadError error, const std::string& message) = 0;
};

class IAdsShowListener {
 public:
  virtual ~IAdsShowListener() = default;
  virtual void OnAdsShowFailure(const std::string& placementId, EAdsShowError error, const std::string& message) = 0;
  virtual void OnAdsShowStart(const std::string& placementId) = 0;
  virtual void OnAdsShowClick(const std::string& placementId) = 0;
  virtual void OnAdsShowComplete(const std::string& placementId, EAdsShowCompletionState state) = 0;
};

/// What a provider does. Listeners may be destroyed before their callback: a provider keeps
/// them as weak handles through Advertisement, which drops callbacks to listeners gone.
class IAdsProvider {
 public:
  virtual ~IAdsProvider() = default;
  virtual void Initialize(const std::string& gameId, bool testMode, IAdsInitializationListener* listener) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void SetMetaData(const std::string& group, const std::string& key, const std::string& value) = 0;
  virtual void Load(const std::string& placementId, IAdsLoadListener* listener) = 0;
  virtual void Show(const std::string& placementId, IAdsShowListener* listener) = 0;
  /// Called when a listener goes away; no callback may reach it afterwards.
  virtual void Forget(const void* listener) = 0;
};

/// The service: a static facade over the installed provider (the house adverts unless a test
/// installs another).
class Advertisement {
 public:
  static void SetProvider(std::shared_ptr<IAdsProvider> provider);
  static IAdsProvider& Provider();

  static void Initialize(const std::string& gameId, bool testMode, IAdsInitializationListener* listener) {
    Provider().Initialize(gameId, testMode, listener);
  }
  static bool isInitialized() { return Provider().IsInitialized(); }
  static void SetMetaData(const std::string& group, const std::string& key, const std::string& value) {
    Provider().SetMetaData(group, key, value);
  }
  static void Load(const std::string& placementId, IAdsLoadListener* listener) { Provider().Load(placementId, listener); }
  static void Show(const std::string& placementId, IAdsShowListener* listener) { Provider().Show(placementId, listener); }
  static void Forget(const void* listener) { Provider().Forget(listener); }
};

}  // namespace engine
