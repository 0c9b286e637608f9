// LanguageProfileC2: one language's texts of the second campaign's ship editor.
#pragma once
#include <string>

#include "frontend/LanguageLabels.h"
#include "frontend/ProfileFields.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// The initialisers are the English texts. A profile that has loaded nothing is therefore usable as
// it is, and LanguageManager::C2Texts returns such a one before the first selection.
class LanguageProfileC2 {
 public:
  std::string titleAiPriorities = "AI Priorities";
  std::string textFighters = "Fighters";
  std::string textFrigates = "Frigates";
  std::string textCruisers = "Cruisers";
  std::string textCarriers = "Carriers";
  std::string textSuiciders = "Suiciders";
  std::string textWorms = "Worms";
  std::string textStructures = "Structures";
  std::string textApplySettingsTo = "Apply settings to:";
  std::string textSameTurretTypes = "Same Turret Types";
  std::string textAllTurrets = "All Turrets";
  std::string titleModuleInfo = "Module Info";
  std::string titleShipInfo = "Ship Info";
  std::string titleColorPalette = "Color Palette";
  // Its label is spelled titleAIPowerSystem; the key in language files follows this member's
  // spelling.
  std::string titleAiPowerSystem = "AI Power System";
  std::string txtUnmount = "Unmount";
  std::string butAdd = "Add";
  std::string butAim = "Aim";
  std::string butReplace = "Replace";
  std::string butFix = "Fix";
  std::string butShipView = "Ship view";
  std::string titlePhotoMode = "Photo mode";
  std::string titleShipModules = "Modules";
  // The HUD's own captions.
  std::string butTurretMode = "TURRETS";
  std::string butAiMode = "AI";
  std::string butPowerMode = "POWER";
  std::string butModuleMode = "MODULES";
  std::string butPaletteMode = "COLOURS";
  std::string butWarp = "WARP";
  std::string butDefault = "DEFAULT";
  std::string txtColorMain = "Main";
  std::string txtColorSecondary = "Secondary";
  std::string txtHue = "Hue";
  std::string txtSaturation = "Saturation";
  // The English caption is "Value", as in hue, saturation and value, although the member and its
  // key say brightness.
  std::string txtBrightness = "Value";
  std::string txtPowerDamage = "Damage";
  std::string txtPowerRepair = "Repair";
  std::string txtPowerCooling = "Cooling";
  std::string txtPowerTotal = "Power";
  // Same English word as txtShipHull, but a separate key, so a language can word the two
  // differently.
  std::string txtModuleHull = "Hull";
  std::string txtModuleTurrets = "Turrets";
  // {0} is the credits and {1} the crystals. A translation may swap their order but must keep the
  // numbers.
  std::string txtCreditsCrystals = "{0} credits  {1} crystals";
  std::string txtScore = "Score {0}";
  std::string txtShipHull = "Hull";
  std::string txtTurretsAlive = "turrets {0}";

  /// A label's text; empty for None.
  std::string GetText(ELabelC2 label) const;

  // Has a row for every text above; a member added without one is not read from language files.
  static const ProfileFieldList<LanguageProfileC2>& TextFields();
  void Load(const engine::JsonReader& reader);
};

}  // namespace spacetd
