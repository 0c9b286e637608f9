// A refilling budget of messages or bytes for one connection.
#pragma once

#include <algorithm>

namespace engine::netserver {

class TokenBucket {
 public:
  TokenBucket() = default;
  TokenBucket(double perSecond, double burst, double now)
      : perSecond_(perSecond), burst_(burst), tokens_(burst), last_(now) {}

  /// Takes `cost` tokens if the bucket holds them.
  bool Take(double cost, double now) {
    tokens_ = std::min(burst_, tokens_ + (now - last_) * perSecond_);
    last_ = now;
    if (tokens_ < cost) return false;
    tokens_ -= cost;
    return true;
  }

 private:
  double perSecond_ = 0.0;
  double burst_ = 0.0;
  double tokens_ = 0.0;
  double last_ = 0.0;
};

}  // namespace engine::netserver
