// LanguageProfileTips: one set of loading-screen tips in one language.
#pragma once
#include <string>
#include <vector>

#include "platform/storage/JsonReader.h"

namespace spacetd {

struct Tip {
  std::string text;
};

class LanguageProfileTips {
 public:
  int tipsFontSize = 40;
  std::vector<Tip> listTip;

  /// A tip drawn at random from the game's random source; empty when the set has none.
  std::string GetTip() const;

  /// "tipsFontSize" and "listTip", a list of strings.
  void Load(const engine::JsonReader& reader);
};

}  // namespace spacetd
