// QueuedAdsProvider: the common part of the providers. Callbacks are queued and delivered on a
// later frame by a driver object that survives scene loads; a listener that was forgotten gets
// nothing.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ads/Advertisement.h"
#include "platform/engine/GameObject.h"

namespace engine {

class QueuedAdsProvider : public IAdsProvider {
 public:
  ~QueuedAdsProvider() override;
  bool IsInitialized() const override { return initialized_; }
  void SetMetaData(const std::string& group, const std::string& key, const std::string& value) override {
    metaData_[group + "." + key] = value;
  }
  void Forget(const void* listener) override;
  /// The metadata set so far, "group.key" to value.
  const std::map<std::string, std::string>& MetaData() const { return metaData_; }
  /// Delivers the callbacks due; the driver calls it every frame.
  virtual void Tick();

 protected:
  /// Runs `callback` on a later frame unless `listener` is forgotten first.
  void Post(const void* listener, std::function<void()> callback);
  bool initialized_ = false;

 private:
  void EnsureDriver();
  struct Pending {
    const void* listener;
    std::function<void()> callback;
  };
  std::vector<Pending> pending_;
  std::map<std::string, std::string> metaData_;
  Ref<GameObject> driver_;
};

/// The driver: ticks the provider every frame, in every scene.
class AdsDriver : public Component {
  ENGINE_COMPONENT(AdsDriver)
 public:
  QueuedAdsProvider* provider = nullptr;
  void Update() override {
    if (provider) provider->Tick();
  }
};

}  // namespace engine
