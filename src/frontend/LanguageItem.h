// LanguageItem: one language of the game, the bundle of its text profiles. A language is known by
// its menu profile's name for itself and by the system-language value it answers to.
#pragma once
#include <memory>
#include <string>

#include "frontend/LanguageProfileC2.h"
#include "frontend/LanguageProfileForge.h"
#include "frontend/LanguageProfileGame.h"
#include "frontend/LanguageProfileMenu.h"
#include "frontend/LanguageProfileNotices.h"
#include "frontend/LanguageProfileTips.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

class LanguageItem {
 public:
  LanguageProfileMenu menuProfile;
  /// The multiplayer texts.
  LanguageProfileForge forgeProfile;
  LanguageProfileGame gameProfile;
  LanguageProfileC2 campaign2;
  LanguageProfileTips tipsProfile;
  LanguageProfileTips tipsProfile2;
  /// The desktop game's own answers and help.
  LanguageProfileNotices noticesProfile;

  const std::string& languageName() const { return menuProfile.languageName; }
  int sysLanguage() const { return menuProfile.sysLanguage; }

  /// Fills the profiles from a language file: objects "menuProfile", "forgeProfile",
  /// "gameProfile", "campaign2", "tipsProfile", "tipsProfile2" and "noticesProfile".
  void Load(const engine::JsonReader& reader);

  /// The language file at the resource path ("Languages/English"); nullptr when there is none.
  /// Throws AssetError when the file is malformed.
  static std::shared_ptr<LanguageItem> FromAsset(const std::string& path);
};

}  // namespace spacetd
