// LobbyText.
#include "multiplayer/LobbyText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "platform/ui/RichText.h"
#include "platform/ui/Utf8.h"

namespace spacetd::LobbyText {

// Turns what other players send, such as nicknames, colours and chat, into bounded rich-text
// lines, and draws chat colours. DisplayName builds the name, asking ColorOf's result to pass
// IsValidColor before Readable parses it. MessageLine and CommandLine put that name in front of a
// text, and AppendLine adds the line to the chat and drops the oldest. Apart from the random
// generator no state is kept; the chat string itself is the history.
bool IsValidColor(std::string_view color) {
  return color.size() == 6 && std::all_of(color.begin(), color.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// Values outside 0..1 are clamped first, so each channel gives exactly two digits and the six plus
// the terminator fit the buffer. For example 0.5 becomes 127.5, rounds to 128 and prints as 80.
std::string ColorHex(float r, float g, float b) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", byte(r), byte(g), byte(b));
  return hex;
}

std::string RandomChatColor() {
  static std::mt19937 random{std::random_device{}()};
  // Full saturation and brightness: one channel at 1, one at 0, the third anywhere between.
  const float hue = std::uniform_real_distribution<float>(0.0f, 6.0f)(random);
  // Float rounding can yield 6.0 itself, so the sector is held at 5. A hue of 1.25 gives sector 1
  // and f 0.25, hence red 0.75, green 1 and the text BFFF00.
  const int sector = std::min(static_cast<int>(hue), 5);
  const float f = hue - static_cast<float>(sector);
  float r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = 1, g = f; break;
    case 1: r = 1 - f, g = 1; break;
    case 2: g = 1, b = f; break;
    case 3: g = 1 - f, b = 1; break;
    case 4: r = f, b = 1; break;
    default: r = 1, b = 1 - f; break;
  }
  return ColorHex(r, g, b);
}

std::string Bounded(std::string_view text, size_t maxCodePoints) {
  std::string out;
  size_t offset = 0;
  for (size_t count = 0; offset < text.size() && count < maxCodePoints; ++count) {
    char32_t c = engine::Utf8::Next(text, offset);
    engine::Utf8::Append(out, c < 0x20 || c == 0x7F ? U' ' : c);
  }
  return out;
}

// The lobby's panels are dark navy: a dark colour (pure blue, say) is mixed toward white until it
// is as bright as a mid grey, so every name reads; bright colours show as they are.
static std::string Readable(const std::string& color) {
  // Expects six valid hex digits, which DisplayName checks first; std::stoi throws on text that is
  // not a number.
  const float r = static_cast<float>(std::stoi(color.substr(0, 2), nullptr, 16)) / 255.0f;
  const float g = static_cast<float>(std::stoi(color.substr(2, 2), nullptr, 16)) / 255.0f;
  const float b = static_cast<float>(std::stoi(color.substr(4, 2), nullptr, 16)) / 255.0f;
  constexpr float kLeast = 0.55f;
  const float luminance = 0.299f * r + 0.587f * g + 0.114f * b;
  if (luminance >= kLeast) return color;
  // Solves luminance + (1 - luminance) * t = kLeast. Pure blue has luminance 0.114, so t is about
  // 0.492 and 0000FF becomes 7D7DFF.
  const float t = (kLeast - luminance) / (1 - luminance);
  return ColorHex(r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t);
}

std::string DisplayName(std::string_view nickname, const std::optional<std::string>& color) {
  // Cutting comes before escaping, so the limit counts the nickname's own characters and cannot
  // split what the escape adds.
  const std::string name = engine::RichText::Escape(Bounded(nickname, kMaxNickname));
  if (color && IsValidColor(*color)) return "<color=#" + Readable(*color) + ">" + name + "</color>";
  return name;
}

std::optional<std::string> ColorOf(const engine::NetProperties& properties) {
  auto it = properties.find("color");
  if (it == properties.end()) return std::nullopt;
  const std::string* text = it->second.Get<std::string>();
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::string MessageLine(const std::string& displayName, std::string_view text) {
  return "\n" + displayName + " : " + engine::RichText::Escape(Bounded(text, kMaxMessage));
}

std::string CommandLine(const std::string& displayName, std::string_view commandText) {
  return "\n" + displayName + " <color=#777777>" + std::string(commandText) + "</color>";
}

std::string AppendLine(const std::string& chat, const std::string& line) {
  std::string all = chat + line;
  // Lines start with a line break; keep the last kMaxChatLines of them.
  size_t count = 0;
  // Counts line breaks from the end. With 41 lines the 40th break found starts the second line, so
  // only the first is dropped.
  for (size_t i = all.size(); i-- > 0;) {
    if (all[i] == '\n' && ++count == kMaxChatLines) return all.substr(i);
  }
  return all;
}

}  // namespace spacetd::LobbyText
