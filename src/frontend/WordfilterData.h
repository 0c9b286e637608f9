// WordfilterData: one language's bad words for the nickname check, with the words that excuse
// them ("class" is fine although it holds a swear word). Both lists are lower case.
#pragma once
#include <string>
#include <vector>

#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class WordfilterData : public engine::ScriptableObject {
 public:
  std::vector<std::string> _swearWords;
  std::vector<std::string> _exceptWords;

  /// Lower-cases the text, splits it at every space and checks each piece.
  bool CheckForBadWord(const std::string& text) const;
  /// The first swear word inside the piece decides: bad unless an exception word is inside too.
  bool CheckWord(const std::string& piece) const;

  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
