// WordfilterData.
#include "frontend/WordfilterData.h"

#include "platform/storage/JsonReader.h"
#include "platform/ui/TextCase.h"

namespace spacetd {

namespace {
// Lower-cases a text, cuts it at spaces and calls a piece bad when it holds a listed swear word
// and no excusing word. Words are matched as substrings in exact case, which is why both the text
// and the loaded lists are lowered.
bool Contains(const std::string& text, const std::vector<std::string>& words, size_t& found) {
  for (size_t i = 0; i < words.size(); ++i) {
    // An empty word would be found in every piece, so it is skipped.
    if (!words[i].empty() && text.find(words[i]) != std::string::npos) {
      found = i;
      return true;
    }
  }
  return false;
}
}  // namespace

bool WordfilterData::CheckForBadWord(const std::string& text) const {
  const std::string lower = engine::TextCase::ToLower(text);
  size_t start = 0;
  for (;;) {
    size_t space = lower.find(' ', start);
    // Two spaces in a row give an empty piece, which matches nothing.
    if (CheckWord(lower.substr(start, space == std::string::npos ? std::string::npos : space - start))) return true;
    if (space == std::string::npos) return false;
    start = space + 1;
  }
}

bool WordfilterData::CheckWord(const std::string& piece) const {
  size_t found = 0;
  if (!Contains(piece, _swearWords, found)) return false;
  return !Contains(piece, _exceptWords, found);
}

void WordfilterData::Load(const engine::JsonReader& reader) {
  // Lists are stored lower case; lowering them again keeps a designer's slip harmless.
  for (const std::string& word : reader.Strings("_swearWords")) _swearWords.push_back(engine::TextCase::ToLower(word));
  for (const std::string& word : reader.Strings("_exceptWords")) _exceptWords.push_back(engine::TextCase::ToLower(word));
}

}  // namespace spacetd
