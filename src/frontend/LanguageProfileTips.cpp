// Loading-screen tips.
#include "frontend/LanguageProfileTips.h"

#include "platform/math/Random.h"

namespace spacetd {

// Keeps a set of loading tips read from a language file and gives one at random, or an empty text
// when there are none.
std::string LanguageProfileTips::GetTip() const {
  if (listTip.empty()) return {};
  // Relies on Range leaving out its upper bound: three tips give an index from 0 to 2.
  return listTip[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(listTip.size())))].text;
}

void LanguageProfileTips::Load(const engine::JsonReader& reader) {
  tipsFontSize = reader.Int("tipsFontSize", tipsFontSize);
  // Without the key the present tips stay; with it they are replaced, not added to.
  if (!reader.Has("listTip")) return;
  listTip.clear();
  for (const std::string& text : reader.Strings("listTip")) listTip.push_back({text});
}

}  // namespace spacetd
