// ButtonURL: a button that opens one of the game's own web pages.
#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace spacetd {

class ButtonURL : public engine::Component {
  ENGINE_COMPONENT(ButtonURL)
 public:
  std::string _url;

  /// The click cue, then the page; only http and https addresses are opened.
  void ClickDiscord();
};

}  // namespace spacetd
