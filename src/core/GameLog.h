// GameLog: the match's event feed. Short lines (players and bots coming and going, gates
// destroyed, items unlocked, the captain's radio lines) appear at the top of a list and fade out
// a few seconds later. GameLogLine is one such line. The feed lives in the core so that the
// statistics records, the radio queue and the turret unlocks can write to it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/MemoLocalization.h"
#include "core/ZPoolerObjects.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace spacetd {

/// One line of the feed: shown at full opacity, then after `fadeAfter` seconds faded out over
/// `fadingTime` seconds (game time), then deactivated, which hands it back to the feed's pool.
class GameLogLine : public engine::Component {
  ENGINE_COMPONENT(GameLogLine)
 public:
  float fadeAfter = 5;
  float fadingTime = 1;
  engine::Ref<engine::Text> text;
  /// Opacity of everything on the line.
  engine::Ref<engine::CanvasGroup> group;
  /// Seconds of fading done (0 while the line is shown in full).
  float timer = 0;

  void OnEnable() override;

 private:
  engine::Routine Fade();
};

/// The feed's texts in the current language; `playerConnected`, `playerDisconnected` and
/// `itemUnlocked` carry one "{0}".
struct GameLogTexts {
  MemoLocalization playerConnected, playerDisconnected, gateDestroyed, lastGateDestroyed, itemUnlocked;
  TurretLocalization captain;
  /// English texts; a text file fills the four languages.
  GameLogTexts();
  /// Reads the file's fields; a missing or damaged file keeps the English texts (and says so).
  static GameLogTexts Load(const std::string& assetPath);
};

class GameLog : public engine::Component {
  ENGINE_COMPONENT(GameLog)
 public:
  GameLog() = default;
  /// A copy starts without a pool: the pooled lines belong to the original.
  GameLog(const GameLog& other)
      : engine::Component(other), texts(other.texts), logContent(other.logContent), linePrefab(other.linePrefab) {}

  GameLogTexts texts;
  /// The lines' parent: the newest line is its first child.
  engine::Ref<engine::GameObject> logContent;
  /// The line template: a GameLogLine with its text.
  engine::Ref<engine::GameObject> linePrefab;
  bool initiated = false;

  /// The scene's feed, found and set up on first use; none in a scene without one.
  static GameLog* GetInstance();

  void AddLog(const std::string& text);
  /// The nickname goes in as given: callers pass it escaped (and coloured) for rich text.
  void LogPlayerConnected(const std::string& nickname);
  void LogPlayerDisconnected(const std::string& nickname);
  void LogGateDestroyed(bool isLast);
  void LogCaptain(const std::string& text);
  void ItemUnlocked(const std::string& itemName);

  /// The lines on show, newest first, as their texts.
  std::vector<std::string> ShownLines() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void Init();
  std::unique_ptr<ZPoolerObjects> pool_;
  static engine::Ref<GameLog> instance_;
};

/// "{0}" in `format` replaced by `value` (every place it stands).
std::string FormatOne(const std::string& format, const std::string& value);

}  // namespace spacetd
