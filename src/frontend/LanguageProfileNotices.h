// LanguageProfileNotices: one language's texts for what the desktop game says on its own account:
// the desktop controls' help, the answers to actions that cannot be done, and captions that have
// no label number of their own. Each language file's "noticesProfile" overrides the English texts.
#pragma once
#include <string>

#include "frontend/ProfileFields.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

class LanguageProfileNotices {
 public:
  std::string txtDesktopControls =
      "Mouse: move it to aim, hold the left button over the battle to fire.\nKeyboard: hold Space to fire, Escape opens the menu.";
  std::string butUndo = "Undo";
  std::string txtNameHint = "Commander";
  std::string txtNoSaveToContinue = "There is no saved game to continue yet: start a new game.";
  std::string txtNameEmpty = "Type your name first.";
  std::string txtNameTooLong = "Your name is too long: at most 20 characters.";
  std::string txtSettingsApplied = "Settings applied.";
  std::string txtNoSaves = "No saved games yet.";
  std::string txtPageOpening = "Opening in your web browser: {0}";
  std::string txtPageNotOpened = "This page cannot be opened here.";
  std::string txtOptOutFailed = "The opt-out page cannot be opened now. Please try again later.";
  std::string txtOfflineReason = "No multiplayer server answered: you play offline. Check the connection and retry.";
  std::string butRetry = "Retry";
  std::string tabCampaign = "Campaign";
  std::string tabCoop = "Co-op";
  std::string tabDemo = "Demo";
  std::string tabCampaign2 = "Campaign 2";
  std::string txtTopLoading = "Loading...";
  std::string butShop = "Shop";
  std::string butInventory = "Inventory";
  /// The second campaign's module kinds, for the names its catalogue gives them ("Hold10").
  std::string txtModuleBow = "Bow";
  std::string txtModuleHold = "Hold";
  std::string txtModuleEngine = "Engine";
  std::string titleTurretShop = "Turret shop";
  std::string tabAll = "All";
  std::string tabGuns = "Guns";
  std::string tabRockets = "Rockets";
  std::string tabLasers = "Lasers";
  std::string txtDps = "DPS";
  std::string txtHeat = "Heat";
  /// The captions of a player's turret slots and of the station in the match's windows.
  std::string txtSlot = "Slot {0}";
  std::string txtSlotStation = "Station";

  /// Every text of the profile by its field name.
  static const ProfileFieldList<LanguageProfileNotices>& TextFields();
  /// Fills the profile from a language file; what the file leaves out stays English.
  void Load(const engine::JsonReader& reader);
};

}  // namespace spacetd
