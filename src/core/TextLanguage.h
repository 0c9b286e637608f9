// TextLanguage: the language in which texts that carry their own four languages are read (a
// turret's name, a task's description), as the system-language value of the current language.
// The language manager sets it on every selection.
#pragma once

namespace spacetd {

struct TextLanguage {
  /// System-language values that pick an inline text; every other value is English.
  static constexpr int kEnglish = 10;
  static constexpr int kGerman = 15;
  static constexpr int kItalian = 21;
  static constexpr int kRussian = 30;
  /// The system-language value of the current language (English before the first selection).
  static inline int currentLang = kEnglish;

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

}  // namespace spacetd
