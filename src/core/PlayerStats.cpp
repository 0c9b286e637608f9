// PlayerStats.
#include "core/PlayerStats.h"

#include <cmath>
#include <cstdio>

#include "core/MatchHub.h"
#include "platform/math/Random.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"
#include "platform/ui/RichText.h"

namespace spacetd {

namespace {

// Builds a participant's named and coloured record, weighs its score, and turns it into bytes and
// back. The factories draw the colour first, since the name tags embed its hex text. Serialize and
// ReadCommon share one fixed field order and must change together with kRecordSize; the bot form
// puts index, name and score in front of that common part. Reading checks the whole common part
// before copying a field, so a bad one leaves the target untouched.
std::string HexColor(const engine::Color& c) {
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
  // Six hex digits and the terminating zero need 7 bytes. Clamping keeps each channel to two
  // digits: 0.5 gives 127.5, rounded to 128 and written as 80.
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

// A name from a peer goes into markup: it must show as written, never as tags.
std::string ColorTag(const std::string& hex, const std::string& nick) {
  return "<color=#" + hex + ">" + engine::RichText::Escape(nick) + "</color>";
}

struct CommonRecord {
  bool victory = false;
  int32_t shots = 0, ammoHits = 0, kills = 0;
  float laserHits = 0, damageDealt = 0;
  uint8_t gates = 0;
};

bool Plausible(const CommonRecord& r) {
  auto count = [](int32_t v) { return v >= 0 && v <= PlayerStats::kMaxCount; };
  if (!count(r.shots) || !count(r.ammoHits) || !count(r.kills)) return false;
  // Comparisons with NaN are false, so the sign checks below would let a NaN damageDealt through;
  // finiteness has to be tested separately.
  if (!std::isfinite(r.laserHits) || !std::isfinite(r.damageDealt)) return false;
  if (r.laserHits < 0 || r.damageDealt < 0) return false;
  // A shotgun counts a pellet as a shot and a hit: hits never outnumber shots.
  return static_cast<float>(r.ammoHits) + r.laserHits <= static_cast<float>(r.shots) + 0.001f;
}

std::optional<CommonRecord> ReadCommon(engine::ByteReader& in) {
  // The 22 bytes are 1 for victory, five 4-byte values and 1 for gates.
  if (in.Remaining() < PlayerStats::kRecordSize) return std::nullopt;
  CommonRecord r;
  uint8_t victory = in.ReadU8();
  r.shots = in.ReadI32();
  r.ammoHits = in.ReadI32();
  r.laserHits = in.ReadF32();
  r.kills = in.ReadI32();
  r.damageDealt = in.ReadF32();
  r.gates = in.ReadU8();
  // The victory byte must be exactly 0 or 1; another value rejects the whole record.
  if (!in.Ok() || victory > 1 || !Plausible(r)) return std::nullopt;
  r.victory = victory == 1;
  return r;
}

}  // namespace

PlayerStats PlayerStats::ForBot(int botIndex, const std::string& botNick) {
  PlayerStats stats;
  stats.BotIndex = botIndex;
  stats.nickName = botNick;
  stats.RandomColor();
  stats.NameAsBot();
  return stats;
}

PlayerStats PlayerStats::ForPlayer(int actorId, const std::string& playerNick) {
  PlayerStats stats;
  stats.ActorId = actorId;
  stats.nickName = playerNick;
  stats.RandomColor();
  stats.Nickname = stats.ProNickname = ColorTag(stats.TextColor, playerNick);
  stats.WhiteNickname = playerNick;
  stats.IsBot = false;
  return stats;
}

void PlayerStats::RandomColor() {
  color = engine::Color::HSVToRGB(engine::Random::Value(), 1, 1);
  color.a = 1;
  TextColor = HexColor(color);
}

void PlayerStats::NameAsBot() {
  Nickname = ProNickname = "Bot " + ColorTag(TextColor, nickName);
  WhiteNickname = "Bot " + nickName;
  IsBot = true;
}

float PlayerStats::Accuracy() const {
  return shots > 0 ? (laserHits + static_cast<float>(ammoHits)) / static_cast<float>(shots) : 0.0f;
}

void PlayerStats::AddScores(int scores) {
  // Accuracy counts as it stands at the call: 100 points at accuracy 0.5 and multiplier 1 add 250.
  // The cast drops any fraction.
  Scores += static_cast<int>((2.0f + Accuracy()) * static_cast<float>(scores) * MatchHub::ScoresMultiplier);
}

void PlayerStats::ClearStats() {
  shots = ammoHits = kills = 0;
  laserHits = damageDealt = 0;
}

void PlayerStats::Serialize(engine::ByteWriter& out) const {
  out.WriteBool(victory);
  out.WriteI32(shots);
  out.WriteI32(ammoHits);
  out.WriteF32(laserHits);
  out.WriteI32(kills);
  out.WriteF32(damageDealt);
  out.WriteU8(gatesDestroyed);
}

void PlayerStats::SerializeBot(engine::ByteWriter& out) const {
  out.WriteI32(BotIndex);
  out.WriteString(nickName);
  out.WriteI32(Scores);
  Serialize(out);
}

bool PlayerStats::Deserialize(engine::ByteReader& in) {
  std::optional<CommonRecord> r = ReadCommon(in);
  if (!r) return false;
  victory = r->victory;
  shots = r->shots;
  ammoHits = r->ammoHits;
  laserHits = r->laserHits;
  kills = r->kills;
  damageDealt = r->damageDealt;
  gatesDestroyed = r->gates;
  return true;
}

std::optional<PlayerStats> PlayerStats::DeserializeBot(engine::ByteReader& in) {
  if (in.Remaining() < 4) return std::nullopt;
  int32_t botIndex = in.ReadI32();
  // The name's length is checked before anything is read or allocated for it.
  uint32_t length = in.Read7BitEncoded();
  if (!in.Ok() || botIndex < 0 || length > kMaxNickBytes || in.Remaining() < length) return std::nullopt;
  std::span<const uint8_t> name = in.ReadBytes(length);
  if (in.Remaining() < 4) return std::nullopt;
  int32_t scores = in.ReadI32();
  PlayerStats stats;
  stats.BotIndex = botIndex;
  stats.nickName.assign(name.begin(), name.end());
  stats.Scores = scores;
  // The colour is not part of the record, so the reader draws its own and it can differ between
  // peers. It must be set before NameAsBot, which writes TextColor into the tag.
  stats.RandomColor();
  stats.NameAsBot();
  if (!in.Ok() || !stats.Deserialize(in)) return std::nullopt;
  return stats;
}

}  // namespace spacetd
