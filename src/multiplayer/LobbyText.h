// LobbyText: what the lobby screens show of other players (nicknames, chat colours, chat lines).
// Everything here comes from peers, so it is bounded and escaped before it reaches rich text.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/NetValue.h"

namespace spacetd::LobbyText {

/// Longest nickname shown (code points); a longer one is cut.
inline constexpr size_t kMaxNickname = 24;
/// Longest chat message shown or sent (code points).
inline constexpr size_t kMaxMessage = 200;
/// Chat lines kept on screen; older ones scroll away.
inline constexpr size_t kMaxChatLines = 40;

/// Exactly six hexadecimal digits (RGB).
bool IsValidColor(std::string_view color);
/// Six upper-case hexadecimal digits of a colour's red, green and blue (0..1 each).
std::string ColorHex(float r, float g, float b);
/// A random colour of full saturation and brightness, as six hexadecimal digits.
std::string RandomChatColor();

/// `text` cut to `maxCodePoints`, with control characters (line breaks included) made blanks.
std::string Bounded(std::string_view text, size_t maxCodePoints);

/// The name as the chat shows it: the escaped, bounded nickname, in the player's colour when the
/// colour property is six hexadecimal digits.
std::string DisplayName(std::string_view nickname, const std::optional<std::string>& color);
/// The player property "color" when it is text.
std::optional<std::string> ColorOf(const engine::NetProperties& properties);

/// "\n" + name + " : " + the escaped, bounded text.
std::string MessageLine(const std::string& displayName, std::string_view text);
/// "\n" + name + " <color=#777777>" + command text + "</color>".
std::string CommandLine(const std::string& displayName, std::string_view commandText);
/// The chat with the line appended, keeping the last kMaxChatLines lines.
std::string AppendLine(const std::string& chat, const std::string& line);

}  // namespace spacetd::LobbyText
