// ScriptableWiki.
#include "frontend/ScriptableWiki.h"

#include <utility>

#include "platform/storage/JsonReader.h"

namespace spacetd {

// Loads a wiki entry from JSON and locks it by comparing level and round as an ordered pair: with
// a minimum of (2, 5), position (2, 4) is locked and (3, 0) is open.
void ScriptableWiki::UpdateState(int maxLevel, int maxRound) {
  locked_ = useLock && std::make_pair(maxLevel, maxRound) < std::make_pair(minLevelIndex, minRoundIndex);
}

void ScriptableWiki::Load(const engine::JsonReader& reader) {
  sprite = reader.String("sprite");
  text = MemoLocalization::Read(reader.Object("text"));
  lockText = MemoLocalization::Read(reader.Object("lockText"));
  useLock = reader.Bool("useLock");
  minLevelIndex = reader.Int("minLevelIndex");
  minRoundIndex = reader.Int("minRoundIndex");
}

}  // namespace spacetd
