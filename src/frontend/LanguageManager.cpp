// Choosing the current language.
#include "frontend/LanguageManager.h"

#include "frontend/SettingsFlat.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/Resources.h"

namespace spacetd {

// The registered manager of the current scene. The chosen language is not kept here but in the
// static currentLanguage, so it survives when this reference is cleared.
engine::Ref<LanguageManager> LanguageManager::instance_;

namespace {
// A resource path without an extension. Its folder part is also where LoadLanguages looks for the
// listed files.
const std::string kLanguageList = "Languages/LanguageList";
}

LanguageManager* LanguageManager::GetInstance() {
  if (LanguageManager* existing = instance_.Get()) return existing;
  LanguageManager* found = engine::World::FindObjectOfType<LanguageManager>();
  if (!found) {
    found = engine::GameObject::Create("LanguageManager")->AddComponent<LanguageManager>();
    // Only a manager made here gets the game's languages. One found in the scene keeps its own
    // list, even an empty one.
    found->listItems = GameLanguages();
  }
  instance_ = found;
  return found;
}

void LanguageManager::Awake() {
  if (!instance_.Get()) instance_ = this;
}

void LanguageManager::OnDestroy() {
  // Only the registered manager clears the reference, so destroying a duplicate does not
  // unregister the one in use.
  if (instance_.Get() == this) instance_ = nullptr;
}

void LanguageManager::SetLanguage(const std::string& name) {
  std::shared_ptr<const LanguageItem> chosen;
  if (name.empty()) {
    chosen = GetLanguageBySystem();
    // Reached when the system language is not in the list: a system value that matches no item
    // gives null, and English is tried by name.
    if (!chosen) chosen = GetLanguageByName("English");
  } else {
    chosen = GetLanguageByName(name);
  }
  // A saved name of a language the game no longer has, or a list without English, would leave
  // every text without a language: the first language stands in.
  if (!chosen && !listItems.empty()) {
    engine::Log::Warning("Language \"" + name + "\" not found; using " + listItems.front()->languageName());
    chosen = listItems.front();
  }
  // With an empty list nothing is chosen, and the previous language, if there was one, stays
  // current.
  if (chosen) {
    currentLanguage = chosen;
    currentLang = chosen->sysLanguage();
  }
  // Raised after currentLanguage and currentLang are set, so listeners already read the new texts.
  // It is raised even when the choice did not change. The settings' name is written afterwards, so
  // a listener still sees the old one there.
  OnLanguageChanged.Invoke();
  if (currentLanguage) SettingsFlat::Language = currentLanguage->languageName();
}

std::shared_ptr<const LanguageItem> LanguageManager::GetLanguageByName(const std::string& name) const {
  // Empty entries are skipped, and the comparison is exact, including upper and lower case.
  for (const auto& item : listItems)
    if (item && item->languageName() == name) return item;
  return nullptr;
}

std::shared_ptr<const LanguageItem> LanguageManager::GetLanguageBySysName(int sysLanguage) const {
  for (const auto& item : listItems)
    if (item && item->sysLanguage() == sysLanguage) return item;
  return nullptr;
}

std::shared_ptr<const LanguageItem> LanguageManager::GetLanguageBySystem() const {
  return GetLanguageBySysName(static_cast<int>(engine::Application::systemLanguage()));
}

std::vector<std::shared_ptr<const LanguageItem>> LanguageManager::LoadLanguages(const std::string& listPath) {
  std::vector<std::shared_ptr<const LanguageItem>> items;
  // For "Languages/LanguageList" the last slash is at 9, so the first 10 characters, "Languages/",
  // are kept. Without a slash, npos + 1 wraps to 0 and the folder is empty.
  const std::string folder = listPath.substr(0, listPath.find_last_of('/') + 1);
  std::vector<std::string> names;
  try {
    std::optional<nlohmann::json> list = engine::Resources::LoadJson(listPath);
    if (!list) {
      engine::Log::Error("No language list " + listPath);
      // A missing or unreadable list gives an empty result and not an exception, which lets
      // GameLanguages try again on its next call.
      return items;
    }
    names = engine::JsonReader(*list, listPath + ".json").Strings("languages");
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Cannot read the language list: ") + error.what());
    return items;
  }
  for (const std::string& name : names) {
    // Each file has its own try, so one malformed language costs only itself and the rest keep
    // their order.
    try {
      if (auto item = LanguageItem::FromAsset(folder + name)) {
        items.push_back(std::move(item));
      } else {
        engine::Log::Error("No language file " + folder + name);
      }
    } catch (const std::exception& error) {
      engine::Log::Error("Language " + name + " left out: " + error.what());
    }
  }
  return items;
}

const std::vector<std::shared_ptr<const LanguageItem>>& LanguageManager::GameLanguages() {
  // Read again while nothing could be read (the assets folder may not have been set yet).
  static std::vector<std::shared_ptr<const LanguageItem>> languages;
  // Once a single language has been read, the list is final for the run, even if other files were
  // left out.
  if (languages.empty()) languages = LoadLanguages(kLanguageList);
  return languages;
}

const LanguageProfileMenu& LanguageManager::MenuTexts() {
  static const LanguageProfileMenu english;
  // The reference points into the current language's item or into the static defaults. Fetch it
  // again after a language change and do not store it: the old item may be gone once nothing else
  // holds it.
  return currentLanguage ? currentLanguage->menuProfile : english;
}

const LanguageProfileGame& LanguageManager::GameTexts() {
  static const LanguageProfileGame english;
  return currentLanguage ? currentLanguage->gameProfile : english;
}

const LanguageProfileNotices& LanguageManager::NoticeTexts() {
  static const LanguageProfileNotices english;
  return currentLanguage ? currentLanguage->noticesProfile : english;
}

const LanguageProfileForge& LanguageManager::ForgeTexts() {
  static const LanguageProfileForge english;
  return currentLanguage ? currentLanguage->forgeProfile : english;
}

const LanguageProfileC2& LanguageManager::C2Texts() {
  static const LanguageProfileC2 english;
  return currentLanguage ? currentLanguage->campaign2 : english;
}

std::string LanguageManager::FontFor(bool titleFont) {
  const LanguageProfileMenu& menu = MenuTexts();
  const std::string& font = titleFont ? menu.titleFont : menu.font;
  if (!font.empty()) return font;
  // Reads the reference directly and not through GetInstance, so asking for a font never creates a
  // manager in the scene.
  LanguageManager* manager = instance_.Get();
  return manager ? manager->defaultFont : "DejaVuSans";
}

void LanguageManager::Reset() {
  // No event is raised, so labels keep their present text until the next selection. The cached
  // language list stays too.
  currentLanguage.reset();
  currentLang = kEnglish;
}

}  // namespace spacetd
