// LanguageProfileForge: one language's multiplayer, rate-prompt, privacy and game-mode texts.
// The constructor holds the English texts; a language file overrides them.
#pragma once
#include <string>

#include "frontend/LanguageLabels.h"
#include "frontend/ProfileFields.h"
#include "frontend/RegionLocalization.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// A default profile serves as the fallback of LanguageManager::ForgeTexts until a language is
// chosen, so what the initialisers below leave empty is empty there too.
class LanguageProfileForge {
 public:
  // A bundle of its own type and not a single string, so no value of ELabelForge stands for it.
  RegionLocalization regions;

  // These six game-mode texts have no initialiser and stay empty until a language is loaded. Their
  // labels carry a txt prefix that the members lack: txtNameCampaign1 is the label, nameCampaign1
  // the member.
  std::string nameCampaign1;
  std::string infoCampaign1;
  std::string nameCampaign2;
  std::string infoCampaign2;
  std::string nameSurvival1;
  std::string infoSurvival1;
  std::string titleRateUs = "Rate Quellion";
  // Starts empty, like txtSafetyText below, while the other texts of the rate prompt have English
  // defaults.
  std::string txtRateInfo;
  std::string butNoThanks = "No, thanks";
  std::string butLater = "Later";
  std::string butRateNow = "Rate now";
  std::string titleMultiplayer = "Multiplayer";
  std::string txtConnecting = "Connecting...";
  std::string titleDisconnected = "Disconnected";
  // The short form for a title; txtHostOff is the full message that names the player.
  std::string titleHostOff = "Host disconnected";
  std::string txtReconnectArea = "Connection lost. Reconnecting...";
  std::string txtAllowBots = "Allow bots";
  // The matching label is spelled txt30SecWait, without the "s".
  std::string txt30SecsWait = "[30 seconds search]";
  // Has no label of its own. The "Mode" that a label can name is txtColumnModeName, the heading of
  // the list's column.
  std::string txtMode = "Mode";
  std::string txtInDevelopment = "In development";
  std::string txtMaxPlayers = "Max players";
  std::string txtTurretSlots = "Turret slots";
  std::string txtOnline = "Online";
  std::string txtOfflineMode = "Offline mode";
  std::string txtMatches = "Matches";
  std::string txtInGame = "In game";
  std::string txtPlaying = "Playing";
  std::string txtLooking = "Looking for a game";
  std::string txtGameDuration = "Game duration";
  std::string txtLongDuration = "Long";
  std::string txtFastDuration = "Fast";
  std::string txtSelectModes = "Select modes";
  std::string txtSelectRegion = "Select region";
  std::string txtFindingMatch = "Finding a match...";
  std::string butFindMatch = "Find Match";
  std::string txtChooseCommander = "Choose your commander";
  /// Stored in language files under "txtRememberChoiсe" (with a Cyrillic "с"); the plain spelling is read too.
  std::string txtRememberChoice = "Remember my choice";
  std::string txtNoVoice = "No voice";
  std::string txtWaiting = "Waiting for other players...";
  // {0} is the place for the time left before the start. The line break is part of the text, so
  // the caption needs room for two lines.
  std::string txtReady = "All players are ready\nGame starts in {0}";
  std::string txtRoomNotExist = "Failed to reconnect: Game not exist or is finished";
  std::string txtCCU = "Max CCU reached. Waiting queue...";
  std::string txtReconnectFailed = "Failed to reconnect";
  std::string txtTimeout = "Disconnected by timeout.\nUnable to reconnect :-(";
  // {0} is the place for the host player. A translation may move it within the sentence but has to
  // keep it.
  std::string txtHostOff = "Host player {0} disconnected.\nUnable to continue the game :-(";
  std::string txtInformation = "Information";
  std::string txtPlayerID = "Player ID";
  std::string txtSafetyText;
  std::string txtPrivacyPolicy = "Privacy Policy";
  std::string txtOptOut = "Opt out";
  std::string txtStatusLobby = "Lobby";
  // Same English word as txtPlaying, kept apart so that the status in the list can be worded
  // differently.
  std::string txtStatusPlaying = "Playing";
  std::string txtColumnModeName = "Mode";
  std::string txtColumnPlayers = "Players";
  std::string txtColumnStatus = "Status";
  std::string txtCreateLobby = "Create Lobby";
  std::string txtCreate = "Create";
  std::string txtJoin = "Join";
  std::string txtExitLobby = "Exit Lobby";
  // This text and txtYesReady are a question and its answer. Neither has a label, so code that
  // shows them reads the members directly.
  std::string txtIsReady = "Ready?";
  std::string txtYesReady = "Ready!";
  std::string txtStart = "Start";
  std::string txtNothingFound = "Nothing found";
  std::string txtEnterText = "Enter text...";
  std::string txtAddedBots = "Bots added";
  std::string txtRemovedBots = "Bots removed";

  /// A label's text; empty for None and any number without a text.
  std::string GetText(ELabelForge label) const;

  // Ties the names in language files to the members, as in LanguageProfileC2. The names in the
  // list need not equal the members' names, which is what lets txtRememberChoice be read under two
  // spellings.
  static const ProfileFieldList<LanguageProfileForge>& TextFields();
  void Load(const engine::JsonReader& reader);
};

}  // namespace spacetd
