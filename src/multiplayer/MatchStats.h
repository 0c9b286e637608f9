// MatchStats: one player's or bot's line of a match: who it is (actor number or bot index,
// nickname, colour) and its statistics record, with the byte forms the match's end message uses.
#pragma once
#include <cstdint>
#include <string>

#include "core/PlayerStats.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"

namespace spacetd {

class MatchStats {
 public:
  /// Bytes of the common record: victory, shots, hits, laser hits, kills, damage, gates.
  static constexpr size_t kCommonBytes = 22;
  /// Longest nickname a peer's message may carry (bytes of UTF-8).
  static constexpr uint32_t kMaxNicknameBytes = 64;
  /// The bots' names, by place after the players.
  static const char* BotName(int botIndex);

  /// A room player's record.
  static MatchStats ForPlayer(int actorId, const std::string& nickName);
  /// A bot's record; its colour is drawn anew.
  static MatchStats ForBot(int botIndex, const std::string& nickName);

  PlayerStats stats;
  int actorId = 0;
  bool isBot = false;
  int botIndex = -1;
  std::string nickName;
  /// Six hexadecimal digits (RGB).
  std::string color = "FFFFFF";
  bool victory = false;
  float damage = 0;
  uint8_t gatesDestroyed = 0;
  /// The event feed has shown this player's connect line.
  bool connectShown = false;

  int Score() const { return stats.Scores; }
  /// The nickname in the record's colour, escaped for rich text.
  std::string ProNickname() const;
  /// Writes the player's connect line to the event feed once (until `connectShown` is cleared).
  void NotifyConnected();
  /// The nickname as plain text.
  const std::string& WhiteNickname() const { return nickName; }

  void WriteCommon(engine::ByteWriter& out) const;
  /// False (the record unchanged) when fewer than kCommonBytes remain.
  bool ReadCommon(engine::ByteReader& in);
  /// Bot form: index, nickname, score, common record.
  void WriteBot(engine::ByteWriter& out) const;
  /// False when the bytes end early or the nickname is too long; the record is then unchanged.
  bool ReadBot(engine::ByteReader& in);
};

/// `text` with the rich-text markup characters made harmless.
std::string EscapeRichText(const std::string& text);
/// Whether `color` is exactly six hexadecimal digits.
bool IsHexColor(const std::string& color);

}  // namespace spacetd
