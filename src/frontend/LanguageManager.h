// LanguageManager: the game's languages and the current one. The current language is chosen by
// its saved name, else by the system language, else English, and when none of those is in the
// list, the first language of the list. Every localised label listens to OnLanguageChanged.
// Texts that belong to one piece of content carry their own four languages (MemoLocalization,
// TurretLocalization, LocalizedTransition) and are picked by the current language's system value.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MemoLocalization.h"
#include "core/TextLanguage.h"
#include "frontend/LanguageItem.h"
#include "frontend/LocalizedTransition.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

using LanguageHandler = std::function<void()>;

class LanguageManager : public engine::Component, public TextLanguage {
  ENGINE_COMPONENT(LanguageManager)
 public:
  /// Raised once by every selection.
  static inline engine::Event<> OnLanguageChanged;
  /// None until the first selection of the run; it then outlives the scenes.
  static inline std::shared_ptr<const LanguageItem> currentLanguage;

  /// The available languages in order.
  std::vector<std::shared_ptr<const LanguageItem>> listItems;
  /// The font family of labels whose language names none.
  std::string defaultFont = "DejaVuSans";

  /// The scene's manager, found by type on first use; a scene without one gets one made on a new
  /// object with the game's languages, so callers never hold null.
  static LanguageManager* GetInstance();
  static LanguageManager* Instance() { return instance_.Get(); }

  /// Selects the current language (the settings' Language, or a language button's name): an empty
  /// name follows the system language, then "English"; a name matches `languageName` exactly.
  /// When nothing matches, the first language of the list. Raises OnLanguageChanged and writes
  /// the chosen name into SettingsFlat::Language (the store is written when the settings are saved).
  void SetLanguage(const std::string& name);
  /// First match in list order; null when there is none.
  std::shared_ptr<const LanguageItem> GetLanguageByName(const std::string& name) const;
  std::shared_ptr<const LanguageItem> GetLanguageBySysName(int sysLanguage) const;
  std::shared_ptr<const LanguageItem> GetLanguageBySystem() const;

  /// The game's languages from assets/Languages (the order of "Languages/LanguageList"), read once
  /// per run. A language file that cannot be read is left out with a log line.
  static const std::vector<std::shared_ptr<const LanguageItem>>& GameLanguages();
  /// The languages listed in the list asset at `listPath` ({"languages": ["English", ...]}, names
  /// of files in the same folder).
  static std::vector<std::shared_ptr<const LanguageItem>> LoadLanguages(const std::string& listPath);

  /// The current language's profiles; the English defaults before the first selection.
  static const LanguageProfileMenu& MenuTexts();
  static const LanguageProfileGame& GameTexts();
  static const LanguageProfileForge& ForgeTexts();
  static const LanguageProfileC2& C2Texts();
  static const LanguageProfileNotices& NoticeTexts();
  /// The font family for a label: the current menu profile's title font or font, else the
  /// manager's default font.
  static std::string FontFor(bool titleFont);

  /// No language chosen, English values (a new run, in tests). Subscribers stay.
  static void Reset();

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<LanguageManager> instance_;
};

}  // namespace spacetd
