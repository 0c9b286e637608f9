// MatchStats.
#include "multiplayer/MatchStats.h"

#include <cctype>
#include <cstdio>

#include "core/GameLog.h"
#include "platform/engine/Log.h"
#include "platform/math/Random.h"
#include "platform/ui/RichText.h"

namespace spacetd {

namespace {
// Builds the match record of a player or a bot, formats its name for the event feed and moves its
// results to and from bytes. ForPlayer and ForBot fill in the identity; ProNickname adds colour
// and escaping. WriteBot and ReadBot wrap WriteCommon and ReadCommon, and each pair must keep the
// same field order and widths.
std::string RandomColor() {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", engine::Random::Range(64, 256), engine::Random::Range(64, 256),
                engine::Random::Range(64, 256));
  return text;
}
}  // namespace

// Negative indexes count as 0 and larger ones wrap, so index 4 gives "Tobrak" again.
const char* MatchStats::BotName(int botIndex) {
  static const char* const kNames[] = {"Mirel", "Tobrak", "Quasarix"};
  constexpr int kCount = 3;
  if (botIndex < 0) botIndex = 0;
  return kNames[botIndex % kCount];
}

MatchStats MatchStats::ForPlayer(int actorId, const std::string& nickName) {
  MatchStats record;
  record.actorId = actorId;
  record.nickName = nickName;
  return record;
}

MatchStats MatchStats::ForBot(int botIndex, const std::string& nickName) {
  MatchStats record;
  record.isBot = true;
  record.botIndex = botIndex;
  // A bot's actorId is its bot index, so it can equal a player's number; isBot tells them apart.
  record.actorId = botIndex;
  record.nickName = nickName;
  record.color = RandomColor();
  return record;
}

void MatchStats::NotifyConnected() {
  if (connectShown) return;
  connectShown = true;
  engine::Log::Info("match: " + nickName + " connected");
  if (GameLog* feed = GameLog::GetInstance()) feed->LogPlayerConnected(ProNickname());
}

std::string MatchStats::ProNickname() const {
  // A colour that is not six hex digits falls back to white, which keeps stray text out of the
  // tag.
  std::string shown = IsHexColor(color) ? color : "FFFFFF";
  return "<color=#" + shown + ">" + EscapeRichText(nickName) + "</color>";
}

// Writes 1 + 4 + 4 + 4 + 4 + 4 + 1 = 22 bytes, the value of kCommonBytes; a new field must change
// that constant and ReadCommon too.
void MatchStats::WriteCommon(engine::ByteWriter& out) const {
  out.WriteU8(victory ? 1 : 0);
  out.WriteI32(stats.shots);
  out.WriteI32(stats.ammoHits);
  out.WriteF32(stats.laserHits);
  out.WriteI32(stats.kills);
  out.WriteF32(damage);
  out.WriteU8(gatesDestroyed);
}

bool MatchStats::ReadCommon(engine::ByteReader& in) {
  if (in.Remaining() < kCommonBytes) return false;
  victory = in.ReadU8() != 0;
  stats.shots = in.ReadI32();
  stats.ammoHits = in.ReadI32();
  stats.laserHits = in.ReadF32();
  stats.kills = in.ReadI32();
  damage = in.ReadF32();
  gatesDestroyed = in.ReadU8();
  return in.Ok();
}

void MatchStats::WriteBot(engine::ByteWriter& out) const {
  out.WriteI32(botIndex);
  out.WriteString(nickName);
  out.WriteI32(stats.Scores);
  WriteCommon(out);
}

bool MatchStats::ReadBot(engine::ByteReader& in) {
  if (in.Remaining() < 4 + 1) return false;
  int32_t index = in.ReadI32();
  uint32_t length = in.Read7BitEncoded();
  // Checks the whole rest before reading it: a 5-byte nickname needs 5 + 4 + 22 = 31 more bytes.
  if (!in.Ok() || length > kMaxNicknameBytes || in.Remaining() < length + 4 + kCommonBytes) return false;
  auto name = in.ReadBytes(length);
  // Reads into a copy, so a failure leaves this record as it was, and fields the message lacks,
  // such as the colour, keep their values.
  MatchStats read = *this;
  read.botIndex = index;
  read.actorId = index;
  read.isBot = true;
  read.nickName.assign(name.begin(), name.end());
  read.stats.Scores = in.ReadI32();
  if (!read.ReadCommon(in)) return false;
  *this = read;
  return true;
}

std::string EscapeRichText(const std::string& text) { return engine::RichText::Escape(text); }

bool IsHexColor(const std::string& color) {
  if (color.size() != 6) return false;
  // std::isxdigit is undefined for negative values, hence unsigned char.
  for (unsigned char c : color)
    if (!std::isxdigit(c)) return false;
  return true;
}

}  // namespace spacetd
