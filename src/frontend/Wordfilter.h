// Wordfilter: the nickname's bad-word check over every language's word lists.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace spacetd {

class WordfilterData;

class Wordfilter : public engine::Component {
  ENGINE_COMPONENT(Wordfilter)
 public:
  std::vector<const WordfilterData*> _languages;

  /// True when any language's lists find a bad word in the text.
  bool HasBadWord(const std::string& text) const;
};

}  // namespace spacetd
