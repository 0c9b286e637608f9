// The label enumerations: a localised label names its text by one of these in the designer.
// The numbers are stored in scene data, so they never change; gaps are numbers no longer used.
#pragma once

namespace spacetd {

// There is no None here: 0 is a real label, so a label left at zero names the New Game text. A
// number means something only together with its enumeration, as butBack is 9 here and 8 in
// ELabelGame.
enum class ELabelMenu {
  butNewGame = 0, butLoad = 1, butSettings = 2, butCredits = 3, butQuit = 4, butGraphics = 5, butAudio = 6,
  butControls = 7, butLanguage = 8, butBack = 9, butApply = 10, butLeftSide = 11, butRightSide = 12,
  butCampaign = 13, butRelaxing = 14, butHard = 15, butExtreme = 16, butRatings = 17, butUpdate = 18,
  butClose = 19, butMultiplayer = 20, butWiki = 21, tabShips = 22, tabZazu = 23, butCampaign2 = 24,
};

// The menu's titles and running texts, apart from its buttons. Here too 0 is a real text,
// titleLoadGame, and no value stands for "no label". The numbers run from 0 to 19 without a gap,
// so a new text would take 20.
enum class ELabelMenuText {
  titleLoadGame = 0, titleCredits = 1, txtCreditsField = 2, titleSettings = 3, txtShadows = 4, txtShowFPS = 5,
  txtFireControls = 6, titleLanguage = 7, titleCampaignMode = 8, titleSurvivalMode = 9, titleYourName = 10,
  txtVersion = 11, titleNewUpdate = 12, txtUpdateInfo = 13, txtDoNotShow = 14, txtControlIndent = 15,
  titleQuitGame = 16, txtQuit = 17, txtFirstPersonView = 18, txtFixedJoystick = 19,
};

// Number 2 is the gap. A new button takes a number after 15 and leaves 2 alone, since scene data
// may still hold it.
enum class ELabelGame {
  butMenu = 0, butContinue = 1, butBuy = 3, butYes = 4, butNo = 5, butUpgrade = 6, butQuit = 7, butBack = 8,
  butSelect = 9, butClose = 10, butSave = 11, butTryAgain = 12, butApply = 13, butSell = 14, butMount = 15,
};

// None is 27 here and not 0, because 0 is already titleQuitGame. Code that wants "no text" has to
// name None; a zeroed value would show the quit title.
enum class ELabelGameText {
  titleQuitGame = 0, txtWarning = 1, titleLevel = 2, titleRound = 3, txtPrepareWave = 4, txtSelectPosition = 5,
  txtReplaceTurret = 6, txtBarrelsAmount = 7, txtTotalDamage = 8, txtDamagePerShot = 9, txtDamagePerSec = 10,
  txtAccuracy = 11, txtAmmoSpeed = 12, txtAmmoTurningSpeed = 13, txtRotateSpeed = 14, txtFireRate = 15,
  txtHeatCapacity = 16, txtHeatPerShot = 17, txtHeatPerSec = 18, titleVictory = 19, txtReward = 20,
  txtBonusReward = 21, titleDefeat = 22, txtLastSaves = 23, titleChooseRound = 24, txtWorldBestRound = 25,
  txtLastRound = 26, None = 27, txtMyBestRound = 28, titleSaveGame = 29, txtYourSaveName = 30,
  titleTop100Players = 31, titleError = 32, titleTransition = 33, txtFrom = 34, txtTo = 35, txtMessage = 36,
  titleNewItems = 37, txtNewItems = 38, txtSelectSkin = 39, txtSelectColor = 40, txtSelectGlow = 41,
  titleSellTurret = 42, titleTasks = 43,
};

// None is 0, so a zeroed label has no text. The gaps are 1 to 8 and 43 to 45. Some names differ
// slightly from the profile's members, such as txt30SecWait here and txt30SecsWait there, so the
// two cannot be matched by spelling.
enum class ELabelForge {
  None = 0, titleRateUs = 9, txtRateInfo = 10, butNoThanks = 11, butLater = 12, butRateNow = 13,
  titleMultiplayer = 14, txtSelectModes = 15, txtSelectRegion = 16, txtFindingMatch = 17, butFindMatch = 18,
  txtConnecting = 19, titleDisconnected = 20, txtReconnectArea = 21, txtInDevelopment = 22, txtAllowBots = 23,
  txt30SecWait = 24, txtChooseCommander = 25, txtRememberChoice = 26, txtNoVoice = 27, txtInformation = 28,
  txtPlayerID = 29, txtSafetyText = 30, txtPrivacyPolicy = 31, txtOptOut = 32, txtColumnModeName = 33,
  txtColumnPlayers = 34, txtColumnStatus = 35, txtCreateLobby = 36, txtJoin = 37, txtNothingFound = 38,
  txtEnterText = 39, txtCreate = 40, txtExitLobby = 41, txtStart = 42, txtNameCampaign1 = 46,
  txtInfoCampaign1 = 47, txtNameCampaign2 = 48, txtInfoCampaign2 = 49, txtNameSurvival1 = 50,
  txtInfoSurvival1 = 51,
};

// The later additions, textWorms to textAllTurrets, follow txtUnmount by number although they
// belong with the priority texts, which keeps the earlier numbers as they were. A new value also
// needs a row in the table of LanguageProfileC2::GetText.
enum class ELabelC2 {
  None = 0, titleAiPriorities = 1, textFighters = 2, textFrigates = 3, textCruisers = 4, textCarriers = 5,
  textSuiciders = 6, titleModuleInfo = 7, titleShipInfo = 8, titleColorPalette = 9, titleAIPowerSystem = 10,
  txtUnmount = 11, textWorms = 12, textStructures = 13, textApplySettingsTo = 14, textSameTurretTypes = 15,
  textAllTurrets = 16,
};

/// Which size of the current language a label takes.
enum class ETextSize { None = 0, ButtonSize = 1, NormalSize = 2, LessSize = 3, SmallSize = 4 };

/// Which text component a second-campaign label found on its element.
enum class ETextType { None = 0, Text = 1, ProText = 2 };

}  // namespace spacetd
