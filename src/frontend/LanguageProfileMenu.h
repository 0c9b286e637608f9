// LanguageProfileMenu: one language's main-menu and settings texts, its fonts and its sizes.
// The constructor holds the English texts; a language file overrides what it translates.
#pragma once
#include <string>
#include <vector>

#include "frontend/LanguageLabels.h"
#include "frontend/ProfileFields.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

class LanguageProfileMenu {
 public:
  /// The language's name for itself; also what the settings store as the chosen language.
  std::string languageName = "English";
  /// The system-language value this language answers to (English 10, German 15, Italian 21, Russian 30).
  int sysLanguage = 10;
  /// Font families; empty means none (the language manager's default font is used).
  std::string titleFont;
  std::string font;
  int buttonFontSize = 60;
  int textFontSize = 40;
  /// The names of the six graphics quality levels, lowest first.
  std::vector<std::string> list6Qualities;

  std::string butNewGame = "New Game";
  std::string butMultiplayer = "Multiplayer";
  std::string butLoad = "Load Game";
  std::string butRatings = "Ratings";
  std::string butSettings = "Settings";
  std::string butWiki = "Wiki";
  std::string butCredits = "Credits";
  std::string butQuit = "Quit";
  std::string txtLoading = "Loading";
  std::string txtCompleted = "Completed";
  std::string txtVersion = "version";
  std::string txtCensored = "This name is not allowed";
  std::string titleNewUpdate = "New Update";
  std::string txtUpdateInfo;
  std::string txtDoNotShow = "Do not show again";
  std::string butUpdate = "Update";
  std::string butClose = "Close";
  std::string titleQuitGame = "Quit Game?";
  std::string txtQuit = "Are you sure you want to quit?";
  std::string tabShips = "Ships";
  std::string tabZazu = "Zazu";
  std::string titleYourName = "Your Name";
  std::string titleCampaignMode = "Campaign Mode";
  std::string titleSurvivalMode = "Survival Mode";
  std::string butCampaign = "Campaign 1";
  std::string butCampaign2 = "Campaign 2";
  std::string butRelaxing = "Relaxing";
  std::string butHard = "Hard";
  std::string butExtreme = "Extreme";
  std::string titleLoadGame = "Load Game";
  std::string titleCredits = "Credits";
  std::string txtCreditsField;
  std::string titleSettings = "Settings";
  std::string butGraphics = "Graphics";
  std::string butAudio = "Audio";
  std::string butControls = "Controls";
  std::string butLanguage = "Language";
  std::string butBack = "Back";
  std::string butApply = "Apply";
  std::string txtGraphicsQuality = "Graphics Quality:";
  std::string txtBloomPower = "Bloom: power {0}";
  std::string txtBloomDisabled = "Bloom: disabled";
  std::string txtShadows = "Shadows";
  std::string txtShowFPS = "Show FPS";
  std::string txtMusic = "Music:";
  std::string txtSoundEffects = "Sound Effects:";
  std::string txtSensitivity = "Sensitivity:";
  std::string txtFirstPersonView = "First-person view";
  std::string txtFixedJoystick = "Fixed Joystic";
  std::string txtAutosaveLimit = "Autosave limit:";
  std::string txtNone = "None";
  std::string txtControlIndent = "Control panel indent";
  std::string txtFireControls = "Fire controls";
  std::string butLeftSide = "Left side";
  std::string butRightSide = "Right side";
  std::string titleLanguage = "Language";

  /// A button's text; empty for a label without one.
  std::string GetText(ELabelMenu label) const;
  /// A text label's text: txtVersion adds " " and the game's version, titleNewUpdate " " and the
  /// newest published version the new-version notice knows of (LocalizationMenuText::newestVersion).
  std::string GetText(ELabelMenuText label) const;

  /// Every text of the profile by its field name.
  static const ProfileFieldList<LanguageProfileMenu>& TextFields();
  /// Fills the profile from a language file; what the file leaves out stays English.
  void Load(const engine::JsonReader& reader);
};

}  // namespace spacetd
