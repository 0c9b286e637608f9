// The menu profile's texts by name and by label.
#include "frontend/LanguageProfileMenu.h"

#include "frontend/LocalizationMenuText.h"
#include "platform/engine/Application.h"

namespace spacetd {

// Ties the strings of a menu profile to the names used in language files and to the label numbers
// used by the interface. Load reads the language's name, fonts, sizes and quality names one by
// one, then hands the remaining texts to a shared helper driven by TextFields. The GetText
// overloads look labels up in tables of their own, apart from two labels whose text is put
// together with a version. The lists hold pointers to members and not texts, so each is built
// once, serves any profile object and shows what Load last stored. A new text needs its member, an
// entry in TextFields and, if a label shows it, an entry in a label table.
const ProfileFieldList<LanguageProfileMenu>& LanguageProfileMenu::TextFields() {
  // Built on the first call and shared afterwards. The quoted names are the keys looked up in the
  // language files: if one is renamed here alone, the files' translations no longer reach that
  // member and its English text stays.
  static const ProfileFieldList<LanguageProfileMenu> fields = {
      {"butNewGame", &LanguageProfileMenu::butNewGame},
      {"butMultiplayer", &LanguageProfileMenu::butMultiplayer},
      {"butLoad", &LanguageProfileMenu::butLoad},
      {"butRatings", &LanguageProfileMenu::butRatings},
      {"butSettings", &LanguageProfileMenu::butSettings},
      {"butWiki", &LanguageProfileMenu::butWiki},
      {"butCredits", &LanguageProfileMenu::butCredits},
      {"butQuit", &LanguageProfileMenu::butQuit},
      {"txtLoading", &LanguageProfileMenu::txtLoading},
      {"txtCompleted", &LanguageProfileMenu::txtCompleted},
      {"txtVersion", &LanguageProfileMenu::txtVersion},
      {"txtCensored", &LanguageProfileMenu::txtCensored},
      {"titleNewUpdate", &LanguageProfileMenu::titleNewUpdate},
      {"txtUpdateInfo", &LanguageProfileMenu::txtUpdateInfo},
      {"txtDoNotShow", &LanguageProfileMenu::txtDoNotShow},
      {"butUpdate", &LanguageProfileMenu::butUpdate},
      {"butClose", &LanguageProfileMenu::butClose},
      {"titleQuitGame", &LanguageProfileMenu::titleQuitGame},
      {"txtQuit", &LanguageProfileMenu::txtQuit},
      {"tabShips", &LanguageProfileMenu::tabShips},
      {"tabZazu", &LanguageProfileMenu::tabZazu},
      {"titleYourName", &LanguageProfileMenu::titleYourName},
      {"titleCampaignMode", &LanguageProfileMenu::titleCampaignMode},
      {"titleSurvivalMode", &LanguageProfileMenu::titleSurvivalMode},
      {"butCampaign", &LanguageProfileMenu::butCampaign},
      {"butCampaign2", &LanguageProfileMenu::butCampaign2},
      {"butRelaxing", &LanguageProfileMenu::butRelaxing},
      {"butHard", &LanguageProfileMenu::butHard},
      {"butExtreme", &LanguageProfileMenu::butExtreme},
      {"titleLoadGame", &LanguageProfileMenu::titleLoadGame},
      {"titleCredits", &LanguageProfileMenu::titleCredits},
      {"txtCreditsField", &LanguageProfileMenu::txtCreditsField},
      {"titleSettings", &LanguageProfileMenu::titleSettings},
      {"butGraphics", &LanguageProfileMenu::butGraphics},
      {"butAudio", &LanguageProfileMenu::butAudio},
      {"butControls", &LanguageProfileMenu::butControls},
      {"butLanguage", &LanguageProfileMenu::butLanguage},
      {"butBack", &LanguageProfileMenu::butBack},
      {"butApply", &LanguageProfileMenu::butApply},
      {"txtGraphicsQuality", &LanguageProfileMenu::txtGraphicsQuality},
      {"txtBloomPower", &LanguageProfileMenu::txtBloomPower},
      {"txtBloomDisabled", &LanguageProfileMenu::txtBloomDisabled},
      {"txtShadows", &LanguageProfileMenu::txtShadows},
      {"txtShowFPS", &LanguageProfileMenu::txtShowFPS},
      {"txtMusic", &LanguageProfileMenu::txtMusic},
      {"txtSoundEffects", &LanguageProfileMenu::txtSoundEffects},
      {"txtSensitivity", &LanguageProfileMenu::txtSensitivity},
      {"txtFirstPersonView", &LanguageProfileMenu::txtFirstPersonView},
      {"txtFixedJoystick", &LanguageProfileMenu::txtFixedJoystick},
      {"txtAutosaveLimit", &LanguageProfileMenu::txtAutosaveLimit},
      {"txtNone", &LanguageProfileMenu::txtNone},
      {"txtControlIndent", &LanguageProfileMenu::txtControlIndent},
      {"txtFireControls", &LanguageProfileMenu::txtFireControls},
      {"butLeftSide", &LanguageProfileMenu::butLeftSide},
      {"butRightSide", &LanguageProfileMenu::butRightSide},
      {"titleLanguage", &LanguageProfileMenu::titleLanguage},
  };
  // Some texts listed here, such as txtLoading and txtMusic, are in neither label table, so they
  // are reached by member or by name and not through GetText. The reference stays valid because
  // the list is static.
  return fields;
}

// Finds the member paired with the label and returns a copy of its text from this object. In a
// profile with no file loaded, butCampaign2 gives "Campaign 2". A caller that keeps the copy has
// to ask again after another Load.
std::string LanguageProfileMenu::GetText(ELabelMenu label) const {
  // The two tab captions, tabShips and tabZazu, count as buttons here, since their labels belong
  // to the same enum.
  static const std::vector<LabelField<LanguageProfileMenu, ELabelMenu>> table = {
      {ELabelMenu::butNewGame, &LanguageProfileMenu::butNewGame},
      {ELabelMenu::butLoad, &LanguageProfileMenu::butLoad},
      {ELabelMenu::butSettings, &LanguageProfileMenu::butSettings},
      {ELabelMenu::butCredits, &LanguageProfileMenu::butCredits},
      {ELabelMenu::butQuit, &LanguageProfileMenu::butQuit},
      {ELabelMenu::butGraphics, &LanguageProfileMenu::butGraphics},
      {ELabelMenu::butAudio, &LanguageProfileMenu::butAudio},
      {ELabelMenu::butControls, &LanguageProfileMenu::butControls},
      {ELabelMenu::butLanguage, &LanguageProfileMenu::butLanguage},
      {ELabelMenu::butBack, &LanguageProfileMenu::butBack},
      {ELabelMenu::butApply, &LanguageProfileMenu::butApply},
      {ELabelMenu::butLeftSide, &LanguageProfileMenu::butLeftSide},
      {ELabelMenu::butRightSide, &LanguageProfileMenu::butRightSide},
      {ELabelMenu::butCampaign, &LanguageProfileMenu::butCampaign},
      {ELabelMenu::butRelaxing, &LanguageProfileMenu::butRelaxing},
      {ELabelMenu::butHard, &LanguageProfileMenu::butHard},
      {ELabelMenu::butExtreme, &LanguageProfileMenu::butExtreme},
      {ELabelMenu::butRatings, &LanguageProfileMenu::butRatings},
      {ELabelMenu::butUpdate, &LanguageProfileMenu::butUpdate},
      {ELabelMenu::butClose, &LanguageProfileMenu::butClose},
      {ELabelMenu::butMultiplayer, &LanguageProfileMenu::butMultiplayer},
      {ELabelMenu::butWiki, &LanguageProfileMenu::butWiki},
      {ELabelMenu::tabShips, &LanguageProfileMenu::tabShips},
      {ELabelMenu::tabZazu, &LanguageProfileMenu::tabZazu},
      {ELabelMenu::butCampaign2, &LanguageProfileMenu::butCampaign2},
  };
  // Passing *this tells the helper which profile to read: the table says only which member, so the
  // same static table works for each language.
  return LabelText(*this, table, label);
}

// Answers the two labels that carry a version first and leaves the others to the table. Neither of
// the two has a table entry, so without these early returns they would come out empty.
std::string LanguageProfileMenu::GetText(ELabelMenuText label) const {
  // Only the word comes from the language; the number is added at each call. With a version of 1.5
  // the English profile would give "version 1.5".
  if (label == ELabelMenuText::txtVersion) return txtVersion + " " + engine::Application::version;
  // Reads newestVersion at the moment of the call, so a label filled before that value changes
  // keeps the older text until it is filled again.
  if (label == ELabelMenuText::titleNewUpdate) return titleNewUpdate + " " + LocalizationMenuText::newestVersion;
  // An empty result does not prove that an entry is absent: txtUpdateInfo and txtCreditsField are
  // listed but start empty and stay so until a file fills them.
  static const std::vector<LabelField<LanguageProfileMenu, ELabelMenuText>> table = {
      {ELabelMenuText::titleLoadGame, &LanguageProfileMenu::titleLoadGame},
      {ELabelMenuText::titleCredits, &LanguageProfileMenu::titleCredits},
      {ELabelMenuText::txtCreditsField, &LanguageProfileMenu::txtCreditsField},
      {ELabelMenuText::titleSettings, &LanguageProfileMenu::titleSettings},
      {ELabelMenuText::txtShadows, &LanguageProfileMenu::txtShadows},
      {ELabelMenuText::txtShowFPS, &LanguageProfileMenu::txtShowFPS},
      {ELabelMenuText::txtFireControls, &LanguageProfileMenu::txtFireControls},
      {ELabelMenuText::titleLanguage, &LanguageProfileMenu::titleLanguage},
      {ELabelMenuText::titleCampaignMode, &LanguageProfileMenu::titleCampaignMode},
      {ELabelMenuText::titleSurvivalMode, &LanguageProfileMenu::titleSurvivalMode},
      {ELabelMenuText::titleYourName, &LanguageProfileMenu::titleYourName},
      {ELabelMenuText::txtUpdateInfo, &LanguageProfileMenu::txtUpdateInfo},
      {ELabelMenuText::txtDoNotShow, &LanguageProfileMenu::txtDoNotShow},
      {ELabelMenuText::txtControlIndent, &LanguageProfileMenu::txtControlIndent},
      {ELabelMenuText::titleQuitGame, &LanguageProfileMenu::titleQuitGame},
      {ELabelMenuText::txtQuit, &LanguageProfileMenu::txtQuit},
      {ELabelMenuText::txtFirstPersonView, &LanguageProfileMenu::txtFirstPersonView},
      {ELabelMenuText::txtFixedJoystick, &LanguageProfileMenu::txtFixedJoystick},
  };
  return LabelText(*this, table, label);
}

// Passes each member's current value as the fallback, so a missing key leaves the member as it
// was. That value is English only on a new profile: a second file loaded into the same object
// would fall back to the first file's values.
void LanguageProfileMenu::Load(const engine::JsonReader& reader) {
  languageName = reader.String("languageName", languageName);
  // A file without this key keeps 10, the value for English, so the file of another language needs
  // to state its own.
  sysLanguage = reader.Int("sysLanguage", sysLanguage);
  // The fonts and languageName are strings too but are not in TextFields, so the call at the end
  // does not cover them and they are read here.
  titleFont = reader.String("titleFont", titleFont);
  font = reader.String("font", font);
  // Without their keys the sizes stay at 60 for buttons and 40 for texts.
  buttonFontSize = reader.Int("buttonFontSize", buttonFontSize);
  textFontSize = reader.Int("textFontSize", textFontSize);
  // Strings takes no fallback, so the key is tested first to keep the present list when the file
  // has none. A list in the file replaces the old one whole, not name by name, so it needs all six
  // levels in order.
  if (reader.Has("list6Qualities")) list6Qualities = reader.Strings("list6Qualities");
  // Covers only the members listed in TextFields; a text missing from that list would not be
  // translated.
  LoadProfileTexts(*this, reader, TextFields());
}

}  // namespace spacetd
