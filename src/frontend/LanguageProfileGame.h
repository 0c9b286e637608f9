// LanguageProfileGame: one language's in-game texts and sizes (HUD, round windows, shop,
// upgrades, saves). The constructor holds the English texts; a language file overrides them.
#pragma once
#include <string>

#include "frontend/LanguageLabels.h"
#include "frontend/ProfileFields.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Holds one language's in-game wording and font sizes as public members, each object owning its
// own copies. The initialisers run for each new object, so a profile has a usable English value in
// each member before a language file is read. Load then overrides values in place, TextFields
// lists the texts by name, and the two GetText overloads turn a label number into a text. Code may
// also read a member directly, which is how texts without a label are reached.
class LanguageProfileGame {
 public:
  int buttonFontSize = 50;
  int textFontSize = 40;
  // With the defaults midFontSize gives (40 + 20) / 2 = 30. The division is on whole numbers and
  // drops a half, so 40 and 21 also give 30.
  int textSmallFontSize = 20;

  std::string titleQuitGame = "Quit Game?";
  // The sentence tells the player that a save happens before and after each round, so the wording
  // depends on that saving scheme.
  std::string txtWarning = "Warning: All progress will be lost. Game saves automatic before and after each round";
  std::string butMenu = "Menu";
  std::string butQuit = "Quit";
  std::string butContinue = "Continue";
  std::string titleError = "Error";
  std::string titleTasks = "Tasks";
  std::string txtLevel = "Level";
  std::string txtProgress = "Progress";
  std::string butCollect = "Collect";
  std::string butInProgress = "In progress";
  std::string titleSaveGame = "Save Game";
  std::string txtYourSaveName = "Your save name:";
  std::string butSave = "Save";
  std::string txtBeforeStart = "Before start";
  std::string txtAfterFinish = "After finish";
  // Same English word as txtLevel, but kept apart so that a language can word the heading and the
  // running text differently.
  std::string titleLevel = "Level";
  std::string titleRound = "Round";
  std::string titleSurvive = "Survival";
  // Quotes the caption of butStart as plain text, so a language that renames that button needs the
  // change in both places.
  std::string txtPrepareWave = "Prepare for attack. Press Start when you are ready";
  std::string titleEnd = "Campaign complete";
  std::string txtEnd = "Every station is safe. Well done, commander!";
  std::string titleTop100Players = "Top 100 Players";
  std::string titleTransition = "Incoming Message";
  std::string txtFrom = "From";
  std::string txtTo = "To";
  std::string txtMessage = "Message";
  std::string titleNewItems = "New Items";
  std::string txtNewItems = "New items are available";
  std::string txtTypeTurret = "Turret";
  std::string txtTypeSkin = "Skin";
  std::string txtTypeTurretColor = "Turret colour";
  std::string titleChooseRound = "Choose a Round";
  std::string txtWorldBest = "World best";
  std::string txtMyBest = "My best";
  std::string txtLastRound = "Last round";
  std::string butSelect = "Select";
  std::string butClose = "Close";
  std::string titleVictory = "Victory";
  std::string txtReward = "Reward";
  // The percentage is part of the text and not a placeholder, so another bonus size means editing
  // this string and its translations.
  std::string txtBonusReward = "Bonus reward +100%";
  std::string titleDefeat = "Defeat";
  std::string txtLastSaves = "Last saves";
  std::string butTryAgain = "Try Again";
  std::string butBuy = "Buy";
  std::string butBack = "Back";
  std::string txtSelectPosition = "Select a position for the turret";
  std::string txtReplaceTurret = "Replace the mounted turret?";
  std::string butYes = "Yes";
  std::string butNo = "No";
  std::string butUpgrade = "Upgrade";
  std::string txtDefStationName = "Station";
  std::string txtStationHull = "Hull plates";
  std::string txtStationRepair = "Repair speed";
  std::string txtSelectSkin = "Select a skin";
  std::string txtSelectColor = "Select a colour";
  std::string txtSelectGlow = "Select a glow";
  std::string butApply = "Apply";
  std::string butSkins = "Skins";
  std::string butUpgrades = "Upgrades";
  std::string butSell = "Sell";
  std::string butMount = "Mount";
  std::string titleSellTurret = "Sell the turret?";
  std::string txtBarrelsAmount = "Barrels";
  std::string txtTotalDamage = "Total damage";
  std::string txtDamagePerShot = "Damage per shot";
  std::string txtDamagePerSec = "Damage per second";
  std::string txtAccuracy = "Accuracy";
  std::string txtAmmoSpeed = "Ammo speed";
  std::string txtAmmoTurningSpeed = "Ammo turning speed";
  std::string txtRotateSpeed = "Rotation speed";
  std::string txtFireRate = "Fire rate";
  std::string txtHeatCapacity = "Heat capacity";
  std::string txtHeatPerShot = "Heat per shot";
  std::string txtHeatPerSec = "Heat per second";

  // [SECTION] Captions of the battle HUD and its round windows
  std::string butFire = "Fire";
  std::string butNextTurret = "Next turret";
  std::string butStart = "Start";
  std::string butOk = "OK";
  std::string txtCredits = "Credits";
  std::string txtCrystals = "Crystals";
  std::string txtRoundScore = "Round score";
  std::string txtTotalScore = "Total score";
  std::string txtShipsDestroyed = "Ships destroyed";
  std::string txtTime = "Time";
  std::string txtBonusCredits = "With the advert bonus: credits";
  std::string txtBonusCrystals = "With the advert bonus: crystals";
  // Speaks of a tap that retries the save, so the wording is tied to how the failed save is
  // handled.
  std::string txtSaveFailed = "The game could not be saved. Tap again to retry.";
  std::string txtGameSaved = "Game saved";
  std::string txtStationLost = "The station is lost";

  /// A button's text; empty for a label without one.
  std::string GetText(ELabelGame label) const;
  /// A text label's text; empty for None, txtFrom, txtTo and txtMessage (story messages put
  /// those together themselves).
  std::string GetText(ELabelGameText label) const;
  /// Between the text size and the small size: (textFontSize + textSmallFontSize) / 2.
  int midFontSize() const { return (textFontSize + textSmallFontSize) / 2; }

  // Belongs to the class and not to an object, so one list serves the profiles of all languages. A
  // text added above needs an entry in it before it can be found by name.
  static const ProfileFieldList<LanguageProfileGame>& TextFields();
  // Writes into this object, so call it on a newly constructed profile when the English texts are
  // to stand in for what the file leaves out.
  void Load(const engine::JsonReader& reader);
};

}  // namespace spacetd
