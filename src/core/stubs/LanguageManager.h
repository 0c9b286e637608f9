// LanguageManager, LanguageProfileGame and the inline four-language records (TurretLocalization,
// TransitionText, LocalizedTransition): stand-ins for the localisation until the language
// profiles are built. The current language is English unless a caller sets another system-
// language value; the game texts are the English ones.
#pragma once
#include <string>

#include "platform/storage/JsonReader.h"

namespace spacetd {

/// The game texts the round windows show.
struct LanguageProfileGame {
  std::string titleRound = "Round";
  std::string txtPrepareWave = "Get ready for the next wave!";
  std::string titleEnd = "Campaign complete";
  std::string txtEnd = "Every station is safe. Well done, commander!";
  std::string titleSurvive = "Survival";
  std::string txtFrom = "From";
  std::string txtTo = "To";
  std::string txtMessage = "Message";
};

/// The menu texts the leaderboards title their lists with.
struct LanguageProfileMenu {
  std::string titleSurvivalMode = "Survival";
  std::string titleCampaignMode = "Campaign";
  std::string butRelaxing = "Relaxing";
  std::string butHard = "Hard";
  std::string butExtreme = "Extreme";
};

class LanguageManager {
 public:
  /// System-language values that pick an inline text; every other value is English.
  static constexpr int kEnglish = 10;
  static constexpr int kGerman = 15;
  static constexpr int kItalian = 21;
  static constexpr int kRussian = 30;

  /// The system-language value of the current language.
  static inline int currentLang = kEnglish;
  static const LanguageProfileMenu& MenuTexts() {
    static const LanguageProfileMenu texts;
    return texts;
  }
  static const LanguageProfileGame& GameTexts() {
    static const LanguageProfileGame texts;
    return texts;
  }

  /// The field of a four-language record that the current language reads.
  template <class T>
  static const T& Pick(const T& english, const T& russian, const T& deutch, const T& italian) {
    switch (currentLang) {
      case kGerman: return deutch;
      case kItalian: return italian;
      case kRussian: return russian;
      default: return english;
    }
  }
};

/// A short text given in four languages.
struct TurretLocalization {
  std::string english, russian, deutch, italian;
  const std::string& GetText() const { return LanguageManager::Pick(english, russian, deutch, italian); }
  static TurretLocalization Read(const engine::JsonReader& reader) {
    return {reader.String("english"), reader.String("russian"), reader.String("deutch"), reader.String("italian")};
  }
};

/// A story message in one language: who sends it and what it says.
struct TransitionText {
  std::string nameFrom = "Mr. Bertil";
  std::string message;
  /// The sender, the player as addressee, and the message, on four lines.
  std::string GetText() const;
  static TransitionText Read(const engine::JsonReader& reader) {
    return {reader.String("nameFrom", "Mr. Bertil"), reader.String("message")};
  }
};

/// A story message in four languages.
struct LocalizedTransition {
  TransitionText english, russian, deutch, italian;
  std::string GetText() const { return LanguageManager::Pick(english, russian, deutch, italian).GetText(); }
  static LocalizedTransition Read(const engine::JsonReader& reader) {
    return {TransitionText::Read(reader.Object("english")), TransitionText::Read(reader.Object("russian")),
            TransitionText::Read(reader.Object("deutch")), TransitionText::Read(reader.Object("italian"))};
  }
};

}  // namespace spacetd
