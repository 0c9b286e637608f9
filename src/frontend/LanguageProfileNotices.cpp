// The notices profile's texts by name.
#include "frontend/LanguageProfileNotices.h"

namespace spacetd {

// Links the notice texts to their names in a language file, so that Load can replace the English
// defaults by name. The profile has neither label numbers nor a GetText, so its users read the
// members directly. It has no fonts or sizes either, which is why Load is a single call.
const ProfileFieldList<LanguageProfileNotices>& LanguageProfileNotices::TextFields() {
  // Built once, on the first call, from pointers to members, so it holds no texts and serves the
  // notices of each language. The names are the keys of the file. Translations of txtPageOpening
  // and txtSlot need to keep the {0} mark, which is where a value goes.
  static const ProfileFieldList<LanguageProfileNotices> fields = {
      {"txtDesktopControls", &LanguageProfileNotices::txtDesktopControls},
      {"butUndo", &LanguageProfileNotices::butUndo},
      {"txtNameHint", &LanguageProfileNotices::txtNameHint},
      {"txtNoSaveToContinue", &LanguageProfileNotices::txtNoSaveToContinue},
      {"txtNameEmpty", &LanguageProfileNotices::txtNameEmpty},
      {"txtNameTooLong", &LanguageProfileNotices::txtNameTooLong},
      {"txtSettingsApplied", &LanguageProfileNotices::txtSettingsApplied},
      {"txtNoSaves", &LanguageProfileNotices::txtNoSaves},
      {"txtPageOpening", &LanguageProfileNotices::txtPageOpening},
      {"txtPageNotOpened", &LanguageProfileNotices::txtPageNotOpened},
      {"txtOptOutFailed", &LanguageProfileNotices::txtOptOutFailed},
      {"txtOfflineReason", &LanguageProfileNotices::txtOfflineReason},
      {"butRetry", &LanguageProfileNotices::butRetry},
      {"tabCampaign", &LanguageProfileNotices::tabCampaign},
      {"tabCoop", &LanguageProfileNotices::tabCoop},
      {"tabDemo", &LanguageProfileNotices::tabDemo},
      {"tabCampaign2", &LanguageProfileNotices::tabCampaign2},
      {"txtTopLoading", &LanguageProfileNotices::txtTopLoading},
      {"butShop", &LanguageProfileNotices::butShop},
      {"butInventory", &LanguageProfileNotices::butInventory},
      {"txtModuleBow", &LanguageProfileNotices::txtModuleBow},
      {"txtModuleHold", &LanguageProfileNotices::txtModuleHold},
      {"txtModuleEngine", &LanguageProfileNotices::txtModuleEngine},
      {"titleTurretShop", &LanguageProfileNotices::titleTurretShop},
      {"tabAll", &LanguageProfileNotices::tabAll},
      {"tabGuns", &LanguageProfileNotices::tabGuns},
      {"tabRockets", &LanguageProfileNotices::tabRockets},
      {"tabLasers", &LanguageProfileNotices::tabLasers},
      {"txtDps", &LanguageProfileNotices::txtDps},
      {"txtHeat", &LanguageProfileNotices::txtHeat},
      {"txtSlot", &LanguageProfileNotices::txtSlot},
      {"txtSlotStation", &LanguageProfileNotices::txtSlotStation},
  };
  // Returned by reference to a static list, so callers may keep the reference.
  return fields;
}

// Texts the file leaves out keep what the object held before the call, which is English on a new
// profile.
void LanguageProfileNotices::Load(const engine::JsonReader& reader) { LoadProfileTexts(*this, reader, TextFields()); }

}  // namespace spacetd
