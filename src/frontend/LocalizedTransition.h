// TransitionText and LocalizedTransition: a story message between rounds, in the four languages
// the level carries.
#pragma once
#include <string>

#include "platform/storage/JsonReader.h"

namespace spacetd {

/// A story message in one language: who sends it and what it says.
struct TransitionText {
  std::string nameFrom = "Mr. Bertil";
  std::string message;
  /// Four lines: "From: " the sender, "To: " the player's nickname, "Message:", then the message,
  /// with the words of the current language.
  std::string GetText() const;
  static TransitionText Read(const engine::JsonReader& reader);
};

/// A story message in four languages.
struct LocalizedTransition {
  TransitionText english, russian, deutch, italian;
  std::string GetText() const;
  /// Objects "english", "russian", "deutch", "italian".
  static LocalizedTransition Read(const engine::JsonReader& reader);
};

}  // namespace spacetd
