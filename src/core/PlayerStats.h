// PlayerStats: the statistics of one participant of a match (a player or a computer bot) and of
// the second campaign's player: score, shots, hits, kills, damage, gates, the victory flag and the
// display names in a random text colour. Weapons and projectiles count into it; the end of a match
// carries it between peers as a compact byte record.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace engine {
class ByteReader;
class ByteWriter;
}  // namespace engine

namespace spacetd {

class PlayerStats {
 public:
  /// The common record's size on the wire.
  static constexpr size_t kRecordSize = 22;
  /// Longest bot name a peer may send, in bytes.
  static constexpr uint32_t kMaxNickBytes = 64;
  /// Largest count a peer may report for shots, hits or kills in one match.
  static constexpr int32_t kMaxCount = 10'000'000;

  bool IsBot = false;
  int BotIndex = 0;
  int ActorId = 0;
  int Scores = 0;
  bool Notified = false;

  std::string nickName;
  engine::Color color = engine::Color::white;
  int shots = 0;
  int ammoHits = 0;
  float laserHits = 0;
  int kills = 0;
  bool victory = false;
  float damageDealt = 0;
  uint8_t gatesDestroyed = 0;

  std::string TextColor;     ///< RRGGBB, upper case
  std::string Nickname;      ///< the name in its colour tag
  std::string ProNickname;
  std::string WhiteNickname;  ///< the name without colour

  PlayerStats() = default;
  /// A computer bot's record.
  static PlayerStats ForBot(int botIndex, const std::string& botNick);
  /// A human player's record.
  static PlayerStats ForPlayer(int actorId, const std::string& playerNick);

  /// (laser hits + hits) / shots; 0 without shots.
  float Accuracy() const;
  /// A kill's score, weighted by (2 + accuracy) and the match's score multiplier.
  void AddScores(int scores);
  void SetScores(int value) { Scores = value; }
  /// Shots, hits, kills and damage back to zero; score, victory and gates stay.
  void ClearStats();
  void Clear() { Notified = false; }

  // [SECTION] Byte records
  void Serialize(engine::ByteWriter& out) const;
  void SerializeBot(engine::ByteWriter& out) const;
  /// Reads the common record into this one. A short or implausible record (negative or
  /// out-of-range counts, non-finite values, hits above shots) changes nothing and answers false.
  bool Deserialize(engine::ByteReader& in);
  /// Reads a bot record; none when it is short, its name too long or its counts implausible.
  static std::optional<PlayerStats> DeserializeBot(engine::ByteReader& in);

 private:
  void RandomColor();
  void NameAsBot();
};

}  // namespace spacetd
