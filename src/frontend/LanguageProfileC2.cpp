// The second-campaign profile's texts by name and by label.
#include "frontend/LanguageProfileC2.h"

namespace spacetd {

// The one list that ties the names in a language file to the members that hold the texts. Load
// walks it, so a new text needs both a member in the class and a row here; without the row the
// member keeps its English default whatever the file says.
const ProfileFieldList<LanguageProfileC2>& LanguageProfileC2::TextFields() {
  // Built on the first call and shared by all profiles. That works because the rows hold pointers
  // to members, not to the strings of one object: the row "butAim" means the butAim of whichever
  // profile is being filled. The names are the keys in the file, so renaming one cuts off the
  // existing language files, while renaming only the member does not.
  static const ProfileFieldList<LanguageProfileC2> fields = {
      {"titleAiPriorities", &LanguageProfileC2::titleAiPriorities},
      {"textFighters", &LanguageProfileC2::textFighters},
      {"textFrigates", &LanguageProfileC2::textFrigates},
      {"textCruisers", &LanguageProfileC2::textCruisers},
      {"textCarriers", &LanguageProfileC2::textCarriers},
      {"textSuiciders", &LanguageProfileC2::textSuiciders},
      {"textWorms", &LanguageProfileC2::textWorms},
      {"textStructures", &LanguageProfileC2::textStructures},
      {"textApplySettingsTo", &LanguageProfileC2::textApplySettingsTo},
      {"textSameTurretTypes", &LanguageProfileC2::textSameTurretTypes},
      {"textAllTurrets", &LanguageProfileC2::textAllTurrets},
      {"titleModuleInfo", &LanguageProfileC2::titleModuleInfo},
      {"titleShipInfo", &LanguageProfileC2::titleShipInfo},
      {"titleColorPalette", &LanguageProfileC2::titleColorPalette},
      {"titleAiPowerSystem", &LanguageProfileC2::titleAiPowerSystem},
      {"txtUnmount", &LanguageProfileC2::txtUnmount},
      {"butAdd", &LanguageProfileC2::butAdd},
      {"butAim", &LanguageProfileC2::butAim},
      {"butReplace", &LanguageProfileC2::butReplace},
      {"butFix", &LanguageProfileC2::butFix},
      {"butShipView", &LanguageProfileC2::butShipView},
      {"titlePhotoMode", &LanguageProfileC2::titlePhotoMode},
      {"titleShipModules", &LanguageProfileC2::titleShipModules},
      {"butTurretMode", &LanguageProfileC2::butTurretMode},
      {"butAiMode", &LanguageProfileC2::butAiMode},
      {"butPowerMode", &LanguageProfileC2::butPowerMode},
      {"butModuleMode", &LanguageProfileC2::butModuleMode},
      {"butPaletteMode", &LanguageProfileC2::butPaletteMode},
      {"butWarp", &LanguageProfileC2::butWarp},
      {"butDefault", &LanguageProfileC2::butDefault},
      {"txtColorMain", &LanguageProfileC2::txtColorMain},
      {"txtColorSecondary", &LanguageProfileC2::txtColorSecondary},
      {"txtHue", &LanguageProfileC2::txtHue},
      {"txtSaturation", &LanguageProfileC2::txtSaturation},
      {"txtBrightness", &LanguageProfileC2::txtBrightness},
      {"txtPowerDamage", &LanguageProfileC2::txtPowerDamage},
      {"txtPowerRepair", &LanguageProfileC2::txtPowerRepair},
      {"txtPowerCooling", &LanguageProfileC2::txtPowerCooling},
      {"txtPowerTotal", &LanguageProfileC2::txtPowerTotal},
      {"txtModuleHull", &LanguageProfileC2::txtModuleHull},
      {"txtModuleTurrets", &LanguageProfileC2::txtModuleTurrets},
      {"txtCreditsCrystals", &LanguageProfileC2::txtCreditsCrystals},
      {"txtScore", &LanguageProfileC2::txtScore},
      {"txtShipHull", &LanguageProfileC2::txtShipHull},
      {"txtTurretsAlive", &LanguageProfileC2::txtTurretsAlive},
  };
  return fields;
}

// Finds the label's row and reads that member from this profile, so the same label gives a
// different text for each language. The texts from butAdd onwards have no label and are read
// straight from their members.
std::string LanguageProfileC2::GetText(ELabelC2 label) const {
  // Rows are matched by label, so their order is free: textWorms is 12 but stands after
  // txtUnmount. None has no row. The compiler does not notice a label without one, so a new value
  // in ELabelC2 has to be added here by hand. The label titleAIPowerSystem and the member
  // titleAiPowerSystem differ in one letter's case, and this table is what joins them.
  static const std::vector<LabelField<LanguageProfileC2, ELabelC2>> table = {
      {ELabelC2::titleAiPriorities, &LanguageProfileC2::titleAiPriorities},
      {ELabelC2::textFighters, &LanguageProfileC2::textFighters},
      {ELabelC2::textFrigates, &LanguageProfileC2::textFrigates},
      {ELabelC2::textCruisers, &LanguageProfileC2::textCruisers},
      {ELabelC2::textCarriers, &LanguageProfileC2::textCarriers},
      {ELabelC2::textSuiciders, &LanguageProfileC2::textSuiciders},
      {ELabelC2::titleModuleInfo, &LanguageProfileC2::titleModuleInfo},
      {ELabelC2::titleShipInfo, &LanguageProfileC2::titleShipInfo},
      {ELabelC2::titleColorPalette, &LanguageProfileC2::titleColorPalette},
      {ELabelC2::titleAIPowerSystem, &LanguageProfileC2::titleAiPowerSystem},
      {ELabelC2::txtUnmount, &LanguageProfileC2::txtUnmount},
      {ELabelC2::textWorms, &LanguageProfileC2::textWorms},
      {ELabelC2::textStructures, &LanguageProfileC2::textStructures},
      {ELabelC2::textApplySettingsTo, &LanguageProfileC2::textApplySettingsTo},
      {ELabelC2::textSameTurretTypes, &LanguageProfileC2::textSameTurretTypes},
      {ELabelC2::textAllTurrets, &LanguageProfileC2::textAllTurrets},
  };
  return LabelText(*this, table, label);
}

// Uses the field list and not the label table, so texts without a label are loaded as well.
void LanguageProfileC2::Load(const engine::JsonReader& reader) { LoadProfileTexts(*this, reader, TextFields()); }

}  // namespace spacetd
