// ScriptableWiki: one wiki entry about an enemy, with its picture and text in four languages,
// optionally locked until the player's saves have reached a given level and round.
#pragma once
#include <string>

#include "core/MemoLocalization.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class ScriptableWiki : public engine::ScriptableObject {
 public:
  std::string sprite;
  MemoLocalization text;
  MemoLocalization lockText;
  bool useLock = false;
  int minLevelIndex = 0;
  int minRoundIndex = 0;

  bool IsLocked() const { return locked_; }
  /// Locked exactly when the entry uses a lock and the furthest position is below its minimum.
  void UpdateState(int maxLevel, int maxRound);

  void Load(const engine::JsonReader& reader) override;

 private:
  bool locked_ = false;
};

}  // namespace spacetd
