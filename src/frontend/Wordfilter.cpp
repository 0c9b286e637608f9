// Wordfilter.
#include "frontend/Wordfilter.h"

#include "frontend/WordfilterData.h"

namespace spacetd {

// Asks each language's lists in turn and stops at the first hit; null entries are skipped.
bool Wordfilter::HasBadWord(const std::string& text) const {
  for (const WordfilterData* language : _languages)
    if (language && language->CheckForBadWord(text)) return true;
  return false;
}

}  // namespace spacetd
