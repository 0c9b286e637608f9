// TurretState: copies, levels and the compact byte form.
#include "core/TurretState.h"

#include <algorithm>
#include <cmath>

namespace spacetd {
namespace {

constexpr size_t kShortForm = 6;
constexpr size_t kLongForm = 12;
constexpr uint8_t kUseColorBit = 0x80;

uint8_t PackLevel(int level) { return static_cast<uint8_t>(std::clamp(level, 0, TurretState::kMaxPackedLevel)); }

// Clamped to 0..1 and scaled to a byte, rounding halves to the even neighbour (127.5 gives 128).
uint8_t ChannelByte(float value) {
  float scaled = std::clamp(value, 0.0f, 1.0f) * 255.0f;
  return static_cast<uint8_t>(std::nearbyint(scaled));
}

void WriteColor(const SerializableColorPtr& color, std::vector<uint8_t>& bytes, size_t at) {
  // A skin without a colour record travels as black, which reads back as no colour.
  if (!color) return;
  for (size_t channel = 0; channel < 3; ++channel) bytes[at + channel] = ChannelByte(color->colorStore[channel]);
}

SerializableColorPtr ReadColor(std::span<const uint8_t> bytes, size_t at) {
  if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 0) return nullptr;
  return SerializableColor::FromColor({bytes[at] / 255.0f, bytes[at + 1] / 255.0f, bytes[at + 2] / 255.0f, 1.0f});
}

}  // namespace

std::shared_ptr<TurretState> TurretState::GetCopy() const { return std::make_shared<TurretState>(*this); }

int TurretState::GetLevel() const {
  int sum = 0;
  for (int level : Levels()) sum += level;
  return sum;
}

std::array<int, TurretState::kLevelCount> TurretState::Levels() const {
  return {lvlAccuracy,   lvlDamage,   lvlDPS,          lvlAmmoSpeed,   lvlAmmoTurningSpeed,
          lvlRotateSpeed, lvlFireRate, lvlHeatCapacity, lvlHeatPerShot, lvlHeatPerSecond};
}

void TurretState::SetLevels(const std::array<int, kLevelCount>& levels) {
  lvlAccuracy = levels[0];
  lvlDamage = levels[1];
  lvlDPS = levels[2];
  lvlAmmoSpeed = levels[3];
  lvlAmmoTurningSpeed = levels[4];
  lvlRotateSpeed = levels[5];
  lvlFireRate = levels[6];
  lvlHeatCapacity = levels[7];
  lvlHeatPerShot = levels[8];
  lvlHeatPerSecond = levels[9];
}

std::vector<uint8_t> TurretState::ToByteArray(const std::vector<std::string>& skinNames) const {
  std::vector<uint8_t> bytes(skinName ? kLongForm : kShortForm, 0);
  std::array<int, kLevelCount> levels = Levels();
  // Levels are clamped rather than masked, so a level past the ceiling cannot spill into its neighbour.
  for (size_t i = 0; i < 5; ++i) {
    bytes[i] = static_cast<uint8_t>(PackLevel(levels[2 * i]) | (PackLevel(levels[2 * i + 1]) << 4));
  }
  if (!skinName) return bytes;
  auto found = std::find(skinNames.begin(), skinNames.end(), *skinName);
  size_t index = found == skinNames.end() ? 0 : static_cast<size_t>(found - skinNames.begin()) + 1;
  // A place the seven bits cannot hold would name another skin: send it as no skin.
  if (index == 0 || index > kMaxPackedSkin) return bytes;
  bytes[5] = static_cast<uint8_t>(index | (useColor ? kUseColorBit : 0));
  WriteColor(skinColor, bytes, 6);
  WriteColor(emissionColor, bytes, 9);
  return bytes;
}

std::optional<TurretState> TurretState::FromByteArray(std::span<const uint8_t> bytes,
                                                      const std::vector<std::string>& skinNames) {
  if (bytes.size() != kShortForm && bytes.size() != kLongForm) return std::nullopt;
  size_t skinIndex = bytes[5] & ~kUseColorBit;
  if (bytes.size() == kShortForm && skinIndex != 0) return std::nullopt;
  TurretState state;
  std::array<int, kLevelCount> levels{};
  for (size_t i = 0; i < 5; ++i) {
    levels[2 * i] = bytes[i] & 0x0F;
    levels[2 * i + 1] = bytes[i] >> 4;
  }
  state.SetLevels(levels);
  if (skinIndex == 0) return state;
  // An index past the catalogue names no skin, but the colour flag and colours still count.
  if (skinIndex <= skinNames.size()) state.skinName = skinNames[skinIndex - 1];
  state.useColor = (bytes[5] & kUseColorBit) != 0;
  state.skinColor = ReadColor(bytes, 6);
  state.emissionColor = ReadColor(bytes, 9);
  return state;
}

}  // namespace spacetd
