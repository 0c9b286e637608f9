// SaveSystem2: every save of the second campaign, manual saves and autosaves, in "saves2.bin".
#pragma once
#include <string>
#include <vector>

#include "frontend/CampaignStateList.h"

namespace spacetd {

/// The list lives in memory and every change rewrites the whole file at once. A write that fails
/// leaves the old file whole and the change in memory, logs why and answers false; the next
/// write that succeeds carries it. Main thread only.
class SaveSystem2 {
 public:
  static constexpr const char* kFileName = "saves2.bin";
  /// A save the menu hands to the second campaign's scene, which applies it at the end of its
  /// start-up and then clears it; none starts a new campaign.
  static inline tavro::CampaignStatePtr LoadedState;

  /// The data folder followed by "/saves2.bin".
  static std::string FilePath();
  /// Reads the file the first time in a run; later calls do nothing.
  static void Init();
  /// The saves, newest first; null before Init.
  static tavro::CampaignStateList* CampaignList() { return initiated_ ? &list_ : nullptr; }
  /// The autosaves of the list (the same objects), newest first.
  static const std::vector<tavro::CampaignStatePtr>& AutoSaves() { return listAutoSaves_; }

  /// A manual save replaces every manual save of its name (of any nickname); an autosave first
  /// trims the nickname's earlier autosaves to the autosave limit, so limit + 1 remain. Writes the file.
  static bool AddState(const tavro::CampaignStatePtr& state);
  /// Removes that very object from both lists and writes the file.
  static bool DeleteSave(const tavro::CampaignStatePtr& state);

  /// Back to the state at program start (a new run, in tests).
  static void Reset();

 private:
  static void SortNewest(std::vector<tavro::CampaignStatePtr>& states);
  static bool SaveToFile();

  static tavro::CampaignStateList list_;
  static std::vector<tavro::CampaignStatePtr> listAutoSaves_;
  static bool initiated_;
};

}  // namespace spacetd
