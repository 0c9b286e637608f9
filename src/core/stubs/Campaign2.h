// Campaign2: stand-in for the second campaign's controller until that campaign lands. Shared code
// tells the second campaign by its instance, which no scene has yet.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class Campaign2 : public engine::Component {
  ENGINE_COMPONENT(Campaign2)
 public:
  static Campaign2* Instance() { return instance_.Get(); }

 private:
  static inline engine::Ref<Campaign2> instance_;
};

}  // namespace spacetd
