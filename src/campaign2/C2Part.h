// C2Part: a part of the second-campaign scene that the controller sets up in its fixed order
// (the round director, the results and defeat windows).
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class C2Part : public engine::Component {
 public:
  /// The first pass of the start-up: register, subscribe to the events this part must hear early.
  virtual void InitInstance() {}
  /// The second pass, once every part has run its first.
  virtual void Init() {}
};

}  // namespace spacetd
